"""Writes the balance report: runs.csv, one PNG per figure (matplotlib) and report.html.

Each figure shows every tuning in the report, side by side, in the same colours.
"""

import csv
import html
import os

import figures
import sessions
from records import INCOME_SOURCES, POWERUP_KINDS

COLOURS = ("#1f77b4", "#d95f02", "#2ca02c", "#9467bd", "#e7298a", "#8c564b", "#17becf", "#bcbd22", "#7f7f7f", "#000000")
SOURCE_NAMES = {
    "score": "score paid out at death",
    "respawn_score": "a respawned run's score paid again",
    "pickups": "coins picked up",
    "double_coins": "double coins' extra",
    "video": "free-coins video",
}
POWERUP_NAMES = {"double_coins": "double coins", "shield": "rainbow shield", "coin_platforms": "coin platforms"}
CSV_FIELDS = (
    "tuning", "seed", "run", "start_seconds", "end_seconds", "died", "continued", "score", "layout",
    "band", "coins_earned", "double_coins", "shield", "coin_platforms", "smashes", "respawn_offered",
    "respawn_taken", "interstitials", "rewarded", "unlocks", "unlocked", "bought", "coins",
    "rings", "band_rings", "rings_by_layout",
) + tuple(f"income_{s}" for s in INCOME_SOURCES) + ("spent",)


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
                    # The rings reached: their sum, by score band, and by layout, so every death
                    # rate of the report can be made again from this file.
                    row["rings"] = sum(r["rings"].values())
                    row["band_rings"] = ";".join(str(n) for n in r["band_rings"])
                    row["rings_by_layout"] = ";".join(f"{k}:{n}" for k, n in sorted(r["rings"].items()))
                    # The coins so far by source, empty for records of a game that did not say.
                    for s in INCOME_SOURCES:
                        row[f"income_{s}"] = r["income"][s] if "income" in r else ""
                    row["spent"] = r.get("spent", "")
                    w.writerow([row[k] for k in CSV_FIELDS])


def _format(value, unit):
    if value is None:
        return "none"
    if isinstance(value, float):
        # Rounded as shown, so a small negative never reads "-0.0".
        value = round(value, 1) if abs(value) < 100 else round(value)
        value = value + 0.0 if value else 0
    if isinstance(value, float) and value.is_integer():
        value = int(value)
    if isinstance(value, float):
        value = f"{value:.1f}"
    return f"{value} {unit}".strip()


def table_rows(samples, catalogues):
    """[(figure, statistic, [value text per tuning])] of the headline figures."""
    heads = [figures.headline(s, catalogues[label]) for label, s in samples.items()]
    rows = []
    for i, (label, statistic, _, unit) in enumerate(heads[0]):
        rows.append((label, statistic, [_format(h[i][2], unit) for h in heads]))
    return rows


def _signed(value):
    text = _format(value, "")
    return text if text.startswith("-") or text == "0" else "+" + text


def difference_text(d):
    """"-6.4 [-7.1, -2.9], lower on 30/30 seeds"."""
    if d is None or d.delta is None:
        return ""
    text = _signed(d.delta)
    if d.low is not None:
        text += f" [{_format(d.low, '')}, {_format(d.high, '')}]"
    if d.seeds:
        if d.lower >= d.higher and d.lower:
            text += f", lower on {d.lower}/{d.seeds} seeds"
        elif d.higher:
            text += f", higher on {d.higher}/{d.seeds} seeds"
    return text


def differences(samples, catalogues, pairs):
    """{(a, b): {row label: paired.Difference}} of each pair of columns played on the same seeds."""
    import paired

    return {(a, b): paired.compare(samples[a], catalogues[a], samples[b], catalogues[b]) for a, b in pairs}


def _minutes_text(summary):
    got, total, q = summary
    if q is None:
        return f"none of {total} seeds"
    return f"{got}/{total} seeds, {_format(q[1], 'min')} ({_format(q[0], '')} to {_format(q[2], '')})"


def item_rows(samples, catalogues, prices=None):
    """[(item, [(how it is had, minute earnings reach its price, minute first owned)] per
    tuning)]: when each item comes within reach, with each tuning's own price, as "k/N seeds,
    median (25th to 75th percentile)". Items are matched by name. With `prices` (another
    catalogue) each tuning gets a second set of cells: when its earnings reach those prices.
    Skins change nothing in play, so the same records answer that; who would buy what at those
    prices needs a replay."""
    first = next(iter(catalogues.values()))
    rows = []
    for base in first:
        if base.get("owned"):
            continue
        cells = []
        for label, sample in samples.items():
            item = next((it for it in catalogues[label] if it["name"] == base["name"]), None)
            if item is None:
                cells.append(("not in the catalogue", "", ""))
                continue
            both = figures.reach(sample, item, figures.prices(catalogues[label]))
            earned = figures.reach_summary([e for e, _ in both])
            owned = figures.reach_summary([o for _, o in both])
            cells.append((_how(item), _minutes_text(earned) if item["unlock"] == "coins" else "",
                          _minutes_text(owned)))
            if prices is None:
                continue
            new = next((it for it in prices if it["name"] == base["name"]), None)
            if new is None or new["unlock"] != "coins" or item["unlock"] != "coins":
                cells.append((_how(new) if new else "not in the catalogue", "", ""))
                continue
            again = figures.reach(sample, item, figures.prices(catalogues[label]), cost=new["cost"])
            cells.append((_how(new), _minutes_text(figures.reach_summary([e for e, _ in again])),
                          "needs a replay"))
        rows.append((base["name"], cells))
    return rows


def income_rows(samples, catalogues):
    """[(row, [text per tuning])]: each source's share of the coins and its coins per minute, then
    the coins spent on each item bought."""
    splits = [figures.income_split(s) for s in samples.values()]
    rows = []
    for source in INCOME_SOURCES:
        cells = []
        for split in splits:
            if split is None:
                cells.append("not in these records")
                continue
            share, rate = split[source]
            cells.append(f"{share * 100:.0f}%, {_format(rate, 'coins/min')}")
        rows.append((SOURCE_NAMES[source], cells))
    spending = [figures.spending_by_item(s, figures.prices(catalogues[label])) for label, s in samples.items()]
    names = []
    for spent in spending:
        names += [k for k in spent if k not in names]
    for name in names:
        cells = []
        for spent in spending:
            seeds, per_seed = spent.get(name, (0, 0))
            cells.append(f"{seeds} seeds, {_format(per_seed, 'coins a seed')}")
        rows.append((f"spent on {name}", cells))
    return rows


def _rows_table(table_id, columns, rows_by_column):
    """An HTML table: a figure per row, its statistic, a value per column."""
    first = next(iter(rows_by_column.values()))
    out = [f'<table id="{table_id}"><tr><th>Figure</th><th>Statistic</th>'
           + "".join(f"<th>{html.escape(c)}</th>" for c in columns) + "</tr>"]
    for i, (label, statistic, _, _) in enumerate(first):
        out.append(f"<tr><td>{html.escape(label)}</td><td>{html.escape(statistic)}</td>"
                   + "".join(f'<td class="v">{html.escape(_format(rows_by_column[c][i][2], rows_by_column[c][i][3]))}</td>'
                             for c in columns) + "</tr>")
    out.append("</table>")
    return out


def sessions_html(days):
    """The sessions section: a table of every column's first days, and their split by the
    first session's consent answer."""
    out = ["<h2>Sessions and returns: the first days</h2>",
           "<p>Each player's first days played again as sessions (the model on the first screen): "
           "a session ends at its drawn length or at a frustrated quit, and the player comes back "
           "at a reminder the game scheduled, or not at all. Day 1 and day 7: a session starts "
           "that day (day 0 is the first start's). The funnel counts players who passed each "
           "step and every one before. Interstitials and rewarded videos are shown between runs "
           "and are timed at the start of the next run.</p>"]
    out += _rows_table("sessions", list(days), {c: sessions.summary_rows(p) for c, p in days.items()})
    split = {}
    for column, players in days.items():
        for answer, group in sessions.by_consent(players).items():
            split[f"{column}, consent {answer}"] = sessions.summary_rows(group)
    out.append("<h3>By the answer to the consent form</h3>")
    out += _rows_table("consent", list(split), split)
    return out


def write_html(path, samples, catalogues, setup, plots, prices=None, assumed=(), diffs=None, days=None):
    """The page: the set-up, the headline table with a column per tuning, when each item comes
    within reach, then the plots (file name, caption) found next to it."""
    labels = list(samples)
    out = [
        "<!doctype html>",
        '<html lang="en"><head><meta charset="utf-8"><title>Balance report</title>',
        "<style>body{font-family:sans-serif;margin:2em;max-width:1100px}"
        "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:4px 10px;text-align:left}"
        "#items td,#items th,#income td{font-size:12px}td.v{text-align:right}td.real{background:#ffe9a8;font-weight:bold}img{max-width:100%;border:1px solid #ddd;margin:1em 0}</style>",
        "</head><body>",
        "<h1>Balance report</h1>",
        "<h2>What these figures assume</h2><ul>" + "".join(f"<li>{html.escape(x)}</li>" for x in assumed) + "</ul>",
        "<p>" + html.escape(setup) + "</p>",
        '<table id="headline"><tr><th>Figure</th><th>Statistic</th>'
        + "".join(f"<th>{html.escape(l)}</th>" for l in labels)
        + "".join(f"<th>{html.escape(b)} − {html.escape(a)} [95% interval]</th>" for a, b in (diffs or {}))
        + "</tr>",
    ]
    for label, statistic, values in table_rows(samples, catalogues):
        cells = []
        for d in (diffs or {}).values():
            diff = d.get(label)
            cls = "v real" if diff is not None and diff.real else "v"
            cells.append(f'<td class="{cls}">{html.escape(difference_text(diff))}</td>')
        out.append(
            f"<tr><td>{html.escape(label)}</td><td>{html.escape(statistic)}</td>"
            + "".join(f'<td class="v">{html.escape(v)}</td>' for v in values)
            + "".join(cells)
            + "</tr>"
        )
    out.append("</table>")
    if diffs:
        out.append("<p>Differences pair the seeds: both tunings played the same new players. The "
                   "interval is a paired bootstrap's (the seeds drawn again 2000 times, the same "
                   "draw for both sides); a highlighted difference's interval leaves zero out. "
                   "For a figure with one value per seed, on how many seeds it went down or up.</p>")
    if days:
        out += sessions_html(days)
    out.append("<h2>Where the coins come from and go</h2>")
    out.append("<p>Coins credited by source: the share of all coins credited to every seed, and "
               "the median over seeds of that source's coins per minute played; then what was "
               "spent on each item (seeds that bought it; coins spent on it, the mean over all "
               "seeds). Double coins show each coin twice on the death card but credit it once, "
               "so their extra is zero unless that rule changes.</p>")
    out.append('<table id="income"><tr><th>Source</th>'
               + "".join(f"<th>{html.escape(l)}</th>" for l in labels) + "</tr>")
    for name, cells in income_rows(samples, catalogues):
        out.append(f"<tr><td>{html.escape(name)}</td>"
                   + "".join(f'<td class="v">{html.escape(c)}</td>' for c in cells) + "</tr>")
    out.append("</table>")
    out.append("<h2>When each item comes within reach</h2>")
    out.append("<p>Minutes of play: seeds that got there / seeds, the median and the 25th to 75th "
               "percentile of those. <i>Earned</i>: the coins earned so far (every source, before "
               "any spending) reach the item's price; <i>owned</i>: the player first owns it "
               "(bought, or unlocked by play).</p>")
    heads = []
    for l in labels:
        heads.append(l)
        if prices is not None:
            heads.append(f"{l} at the prices of --prices")
    out.append('<table id="items"><tr><th>Item</th>'
               + "".join(f"<th>{html.escape(l)}: price or rule</th><th>{html.escape(l)}: earned</th>"
                         f"<th>{html.escape(l)}: owned</th>" for l in heads)
               + "</tr>")
    for name, cells in item_rows(samples, catalogues, prices):
        out.append(f"<tr><td>{html.escape(name)}</td>"
                   + "".join(f"<td>{html.escape(a)}</td><td>{html.escape(b)}</td><td>{html.escape(c)}</td>"
                             for a, b, c in cells)
                   + "</tr>")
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
            kw = dict(bins=30, histtype="step", linewidth=1.8, density=True, color=COLOURS[i % len(COLOURS)], label=label)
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
    pools = list(dict.fromkeys(k for s in samples.values() for k in figures.deaths_by_pool(s)))

    def rates(table, keys):
        return [(table[k][0] / table[k][1] * 100 if table.get(k, (0, 0))[1] else 0) for k in keys]

    _bars(
        axes[0], layouts,
        [(l, rates(figures.deaths_by_layout(s), layouts)) for l, s in samples.items()],
        "deaths per 100 rings met", "Deaths per ring layout (how often it kills when met)",
    )
    _bars(
        axes[1], pools,
        [(l, rates(figures.deaths_by_pool(s), pools)) for l, s in samples.items()],
        "deaths per 100 rings met", "Deaths per layout pool",
    )
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


DEFAULT_POOLS = (30, 60)


def plot_difficulty(plt, samples, pools, path):
    """The death rate by score and the share of runs reaching each score, with the scores where
    the regular and the hard pool begin."""
    fig, axes = plt.subplots(1, 2, figsize=(13, 4.8))
    drawn = set()
    for i, (label, sample) in enumerate(samples.items()):
        # A rate needs runs enough to mean something.
        rates = [t for t in figures.death_rate_by_score(sample) if t[1] >= figures.MIN_RINGS_FOR_RATE]
        axes[0].plot([low for low, _, _ in rates], [d / n * 100 for _, n, d in rates], color=COLOURS[i % len(COLOURS)],
                     drawstyle="steps-post", label=label)
        curve = figures.survival(sample)
        axes[1].plot([s for s, _ in curve], [share * 100 for _, share in curve], color=COLOURS[i % len(COLOURS)],
                     drawstyle="steps-post", label=label)
        regular, hard = pools.get(label, DEFAULT_POOLS)
        if (regular, hard) in drawn:
            continue
        drawn.add((regular, hard))
        for ax in axes:
            for at, name in ((regular, "regular"), (hard, "hard")):
                ax.axvline(at, color=COLOURS[i % len(COLOURS)], ls="--", lw=1, alpha=0.7)
                ax.annotate(f"{name} pool from {at}", (at, 1), xycoords=("data", "axes fraction"),
                            xytext=(3, -12 - 11 * len(drawn) + 11), textcoords="offset points", fontsize=7,
                            color=COLOURS[i % len(COLOURS)], rotation=0)
    axes[0].set(title="Death rate by score", xlabel="score (bins of 5 points)",
                ylabel="runs that die within the bin, per 100 that reach it")
    axes[1].set(title="Survival: runs reaching each score", xlabel="score", ylabel="share of runs (%)")
    for ax in axes:
        ax.legend(loc="center right")
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def _layout_order(name):
    pools = {"Easy": 0, "Regular": 1, "Hard": 2}
    for prefix, rank in pools.items():
        if name.startswith(prefix) and name[len(prefix):].isdigit():
            return (rank, int(name[len(prefix):]), name)
    return (3, 0, name)


def plot_coins(plt, samples, catalogues, path):
    groups = len(samples)
    base = next(iter(catalogues.values()))
    items = [it for it in base if not it.get("owned")]
    fig, axes = plt.subplots(1, 2, figsize=(13, max(7.5, 1.5 + 0.16 * len(items) * groups)),
                             gridspec_kw={"width_ratios": [1, 1.3]})
    ax = axes[0]
    for i, (label, sample) in enumerate(samples.items()):
        price_of = figures.prices(catalogues[label])
        top = int(max((figures.played_minutes(r) for r in sample.values()), default=0))
        minutes = list(range(1, top + 1))
        per_min = [[figures.earned_by(runs, m, price_of) / m for runs in sample.values()] for m in minutes]
        q = [figures.spread(v) for v in per_min]
        if minutes:
            ax.plot(minutes, [t[1] for t in q], color=COLOURS[i % len(COLOURS)], label=f"{label}: median")
            ax.fill_between(minutes, [t[0] for t in q], [t[2] for t in q], color=COLOURS[i % len(COLOURS)], alpha=0.2,
                            label=f"{label}: 25th to 75th percentile")
    ax.set(title="Coins earned per minute of play, so far", xlabel="minutes of play", ylabel="coins per minute")
    ax.legend()

    ax = axes[1]
    n = groups
    top = 0
    for i, (label, sample) in enumerate(samples.items()):
        catalogue = {it["name"]: it for it in catalogues[label]}
        price_of = figures.prices(catalogues[label])
        for k, base_item in enumerate(items):
            item = catalogue.get(base_item["name"])
            if item is None:
                continue
            both = figures.reach(sample, item, price_of)
            y = k + (i - (n - 1) / 2) * 0.8 / n
            for j, (minutes, marker) in enumerate(((([e for e, _ in both]), "o"), ([o for _, o in both], "s"))):
                got, total, q = figures.reach_summary(minutes)
                if q is None:
                    continue
                yy = y + (j - 0.5) * 0.35 / n
                top = max(top, q[2])
                filled = marker == "s"
                ax.errorbar([q[1]], [yy], xerr=[[q[1] - q[0]], [q[2] - q[1]]], fmt=marker, color=COLOURS[i % len(COLOURS)],
                            mfc=COLOURS[i % len(COLOURS)] if filled else "white", capsize=2, markersize=5)
                ax.annotate(f"{got}/{total}", (q[2], yy), xytext=(3, 0), textcoords="offset points",
                            fontsize=7, va="center", color=COLOURS[i % len(COLOURS)])
    ax.set_yticks(range(len(items)))
    ax.set_yticklabels([_item_label(it, catalogues) for it in items], fontsize=8)
    ax.set_xlim(0, top * 1.15 + 1)
    ax.invert_yaxis()
    ax.set(title="When an item comes within reach (k/N: seeds that got there)",
           xlabel="minutes of play: median, 25th to 75th percentile of the seeds that got there")
    from matplotlib.lines import Line2D

    handles = [Line2D([], [], marker="o", mfc="white", color="#444", ls="", label="coins earned reach the price"),
               Line2D([], [], marker="s", color="#444", ls="", label="first owned (bought or unlocked)")]
    handles += [Line2D([], [], color=COLOURS[i % len(COLOURS)], lw=4, label=label) for i, label in enumerate(samples)]
    ax.legend(handles=handles, loc="upper center", bbox_to_anchor=(0.5, -0.1), ncol=2, fontsize=8)
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


SOURCE_COLOURS = ("#4daf4a", "#e41a1c", "#ffbf00", "#984ea3", "#377eb8")


def plot_income(plt, samples, catalogues, path):
    """Cumulative coins earned with the catalogue's prices as lines; the coins per minute by
    source; the coins spent by item."""
    fig, axes = plt.subplots(1, 3, figsize=(16, 5.8), gridspec_kw={"width_ratios": [1.3, 0.8, 1]})
    ax = axes[0]
    top_price = 0
    for i, (label, sample) in enumerate(samples.items()):
        price_of = figures.prices(catalogues[label])
        top = int(max((figures.played_minutes(r) for r in sample.values()), default=0))
        minutes = list(range(0, top + 1))
        q = [figures.spread([figures.earned_by(runs, m, price_of) for runs in sample.values()]) for m in minutes]
        if minutes and q[0] is not None:
            ax.plot(minutes, [t[1] for t in q], color=COLOURS[i % len(COLOURS)], label=f"{label}: median")
            ax.fill_between(minutes, [t[0] for t in q], [t[2] for t in q], color=COLOURS[i % len(COLOURS)], alpha=0.2)
        for name, price in price_of.items():
            if price <= 0:
                continue
            top_price = max(top_price, price)
            ax.axhline(price, color=COLOURS[i % len(COLOURS)], lw=0.6, ls="--", alpha=0.6)
            ax.annotate(f"{name} {price}", (0, price), xytext=(2, 1), textcoords="offset points",
                        fontsize=6.5, color=COLOURS[i % len(COLOURS)])
    ax.set(title="Coins earned so far (every source), with the prices",
           xlabel="minutes of play", ylabel="coins (median, 25th to 75th percentile)")
    ax.legend(loc="lower right", fontsize=8)

    ax = axes[1]
    n = len(samples)
    for i, (label, sample) in enumerate(samples.items()):
        if not figures.has_income(sample):
            ax.text(i, 0, "no split\nin these records", ha="center", fontsize=8)
            continue
        bottom = 0
        for k, source in enumerate(INCOME_SOURCES):
            rates = [runs[-1]["income"][source] / figures.played_minutes(runs)
                     for runs in sample.values() if runs and figures.played_minutes(runs) > 0]
            value = figures.mean(rates) or 0
            ax.bar(i, value, 0.6, bottom=bottom, color=SOURCE_COLOURS[k],
                   label=SOURCE_NAMES[source] if i == 0 else None)
            bottom += value
    ax.set_xticks(range(n))
    ax.set_xticklabels(list(samples), fontsize=8)
    ax.set(title="Coins per minute by source", ylabel="coins per minute played (mean over seeds)")
    ax.legend(fontsize=7, loc="upper center", bbox_to_anchor=(0.5, -0.08))

    ax = axes[2]
    spending = [(label, figures.spending_by_item(s, figures.prices(catalogues[label])))
                for label, s in samples.items()]
    names = []
    for _, spent in spending:
        names += [k for k in spent if k not in names]
    if names:
        _bars(ax, names, [(label, [spent.get(k, (0, 0))[1] for k in names]) for label, spent in spending],
              "coins spent on it (mean over all seeds)", "Where the coins go")
    else:
        ax.set_title("Where the coins go")
        ax.text(0.5, 0.5, "nothing bought", ha="center", transform=ax.transAxes)
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def _item_label(item, catalogues):
    """The item's name and how it is had in each tuning ("Midnight (1200 | 3600 coins)")."""
    hows = []
    for catalogue in catalogues.values():
        other = next((it for it in catalogue if it["name"] == item["name"]), None)
        hows.append(_how(other) if other else "absent")
    if len(set(hows)) == 1:
        return f"{item['name']} ({hows[0]})"
    return f"{item['name']} ({' | '.join(hows)})"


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
                         density=True, color=COLOURS[i % len(COLOURS)], label=label)
    axes[1].set(title="Smashes per run", xlabel="rings smashed in the run", ylabel="share of runs")
    axes[1].legend()
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def plot_adverts(plt, samples, path):
    fig, axes = plt.subplots(1, 3, figsize=(13, 4.3))
    windows = [_window_label(samples, w) for w in figures.ADVERT_WINDOWS]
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


def _window_label(samples, window):
    """"first 30 min", with the minutes of it the seeds played when that is fewer: a window
    counts only minutes played."""
    played = figures.median([figures.window_minutes(runs, window)
                             for s in samples.values() for runs in s.values()])
    if played is None or played >= window:
        return f"first {window} min"
    return f"first {window} min\n({_format(played, 'played')})"


def plot_differences(plt, samples, catalogues, diffs, path):
    """Per pair: each figure's change relative to the first side, with its interval; and the
    per-seed change of the coins earned per minute."""
    import paired

    fig, axes = plt.subplots(len(diffs), 2, figsize=(14, 5.2 * len(diffs)), squeeze=False,
                             gridspec_kw={"width_ratios": [1.2, 1]})
    for row, ((a, b), d) in enumerate(diffs.items()):
        ax = axes[row][0]
        base = {label: value for label, _, value, _ in figures.headline(samples[a], catalogues[a])}
        labels = [l for l in d if isinstance(base.get(l), (int, float)) and base[l] and d[l].delta is not None]
        for y, label in enumerate(labels):
            diff, ref = d[label], abs(base[label])
            colour = "#d62728" if diff.real else "#777"
            if diff.low is not None:
                ax.plot([diff.low / ref * 100, diff.high / ref * 100], [y, y], color=colour, lw=2)
            ax.plot([diff.delta / ref * 100], [y], "o", color=colour)
        ax.axvline(0, color="#000", lw=0.8)
        ax.set_yticks(range(len(labels)))
        ax.set_yticklabels(labels, fontsize=8)
        ax.invert_yaxis()
        ax.set(title=f"{b}\nagainst {a}: change, 95% interval (red: real)",
               xlabel=f"change, % of {a}'s figure")
        ax = axes[row][1]
        label = "Coins earned per minute"
        seeds = sorted(paired.per_seed(samples[a], catalogues[a], samples[b], catalogues[b], label),
                       key=lambda t: t[1])
        if seeds:
            ax.plot(range(len(seeds)), [v for _, v in seeds], "o", ms=3, color=COLOURS[(row + 1) % len(COLOURS)])
        ax.axhline(0, color="#000", lw=0.8)
        ax.set(title=f"Coins earned per minute, {b} − {a}, seed by seed:\n{difference_text(d.get(label))}",
               xlabel="seeds, sorted by the change", ylabel="change (coins per minute)")
        ax.title.set_fontsize(9)
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def plot_days(plt, days, path):
    """The share of players playing on each of the first days, and the first-start funnel."""
    fig, axes = plt.subplots(1, 2, figsize=(13, 4.6))
    top = 8
    for i, (column, players) in enumerate(days.items()):
        top = max([top] + [int(s["start_hours"] // 24) + 1 for p in players for s in p["sessions"]])
    for i, (column, players) in enumerate(days.items()):
        shares = [sessions.return_share(players, d) * 100 for d in range(top)]
        axes[0].plot(range(top), shares, "o-", color=COLOURS[i % len(COLOURS)], label=column)
        steps = sessions.funnel(players)
        n = len(days)
        xs = [k + (i - (n - 1) / 2) * 0.8 / n for k in range(len(steps))]
        axes[1].bar(xs, [c / len(players) * 100 for _, c in steps], 0.8 / n, color=COLOURS[i % len(COLOURS)],
                    label=column)
    axes[0].set(title="Players who play on each day", xlabel="day (0: the first start)",
                ylabel="share of players (%)", ylim=(0, 105))
    axes[1].set_xticks(range(len(sessions.FUNNEL)))
    axes[1].set_xticklabels(sessions.FUNNEL)
    axes[1].set(title="First-start funnel", ylabel="share of players who got this far (%)", ylim=(0, 105))
    for ax in axes:
        ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def write_report(out_dir, samples, catalogues, setup, prices=None, pools=None, assumed=(), pairs=(), days=None):
    """Writes runs.csv, the plots and report.html into out_dir; returns report.html's path.
    catalogues: {tuning label: the items of the catalogue that tuning played}; prices: the items
    of another catalogue whose prices the items' table reads the same records at; pools: {tuning
    label: (score the regular pool starts at, score the hard pool starts at)}."""
    os.makedirs(out_dir, exist_ok=True)
    write_csv(os.path.join(out_dir, "runs.csv"), samples)
    plt = _pyplot()
    diffs = differences(samples, catalogues, pairs) if pairs else None
    plots = [
        ("runs.png", "Run length and score: a new player's first runs and all runs", lambda p: plot_runs(plt, samples, p)),
        ("difficulty.png", "Difficulty as the player meets it: deaths by score, and how far runs get",
         lambda p: plot_difficulty(plt, samples, pools or {}, p)),
        ("deaths.png", "Which layouts and pools kill", lambda p: plot_deaths(plt, samples, p)),
        ("income.png", "Where the coins come from and go", lambda p: plot_income(plt, samples, catalogues, p)),
        ("coins.png", "Coins, and when the catalogue comes within reach", lambda p: plot_coins(plt, samples, catalogues, p)),
        ("powerups.png", "Power-ups and smashes", lambda p: plot_powerups(plt, samples, p)),
        ("adverts.png", "Advert pressure in a new player's first 10, 30 and 60 minutes", lambda p: plot_adverts(plt, samples, p)),
    ]
    if days:
        plots.append(("days.png", "Sessions and returns: who plays on each day, and the first-start funnel",
                      lambda p: plot_days(plt, days, p)))
    if diffs:
        plots.insert(0, ("differences.png", "What changed, and whether it is real",
                         lambda p: plot_differences(plt, samples, catalogues, diffs, p)))
    for name, _, draw in plots:
        draw(os.path.join(out_dir, name))
    page = os.path.join(out_dir, "report.html")
    write_html(page, samples, catalogues, setup, [(n, c) for n, c, _ in plots], prices, assumed, diffs, days)
    return page
