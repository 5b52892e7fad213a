"""The designer's figures from run records: pure arithmetic, no plotting, so they can be checked.

A sample is {seed: [records in run order]} for one tuning. Minutes are minutes of play from the
start of a new player's first session (game time). A catalogue is the list of items of a
tuning's catalogue.json; prices come from the catalogue the sample was played with.
"""

import statistics

from records import INCOME_SOURCES, POWERUP_KINDS

FIRST_RUNS = 5
ADVERT_WINDOWS = (10, 30, 60)  # minutes of a new player's play
# A layout met fewer times than this over the whole sample has no trustworthy death rate.
MIN_RINGS_FOR_RATE = 20


def median(values):
    return statistics.median(values) if values else None


def mean(values):
    return sum(values) / len(values) if values else None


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


POOLS = ("Easy", "Regular", "Hard")


def pool_of(layout):
    """The pool a layout name belongs to ("Hard3": "Hard"); the coin platform's layout and any
    other name stand alone."""
    for pool in POOLS:
        if layout.startswith(pool) and layout[len(pool):].isdigit():
            return pool
    return layout


def deaths_by_pool(sample):
    def met(r):
        out = {}
        for layout, n in r["rings"].items():
            out[pool_of(layout)] = out.get(pool_of(layout), 0) + n
        return out.items()

    table = deaths_by(sample, lambda r: pool_of(r["layout"]) if r["died"] and r["layout"] else None, met)
    order = {p: i for i, p in enumerate(POOLS)}
    return dict(sorted(table.items(), key=lambda kv: (order.get(kv[0], len(POOLS)), kv[0])))


def start_score(runs, i):
    """The score a run started from: a run that went on from a respawn keeps its score."""
    return runs[i - 1]["score"] if i > 0 and runs[i]["continued"] else 0


def death_rate_by_score(sample, step=5):
    """[(lowest score of the bin, runs that reached it, deaths in the bin)]: how often a run that
    got to a score dies before `step` more points. A run is at risk in the bins from the score
    it started at to the one it reached; a run cut by the end of play leaves without a death."""
    spans = []
    for runs in sample.values():
        for i, r in enumerate(runs):
            spans.append((start_score(runs, i), r["score"], r["died"]))
    top = max((end for _, end, _ in spans), default=-1)
    out = []
    for low in range(0, top + 1, step):
        at_risk = sum(1 for start, end, _ in spans if start < low + step and end >= low)
        deaths = sum(1 for _, end, died in spans if died and low <= end < low + step)
        if at_risk:
            out.append((low, at_risk, deaths))
    return out


def survival(sample, step=5):
    """[(score, share of runs that reach it)], from the death rates by score (runs cut by the end
    of play count while they lasted)."""
    share, out = 1.0, []
    for low, at_risk, deaths in death_rate_by_score(sample, step):
        out.append((low, share))
        share *= 1 - deaths / at_risk
    return out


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


# --- coins ---------------------------------------------------------------------------------------


def prices(catalogue):
    """{name: price} of the items bought with coins."""
    return {it["name"]: it["cost"] for it in catalogue if it["unlock"] == "coins"}


def spent_so_far(record, price_of):
    return sum(price_of.get(name, 0) for name in record["bought"])


def earned_so_far(record, price_of):
    """Coins earned from the start of play to the run's end, whatever their source: the balance
    plus what the purchases so far cost (coins leave the balance only by purchases); the record's
    own count of coins spent where it has one, else the prices of what it bought."""
    spent = record["spent"] if "spent" in record else spent_so_far(record, price_of)
    return record["coins"] + spent


def earned_by(runs, minute, price_of):
    """Coins earned by the end of the last run that ended by `minute` (0 before the first)."""
    value = 0
    for r in runs:
        if r["end_seconds"] > minute * 60:
            break
        value = earned_so_far(r, price_of)
    return value


def coins_per_minute(runs, price_of):
    minutes = played_minutes(runs)
    return earned_so_far(runs[-1], price_of) / minutes if minutes > 0 else 0


def has_income(sample):
    """Whether every record says where its coins came from (records of later games do)."""
    return all("income" in r for runs in sample.values() for r in runs)


def income_at(runs, minute):
    """{source: coins credited} by the end of the last run that ended by `minute`."""
    value = dict.fromkeys(INCOME_SOURCES, 0)
    for r in runs:
        if r["end_seconds"] > minute * 60:
            break
        value = r["income"]
    return value


def income_split(sample):
    """Per source: (share of all coins credited, over all seeds; the median over seeds of its
    coins per minute played). None where the records do not say."""
    if not has_income(sample):
        return None
    totals = dict.fromkeys(INCOME_SOURCES, 0)
    rates = {s: [] for s in INCOME_SOURCES}
    for runs in sample.values():
        if not runs:
            continue
        minutes = played_minutes(runs)
        for s in INCOME_SOURCES:
            totals[s] += runs[-1]["income"][s]
            if minutes > 0:
                rates[s].append(runs[-1]["income"][s] / minutes)
    everything = sum(totals.values())
    return {s: (totals[s] / everything if everything else 0, median(rates[s])) for s in INCOME_SOURCES}


def spending_by_item(sample, price_of):
    """{item: (seeds that bought it, coins spent on it per seed, the mean over all seeds)},
    dearest first."""
    bought = {}
    for runs in sample.values():
        for name in (runs[-1]["bought"] if runs else []):
            bought[name] = bought.get(name, 0) + 1
    n = len(sample) or 1
    order = sorted(bought, key=lambda k: (-price_of.get(k, 0), k))
    return {k: (bought[k], bought[k] * price_of.get(k, 0) / n) for k in order}


def reach(sample, item, price_of, cost=None):
    """Per seed, (the minute the coins earned so far first reach the item's price, the minute
    the player first owns it); either None where that never happened. An item with an unlock
    rule has no price: its first minute is None and its second the minute it unlocked.
    `cost` replaces the price (a price-only change read from the same records)."""
    out = []
    for runs in sample.values():
        name = item["name"]
        if item["unlock"] == "coins":
            price = item["cost"] if cost is None else cost
            earned = first_minute(runs, lambda r: earned_so_far(r, price_of) >= price)
            owned = purchase_of(runs, name)
        else:
            earned = None
            owned = first_minute(runs, lambda r: name in r["unlocked"])
        out.append((earned, owned))
    return out


def purchase_of(runs, name):
    # Bought in the shop between runs: the first run recorded with it started right after.
    return first_minute(runs, lambda r: name in r["bought"], at="start_seconds")


def reach_summary(minutes):
    """(seeds that got there, seeds, (25th, 50th, 75th percentile) or None) of per-seed minutes."""
    got = [m for m in minutes if m is not None]
    return (len(got), len(minutes), spread(got))


# --- adverts -------------------------------------------------------------------------------------


def window_minutes(runs, window):
    """The minutes of the first `window` that were played."""
    return min(window, played_minutes(runs))


def advert_rates(runs, window):
    """One seed's interstitials, rewarded videos and respawn offers per minute played in the
    first `window` minutes; a seed that played less than the window counts the minutes it
    played. None for a seed that played nothing."""
    played = window_minutes(runs, window)
    if played <= 0:
        return None
    offers = sum(1 for r in runs if r["respawn_offered"] and r["end_seconds"] <= window * 60)
    return {
        "interstitials": value_at(runs, window, "interstitials") / played,
        "rewarded": value_at(runs, window, "rewarded") / played,
        "offers": offers / played,
    }


def advert_pressure(sample, window):
    """Medians over seeds of advert_rates."""
    rates = [r for r in (advert_rates(runs, window) for runs in sample.values()) if r is not None]
    return {k: median([r[k] for r in rates]) for k in ("interstitials", "rewarded", "offers")}


def powerups_per_run(sample):
    runs = runs_of(sample)
    return {k: (sum(r["powerups"][k] for r in runs) / len(runs) if runs else 0) for k in POWERUP_KINDS}


# --- the headline table --------------------------------------------------------------------------

OVER_SEEDS = "median over seeds"
OVER_RUNS = "median over runs"
OVER_DEATHS = "median over deaths"


def headline(sample, catalogue):
    """The report's table: (figure, statistic, value, unit) rows; value None where the sample
    has nothing. The statistic says how the value is made from the records."""
    price_of = prices(catalogue)
    seeds = [runs for runs in sample.values() if runs]
    first_scores = [runs[0]["score"] for runs in seeds]
    died = [r for r in runs_of(sample) if r["died"]]
    died_first = [r for r in runs_of(sample, FIRST_RUNS) if r["died"]]
    purchases = [purchase_minute(runs) for runs in seeds]
    bought = [m for m in purchases if m is not None]
    layout = deadliest(deaths_by_layout(sample))
    all_runs = runs_of(sample)
    return [
        ("Seeds (new players)", "count", len(sample), ""),
        ("Minutes of play per seed", OVER_SEEDS, median([played_minutes(r) for r in seeds]), "min"),
        ("Runs per seed", OVER_SEEDS, median([len(r) for r in seeds]), "runs"),
        ("First-run score", OVER_SEEDS, median(first_scores), "points"),
        (f"Score, first {FIRST_RUNS} runs", OVER_DEATHS, median([r["score"] for r in died_first]), "points"),
        ("Score, all runs", OVER_DEATHS, median([r["score"] for r in died]), "points"),
        (f"Run length, first {FIRST_RUNS} runs", OVER_DEATHS, median([length(r) for r in died_first]), "s"),
        ("Run length, all runs", OVER_DEATHS, median([length(r) for r in died]), "s"),
        ("Deadliest layout", f"most deaths per 100 rings met, of those met {MIN_RINGS_FOR_RATE}+ times",
         layout[0] if layout else None, ""),
        ("Deadliest layout: deaths per 100 rings met", "deaths / rings met, all seeds",
         layout[1] if layout else None, "per 100 rings"),
        ("Coins earned per minute", OVER_SEEDS, median([coins_per_minute(r, price_of) for r in seeds]), "coins/min"),
        ("Minutes to the first purchase", "median over seeds that bought", median(bought), "min"),
        ("Seeds with no purchase", "count", len(purchases) - len(bought), "seeds"),
        (f"Interstitials in the first {ADVERT_WINDOWS[0]} minutes", OVER_SEEDS,
         median([value_at(r, ADVERT_WINDOWS[0], "interstitials") for r in seeds]), ""),
        ("Power-ups per run", "mean over runs", sum(powerups_per_run(sample).values()), "power-ups"),
        ("Smashes per run", OVER_RUNS, median([r["smashes"] for r in all_runs]), "rings"),
    ]
