"""Figures of players' first days (--sessions): returns, the first-start funnel and the adverts a
session meets. A player is the document farm.play_sessions writes: its sessions in order, each
with its start (hours from the first start), minutes played, how it ended, the game's summary
and its run records, and the progress saved at the end.
"""

import json

import figures

# Interstitials and rewarded videos are shown between runs (at a restart, on the death screen, in
# the menu): each is timed at the start of the run that follows it.
NEAR_REWARDED_SECONDS = 30
FUNNEL = ("consent answered where asked", "first run", "shop tutorial done", "first purchase")


class SessionsError(Exception):
    """A sessions file that is not what the report wrote."""


def read_player(path):
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        for s in doc["sessions"]:
            for key in ("start_hours", "minutes", "quit", "summary", "records"):
                s[key]  # noqa: B018 - every session has them
        doc["prefs"]  # noqa: B018
        return doc
    except (OSError, ValueError, KeyError, TypeError) as e:
        raise SessionsError(f"{path}: not a sessions file ({e})") from None


def played_on(player, day):
    return any(24 * day <= s["start_hours"] < 24 * (day + 1) for s in player["sessions"])


def return_share(players, day):
    """The share of players who start a session on the given day (day 0 is the first start's)."""
    return sum(1 for p in players if played_on(p, day)) / len(players) if players else None


def consent_of(player):
    return player["sessions"][0]["summary"].get("consent", "none") if player["sessions"] else "none"


def region_of(player):
    return player["sessions"][0]["summary"].get("region", "unknown") if player["sessions"] else "unknown"


def funnel(players):
    """[(step, players who got this far)]: each step counts those who also passed the ones before."""
    passed = list(players)
    out = []
    tests = (
        # The form is asked only where the region check answers "inside".
        lambda p: consent_of(p) != "none" or region_of(p) != "inside",
        lambda p: bool(p["sessions"]) and bool(p["sessions"][0]["records"]),
        lambda p: p["prefs"].get("ShopTutorial", 1) == 0,
        lambda p: any(s["records"] and s["records"][-1]["bought"] for s in p["sessions"]),
    )
    for step, test in zip(FUNNEL, tests):
        passed = [p for p in passed if test(p)]
        out.append((step, len(passed)))
    return out


def event_times(records, key):
    """The game seconds of each interstitial or rewarded video of one session (see above)."""
    times, seen = [], 0
    for r in records:
        for _ in range(max(0, r[key] - seen)):
            times.append(r["start_seconds"])
        seen = max(seen, r[key])
    return times


def advert_spacing(players):
    """(the seconds between one interstitial and the next in a session, all of them; the
    interstitials with a rewarded video within NEAR_REWARDED_SECONDS; all interstitials)."""
    gaps, near, total = [], 0, 0
    for p in players:
        for s in p["sessions"]:
            inter = event_times(s["records"], "interstitials")
            rewarded = event_times(s["records"], "rewarded")
            gaps += [b - a for a, b in zip(inter, inter[1:])]
            total += len(inter)
            near += sum(1 for t in inter if any(abs(t - v) <= NEAR_REWARDED_SECONDS for v in rewarded))
    return gaps, near, total


def summary_rows(players):
    """[(figure, statistic, value, unit)] of a group of players' first days."""
    sessions = [s for p in players for s in p["sessions"]]
    gaps, near, total = advert_spacing(players)
    rows = [
        ("Players", "count", len(players), ""),
        ("Came back on day 1", "share of players", _pct(return_share(players, 1)), "%"),
        ("Came back on day 7", "share of players", _pct(return_share(players, 7)), "%"),
        ("Sessions per player", "median over players", figures.median([len(p["sessions"]) for p in players]), ""),
        ("Session length", "median over sessions", figures.median([s["minutes"] for s in sessions]), "min"),
        ("Sessions ended by a frustrated quit", "share of sessions",
         _pct(sum(1 for s in sessions if s["quit"] == "frustration") / len(sessions) if sessions else None), "%"),
        ("Interstitials per session", "mean over sessions",
         figures.mean([s["summary"].get("interstitials", 0) for s in sessions]), ""),
        ("Rewarded videos per session", "mean over sessions",
         figures.mean([s["summary"].get("rewarded", 0) for s in sessions]), ""),
        ("Between one interstitial and the next", "median over pairs in a session", figures.median(gaps), "s"),
        (f"Interstitials within {NEAR_REWARDED_SECONDS} s of a rewarded video", "share of interstitials",
         _pct(near / total if total else None), "%"),
    ]
    for step, n in funnel(players):
        rows.append((f"Funnel: {step}", "players who got this far", n, f"of {len(players)}"))
    return rows


def by_consent(players):
    """{answer: players} of the first session's consent answer (yes, no, none)."""
    out = {}
    for p in players:
        out.setdefault(consent_of(p), []).append(p)
    return dict(sorted(out.items()))


def _pct(share):
    return None if share is None else share * 100
