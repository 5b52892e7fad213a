"""Differences between two tunings played on the same seeds, with their confidence.

A compare replays the same new players, so its figures pair seed by seed. Each headline figure is
rebuilt here from per-seed pieces, so that a paired bootstrap can draw the seeds again (the same
draw for both tunings) thousands of times quickly: a seed drawn k times counts k times.
"""

import numpy as np

import figures

RESAMPLES = 2000
CONFIDENCE = 0.95
CHUNK = 64
SEED = 20270105  # the bootstrap's own random seed: the same records give the same intervals


class Figure:
    """One headline figure as a function of seed weights (how many times each seed is drawn).
    kind: "seeds" (a median of one value per seed), "pooled" (a median of values pooled over the
    seeds), "mean" (sum over sum), "ratio" (sum over sum, per 100), "count" (seeds that pass)."""

    def __init__(self, kind, per_seed):
        self.kind = kind
        if kind in ("seeds", "count"):
            self.values = np.array([np.nan if v is None else float(v) for v in per_seed])
        elif kind == "pooled":
            lengths = [len(v) for v in per_seed]
            flat = np.array([float(x) for v in per_seed for x in v])
            owner = np.repeat(np.arange(len(per_seed)), lengths)
            order = np.argsort(flat, kind="stable")
            self.sorted, self.owner = flat[order], owner[order]
        else:  # "mean", "ratio": (numerator, denominator) per seed
            self.num = np.array([float(n) for n, _ in per_seed])
            self.den = np.array([float(d) for _, d in per_seed])

    def at(self, weights):
        """The figure for each row of weights (resamples x seeds); NaN where undefined."""
        w = np.atleast_2d(weights).astype(float)
        if self.kind in ("seeds", "pooled") and w.shape[0] > CHUNK:
            # A weight for every pooled value of every resample at once would not fit.
            return np.concatenate([self.at(w[i:i + CHUNK]) for i in range(0, w.shape[0], CHUNK)])
        if self.kind == "count":
            return w @ np.nan_to_num(self.values)
        if self.kind in ("mean", "ratio"):
            num, den = w @ self.num, w @ self.den
            with np.errstate(invalid="ignore", divide="ignore"):
                out = np.where(den > 0, num / den, np.nan)
            return out * (100 if self.kind == "ratio" else 1)
        if self.kind == "seeds":
            present = ~np.isnan(self.values)
            order = np.argsort(self.values[present], kind="stable")
            return _weighted_median(self.values[present][order], w[:, present][:, order])
        if self.sorted.size == 0:
            return np.full(w.shape[0], np.nan)
        return _weighted_median(self.sorted, w[:, self.owner])


def _weighted_median(sorted_values, weights):
    """The median of sorted values repeated by integer weights, per row of weights: the middle
    value, or the mean of the two middle ones, as statistics.median gives."""
    if sorted_values.size == 0:
        return np.full(weights.shape[0], np.nan)
    cum = np.cumsum(weights, axis=1)
    total = cum[:, -1]
    out = np.full(weights.shape[0], np.nan)
    ok = total > 0
    lo_rank = np.floor((total - 1) / 2)  # 0-based ranks of the two middle values
    hi_rank = np.floor(total / 2)
    lo = np.array([np.searchsorted(c, r, side="right") for c, r in zip(cum, lo_rank)])
    hi = np.array([np.searchsorted(c, r, side="right") for c, r in zip(cum, hi_rank)])
    n = sorted_values.size
    lo, hi = np.minimum(lo, n - 1), np.minimum(hi, n - 1)
    out[ok] = (sorted_values[lo[ok]] + sorted_values[hi[ok]]) / 2
    return out


def pieces(sample, catalogue):
    """{headline row label: Figure} of the rows a difference means something for, in the order
    of figures.headline (the seeds' count and the deadliest layout's name have none)."""
    price_of = figures.prices(catalogue)
    seeds = [sample[s] for s in sorted(sample)]
    first = figures.FIRST_RUNS

    def deaths(runs, n=None):
        return [r for r in (runs if n is None else runs[:n]) if r["died"]]

    def layout_rate(runs):
        # Deaths on, and rings met of, the layout the whole sample finds deadliest.
        return (sum(1 for r in deaths(runs) if r["layout"] == worst),
                sum(r["rings"].get(worst, 0) for r in runs))

    table = figures.deadliest(figures.deaths_by_layout(sample))
    worst = table[0] if table else None
    out = {
        "Minutes of play per seed": Figure("seeds", [figures.played_minutes(r) if r else None for r in seeds]),
        "Runs per seed": Figure("seeds", [len(r) if r else None for r in seeds]),
        "First-run score": Figure("seeds", [r[0]["score"] if r else None for r in seeds]),
        f"Score, first {first} runs": Figure("pooled", [[d["score"] for d in deaths(r, first)] for r in seeds]),
        "Score, all runs": Figure("pooled", [[d["score"] for d in deaths(r)] for r in seeds]),
        f"Run length, first {first} runs": Figure("pooled", [[figures.length(d) for d in deaths(r, first)] for r in seeds]),
        "Run length, all runs": Figure("pooled", [[figures.length(d) for d in deaths(r)] for r in seeds]),
        "Coins earned per minute": Figure("seeds", [figures.coins_per_minute(r, price_of) if r else None for r in seeds]),
        "Minutes to the first purchase": Figure("seeds", [figures.purchase_minute(r) for r in seeds]),
        "Seeds with no purchase": Figure("count", [figures.purchase_minute(r) is None for r in seeds]),
        f"Interstitials in the first {figures.ADVERT_WINDOWS[0]} minutes": Figure(
            "seeds", [figures.value_at(r, figures.ADVERT_WINDOWS[0], "interstitials") if r else None for r in seeds]),
        "Power-ups per run": Figure("mean", [(sum(sum(x["powerups"].values()) for x in r), len(r)) for r in seeds]),
        "Smashes per run": Figure("pooled", [[x["smashes"] for x in r] for r in seeds]),
    }
    if worst is not None:
        out["Deadliest layout: deaths per 100 rings met"] = Figure("ratio", [layout_rate(r) for r in seeds])
    return out


class Difference:
    """b − a of one figure: the difference, its bootstrap interval, whether the interval leaves
    zero out, and, for a figure with one value per seed, the seeds where b is lower and higher."""

    def __init__(self, delta, low, high, lower=None, higher=None, seeds=None):
        self.delta, self.low, self.high = delta, low, high
        self.lower, self.higher, self.seeds = lower, higher, seeds

    @property
    def real(self):
        return self.low is not None and (self.low > 0 or self.high < 0)


def compare(sample_a, catalogue_a, sample_b, catalogue_b, resamples=RESAMPLES):
    """{row label: Difference} of sample b against a, played on the same seeds."""
    if sorted(sample_a) != sorted(sample_b):
        raise ValueError("a paired comparison needs the same seeds on both sides")
    n = len(sample_a)
    rng = np.random.default_rng(SEED)
    draws = rng.integers(0, n, size=(resamples, n))
    weights = np.zeros((resamples, n))
    np.add.at(weights, (np.repeat(np.arange(resamples), n), draws.ravel()), 1)
    ones = np.ones((1, n))
    a, b = pieces(sample_a, catalogue_a), pieces(sample_b, catalogue_b)
    out = {}
    tail = (1 - CONFIDENCE) / 2
    for label in a:
        if label not in b:
            continue
        fa, fb = a[label], b[label]
        delta = float((fb.at(ones) - fa.at(ones))[0])
        boot = fb.at(weights) - fa.at(weights)
        boot = boot[~np.isnan(boot)]
        low = high = None
        if boot.size and not np.isnan(delta):
            low, high = (float(x) for x in np.quantile(boot, [tail, 1 - tail]))
        lower = higher = None
        if fa.kind == "seeds":
            both = ~np.isnan(fa.values) & ~np.isnan(fb.values)
            lower = int(np.sum(fb.values[both] < fa.values[both]))
            higher = int(np.sum(fb.values[both] > fa.values[both]))
            seeds = int(np.sum(both))
        else:
            seeds = None
        out[label] = Difference(None if np.isnan(delta) else delta, low, high, lower, higher, seeds)
    return out


def per_seed(sample_a, catalogue_a, sample_b, catalogue_b, label):
    """[(seed, b − a)] of a figure with one value per seed, for a difference plot."""
    fa, fb = pieces(sample_a, catalogue_a)[label], pieces(sample_b, catalogue_b)[label]
    seeds = sorted(sample_a)
    return [(s, float(y - x)) for s, x, y in zip(seeds, fa.values, fb.values) if not (np.isnan(x) or np.isnan(y))]
