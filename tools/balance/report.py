"""Writes the balance report: runs.csv, one PNG per figure (matplotlib) and report.html.

Each figure shows every tuning in the report, side by side, in the same colours.
"""

import csv
import html
import os

import figures
from records import POWERUP_KINDS

COLOURS = ("#1f77b4", "#d95f02")
POWERUP_NAMES = {"double_coins": "double coins", "shield": "rainbow shield", "coin_platforms": "coin platforms"}
CSV_FIELDS = (
    "tuning", "seed", "run", "start_seconds", "end_seconds", "died", "continued", "score", "layout",
    "band", "coins_earned", "double_coins", "shield", "coin_platforms", "smashes", "respawn_offered",
    "respawn_taken", "interstitials", "rewarded", "unlocks", "unlocked", "bought", "coins",
)


def write_csv(path, samples):
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f)
        w.writerow(CSV_FIELDS)
        for label, sample in samples.items():
            for seed in sorted(sample):
                for r in sample[seed]:
                    row = dict(r, tuning=label, **r["powerups"])
                    row["unlocked"] = ";".join(r["unlocked"])
                    row["bought"] = ";".join(r["bought"])
                    w.writerow([row[k] for k in CSV_FIELDS])


def _format(value, unit):
    if value is None:
        return "none"
    if isinstance(value, float) and value.is_integer():
        value = int(value)
    if isinstance(value, float):
        value = f"{value:.1f}" if abs(value) < 100 else f"{value:.0f}"
    return f"{value} {unit}".strip()


def table_rows(samples):
    """[(label, [value text per tuning])] of the headline figures."""
    heads = [figures.headline(s) for s in samples.values()]
    rows = []
    for i, (label, _, unit) in enumerate(heads[0]):
        rows.append((label, [_format(h[i][1], unit) for h in heads]))
    return rows


def write_html(path, samples, setup, plots):
    """The page: the set-up, the headline table with a column per tuning, then the plots
    (file name, caption) found next to it."""
    labels = list(samples)
    out = [
        "<!doctype html>",
        '<html lang="en"><head><meta charset="utf-8"><title>Balance report</title>',
        "<style>body{font-family:sans-serif;margin:2em;max-width:1100px}"
        "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:4px 10px;text-align:left}"
        "td.v{text-align:right}img{max-width:100%;border:1px solid #ddd;margin:1em 0}</style>",
        "</head><body>",
        "<h1>Balance report</h1>",
        "<p>" + html.escape(setup) + "</p>",
        '<table id="headline"><tr><th>Figure</th>'
        + "".join(f"<th>{html.escape(l)}</th>" for l in labels)
        + "</tr>",
    ]
    for label, values in table_rows(samples):
        out.append(
            f"<tr><td>{html.escape(label)}</td>"
            + "".join(f'<td class="v">{html.escape(v)}</td>' for v in values)
            + "</tr>"
        )
    out.append("</table>")
    for name, caption in plots:
        out.append(f"<h2>{html.escape(caption)}</h2>")
        out.append(f'<img src="{html.escape(name)}" alt="{html.escape(caption)}">')
    out.append("</body></html>")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


# --- plots ---------------------------------------------------------------------------------------


def _pyplot():
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    plt.rcParams.update({"figure.dpi": 100, "font.size": 10, "axes.grid": True, "grid.alpha": 0.3})
    return plt


def _bars(ax, names, series, ylabel, title):
    """Grouped bars: series is [(tuning label, [value per name])]."""
    n = len(series)
    width = 0.8 / n
    for i, (label, values) in enumerate(series):
        xs = [x + (i - (n - 1) / 2) * width for x in range(len(names))]
        ax.bar(xs, values, width, label=label, color=COLOURS[i % len(COLOURS)])
    ax.set_xticks(range(len(names)))
    ax.set_xticklabels(names, rotation=45 if len(names) > 6 else 0, ha="right" if len(names) > 6 else "center")
    ax.set_ylabel(ylabel)
    ax.set_title(title)
    ax.legend()


def plot_runs(plt, samples, path):
    fig, axes = plt.subplots(2, 2, figsize=(11, 7.5))
    for col, (first, name) in enumerate(((figures.FIRST_RUNS, f"first {figures.FIRST_RUNS} runs"), (None, "all runs"))):
        for i, (label, sample) in enumerate(samples.items()):
            died = [r for r in figures.runs_of(sample, first) if r["died"]]
            kw = dict(bins=30, histtype="step", linewidth=1.8, density=True, color=COLOURS[i], label=label)
            if died:
                axes[0][col].hist([figures.length(r) for r in died], **kw)
                axes[1][col].hist([r["score"] for r in died], **kw)
        axes[0][col].set(title=f"Run length, {name}", xlabel="run length (s of play)", ylabel="share of runs (per s)")
        axes[1][col].set(title=f"Score, {name}", xlabel="score at death (points)", ylabel="share of runs (per point)")
        for row in axes:
            row[col].legend()
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def plot_deaths(plt, samples, path):
    fig, axes = plt.subplots(1, 2, figsize=(12, 4.8), gridspec_kw={"width_ratios": [3, 1.2]})
    layouts = sorted({k for s in samples.values() for k in figures.deaths_by_layout(s)}, key=_layout_order)
    bands = sorted({k for s in samples.values() for k in figures.deaths_by_band(s)})

    def rates(table, keys):
        return [(table[k][0] / table[k][1] * 100 if table.get(k, (0, 0))[1] else 0) for k in keys]

    _bars(
        axes[0], layouts,
        [(l, rates(figures.deaths_by_layout(s), layouts)) for l, s in samples.items()],
        "deaths per 100 rings met", "Deaths per ring layout (how often it kills when met)",
    )
    _bars(
        axes[1], [f"band {b}" for b in bands],
        [(l, rates(figures.deaths_by_band(s), bands)) for l, s in samples.items()],
        "deaths per 100 rings met", "Deaths per score band",
    )
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def _layout_order(name):
    pools = {"Easy": 0, "Regular": 1, "Hard": 2}
    for prefix, rank in pools.items():
        if name.startswith(prefix) and name[len(prefix):].isdigit():
            return (rank, int(name[len(prefix):]), name)
    return (3, 0, name)


def plot_coins(plt, samples, catalogue, path):
    fig, axes = plt.subplots(1, 2, figsize=(12, 6), gridspec_kw={"width_ratios": [1, 1.3]})
    ax = axes[0]
    for i, (label, sample) in enumerate(samples.items()):
        top = int(max((figures.played_minutes(r) for r in sample.values()), default=0))
        minutes = list(range(1, top + 1))
        per_min = [[_earned_by(runs, m) / m for runs in sample.values()] for m in minutes]
        q = [figures.spread(v) for v in per_min]
        if minutes:
            ax.plot(minutes, [t[1] for t in q], color=COLOURS[i], label=f"{label}: median")
            ax.fill_between(minutes, [t[0] for t in q], [t[2] for t in q], color=COLOURS[i], alpha=0.2,
                            label=f"{label}: 25th to 75th percentile")
    ax.set(title="Coins earned per minute of play, so far", xlabel="minutes of play", ylabel="coins per minute")
    ax.legend()

    ax = axes[1]
    items = [it for it in catalogue if not it.get("owned")]
    n = len(samples)
    for i, (label, sample) in enumerate(samples.items()):
        ys, med, lo, hi = [], [], [], []
        for k, item in enumerate(items):
            reached = [m for m in figures.item_minutes(sample, item) if m is not None]
            s = figures.spread(reached)
            if s is None:
                continue
            ys.append(k + (i - (n - 1) / 2) * 0.35)
            med.append(s[1])
            lo.append(s[1] - s[0])
            hi.append(s[2] - s[1])
        ax.errorbar(med, ys, xerr=[lo, hi], fmt="o", color=COLOURS[i], capsize=3, label=f"{label}: median, 25th to 75th percentile")
    ax.set_yticks(range(len(items)))
    ax.set_yticklabels([f"{it['name']} ({_how(it)})" for it in items], fontsize=8)
    ax.invert_yaxis()
    ax.set(title="Minutes of play until an item can be afforded or unlocks", xlabel="minutes of play (seeds that got there)")
    ax.legend(loc="upper right")
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def _earned_by(runs, minute):
    return sum(r["coins_earned"] for r in runs if r["end_seconds"] <= minute * 60)


def _how(item):
    if item["unlock"] == "coins":
        return f"{item['cost']} coins"
    return f"{item['unlock']} {item.get('threshold', '')}".strip()


def plot_powerups(plt, samples, path):
    fig, axes = plt.subplots(1, 2, figsize=(11, 4.5))
    names = [POWERUP_NAMES[k] for k in POWERUP_KINDS]
    _bars(axes[0], names, [(l, list(figures.powerups_per_run(s).values())) for l, s in samples.items()],
          "power-ups taken per run (mean)", "Power-ups per run, by kind")
    for i, (label, sample) in enumerate(samples.items()):
        smashes = [r["smashes"] for r in figures.runs_of(sample)]
        if smashes:
            axes[1].hist(smashes, bins=range(0, max(smashes) + 2), histtype="step", linewidth=1.8,
                         density=True, color=COLOURS[i], label=label)
    axes[1].set(title="Smashes per run", xlabel="rings smashed in the run", ylabel="share of runs")
    axes[1].legend()
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def plot_adverts(plt, samples, path):
    fig, axes = plt.subplots(1, 3, figsize=(13, 4.3))
    windows = [f"first {w} min" for w in figures.ADVERT_WINDOWS]
    for ax, key, title in zip(
        axes,
        ("interstitials", "offers", "rewarded"),
        ("Interstitials shown", "Respawn-by-video offers", "Rewarded videos watched"),
    ):
        series = [(l, [figures.advert_pressure(s, w)[key] or 0 for w in figures.ADVERT_WINDOWS])
                  for l, s in samples.items()]
        _bars(ax, windows, series, "per minute of play (median over seeds)", title)
        if not any(v for _, values in series for v in values):
            ax.set_ylim(0, 1)
            ax.text(1, 0.5, "none shown (offline play?)", ha="center", va="center", color="#666")
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def write_report(out_dir, samples, catalogue, setup):
    """Writes runs.csv, the plots and report.html into out_dir; returns report.html's path."""
    os.makedirs(out_dir, exist_ok=True)
    write_csv(os.path.join(out_dir, "runs.csv"), samples)
    plt = _pyplot()
    plots = [
        ("runs.png", "Run length and score: a new player's first runs and all runs", lambda p: plot_runs(plt, samples, p)),
        ("deaths.png", "Which layouts and score bands kill", lambda p: plot_deaths(plt, samples, p)),
        ("coins.png", "Coins, and when the catalogue comes within reach", lambda p: plot_coins(plt, samples, catalogue, p)),
        ("powerups.png", "Power-ups and smashes", lambda p: plot_powerups(plt, samples, p)),
        ("adverts.png", "Advert pressure in a new player's first 10, 30 and 60 minutes", lambda p: plot_adverts(plt, samples, p)),
    ]
    for name, _, draw in plots:
        draw(os.path.join(out_dir, name))
    page = os.path.join(out_dir, "report.html")
    write_html(page, samples, setup, [(n, c) for n, c, _ in plots])
    return page
