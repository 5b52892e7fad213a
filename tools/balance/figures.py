"""The designer's figures from run records: pure arithmetic, no plotting, so they can be checked.

A sample is {seed: [records in run order]} for one tuning. Minutes are minutes of play from the
start of a new player's first session (game time).
"""

import statistics

from records import POWERUP_KINDS

FIRST_RUNS = 5
ADVERT_WINDOWS = (10, 30, 60)  # minutes of a new player's play
# A layout met fewer times than this over the whole sample has no trustworthy death rate.
MIN_RINGS_FOR_RATE = 20


def median(values):
    return statistics.median(values) if values else None


def spread(values):
    """(25th, 50th, 75th percentile) of the values, or None when there are none."""
    if not values:
        return None
    if len(values) == 1:
        return (values[0], values[0], values[0])
    q = statistics.quantiles(values, n=4, method="inclusive")
    return (q[0], q[1], q[2])


def runs_of(sample, first=None):
    """Every record of the sample, or only each seed's first `first` runs."""
    out = []
    for runs in sample.values():
        out.extend(runs if first is None else runs[:first])
    return out


def length(record):
    return record["end_seconds"] - record["start_seconds"]


def value_at(runs, minute, key):
    """A "so far" figure as of `minute`: the last run that ended by then (0 before the first)."""
    value = 0
    for r in runs:
        if r["end_seconds"] > minute * 60:
            break
        value = r[key]
    return value


def played_minutes(runs):
    return runs[-1]["end_seconds"] / 60 if runs else 0


def deaths_by(sample, key_of, met_of):
    """{key: (deaths, rings met)} over the sample; key_of(record) the death's key or None."""
    deaths, met = {}, {}
    for r in runs_of(sample):
        for key, n in met_of(r):
            met[key] = met.get(key, 0) + n
        key = key_of(r)
        if key is not None:
            deaths[key] = deaths.get(key, 0) + 1
    return {k: (deaths.get(k, 0), met.get(k, 0)) for k in sorted(set(deaths) | set(met), key=str)}


def deaths_by_layout(sample):
    return deaths_by(
        sample,
        lambda r: r["layout"] if r["died"] and r["layout"] else None,
        lambda r: r["rings"].items(),
    )


def deaths_by_band(sample):
    return deaths_by(
        sample,
        lambda r: r["band"] if r["died"] and r["band"] >= 0 else None,
        lambda r: enumerate(r["band_rings"]),
    )


def deadliest(table):
    """(key, deaths per 100 rings met, deaths) of the deadliest entry met often enough."""
    rated = [(d / m * 100, d, k) for k, (d, m) in table.items() if m >= MIN_RINGS_FOR_RATE]
    if not rated:
        return None
    rate, deaths, key = max(rated, key=lambda t: (t[0], t[1]))
    return (key, rate, deaths)


def first_minute(runs, test, at="end_seconds"):
    """The minute of the first run whose record passes `test`, or None."""
    for r in runs:
        if test(r):
            return r[at] / 60
    return None


def purchase_minute(runs):
    # Purchases are made in the shop between runs; the first run recorded with one started
    # right after it.
    return first_minute(runs, lambda r: len(r["bought"]) > 0, at="start_seconds")


def item_minutes(sample, item):
    """Per seed, the minute the item could first be afforded (coins) or was unlocked (rule),
    None for seeds where that never happened."""
    out = []
    for runs in sample.values():
        if item["unlock"] == "coins":
            m = first_minute(runs, lambda r: r["coins"] >= item["cost"] or item["name"] in r["bought"])
        else:
            m = first_minute(runs, lambda r: item["name"] in r["unlocked"])
        out.append(m)
    return out


def coins_per_minute(runs):
    minutes = played_minutes(runs)
    return sum(r["coins_earned"] for r in runs) / minutes if minutes > 0 else 0


def advert_pressure(sample, window):
    """Medians over seeds of interstitials, rewarded videos and respawn offers per minute in
    the first `window` minutes."""
    inter, rewarded, offers = [], [], []
    for runs in sample.values():
        inter.append(value_at(runs, window, "interstitials") / window)
        rewarded.append(value_at(runs, window, "rewarded") / window)
        offers.append(
            sum(1 for r in runs if r["respawn_offered"] and r["end_seconds"] <= window * 60) / window
        )
    return {"interstitials": median(inter), "rewarded": median(rewarded), "offers": median(offers)}


def powerups_per_run(sample):
    runs = runs_of(sample)
    return {k: (sum(r["powerups"][k] for r in runs) / len(runs) if runs else 0) for k in POWERUP_KINDS}


def headline(sample):
    """The report's table: (label, value, unit) rows; value None where the sample has nothing."""
    seeds = list(sample.values())
    first_scores = [runs[0]["score"] for runs in seeds if runs]
    died = [r for r in runs_of(sample) if r["died"]]
    died_first = [r for r in runs_of(sample, FIRST_RUNS) if r["died"]]
    purchases = [purchase_minute(runs) for runs in seeds]
    bought = [m for m in purchases if m is not None]
    layout = deadliest(deaths_by_layout(sample))
    rows = [
        ("Seeds (new players)", len(seeds), ""),
        ("Minutes of play per seed", median([played_minutes(r) for r in seeds]), "min"),
        ("Runs per seed, median", median([len(r) for r in seeds]), "runs"),
        ("Median first-run score", median(first_scores), "points"),
        (f"Median score, first {FIRST_RUNS} runs", median([r["score"] for r in died_first]), "points"),
        ("Median score, all runs", median([r["score"] for r in died]), "points"),
        (f"Median run length, first {FIRST_RUNS} runs", median([length(r) for r in died_first]), "s"),
        ("Median run length, all runs", median([length(r) for r in died]), "s"),
        ("Deadliest layout", layout[0] if layout else None, ""),
        ("Deadliest layout: deaths per 100 rings met", layout[1] if layout else None, ""),
        ("Coins earned per minute, median", median([coins_per_minute(r) for r in seeds]), "coins/min"),
        ("Minutes to the first purchase, median", median(bought), "min"),
        ("Seeds with no purchase", len(purchases) - len(bought), "seeds"),
        (
            "Interstitials in the first 10 minutes, median",
            median([value_at(r, 10, "interstitials") for r in seeds]),
            "",
        ),
        ("Power-ups per run", sum(powerups_per_run(sample).values()), ""),
        ("Smashes per run", median([r["smashes"] for r in runs_of(sample)]), "median"),
    ]
    return rows
