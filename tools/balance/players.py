"""The players the bot plays: skills and habits from players.json, and which seed plays which."""

import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
PLAYERS = os.path.join(HERE, "players.json")
DEFAULT = "default"
HABITS = ("respawn_rate", "earn_coins_rate", "shop_rate", "shop_at_coins", "consent_yes_rate")
SETTINGS = ("mistake_rate", "first_mistake_rate", "learning_runs", "reaction_frames", "respawn_rate",
            "earn_coins_rate", "shop_rate", "shop_at_coins", "consent_yes_rate", "quit_after_frustration",
            "frustration_share")


class PlayersError(Exception):
    """A players file or a --skills mix that cannot be used."""


def read_players(path=PLAYERS):
    """{skill: the settings the bot plays it with (its habits included)}."""
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        habits, skills = doc.get("habits", {}), doc["skills"]
        if not isinstance(habits, dict) or not isinstance(skills, dict):
            raise ValueError("habits and skills must be objects")
    except (OSError, ValueError, KeyError) as e:
        raise PlayersError(f"{path}: not a players file ({e})") from None
    out = {}
    for name, skill in skills.items():
        settings = dict(habits, **skill) if isinstance(skill, dict) else None
        unknown = sorted(set(settings or {"?": 0}) - set(SETTINGS))
        if settings is None or unknown:
            raise PlayersError(f"{path}: skill '{name}': unknown setting {unknown[0] if unknown else ''}")
        out[name] = settings
    return out


SESSION_MODEL = ("median_minutes", "sigma", "max_minutes", "quit_after_frustration", "frustration_share",
                 "return_after_reminder", "days", "max_sessions")


def read_sessions_model(path=PLAYERS):
    """The sessions model of a players file (see its comment)."""
    try:
        with open(path, encoding="utf-8") as f:
            model = json.load(f)["sessions"]
        missing = [k for k in SESSION_MODEL if k not in model]
        if missing:
            raise ValueError(f"no '{missing[0]}'")
        if not (model["median_minutes"] > 0 and model["max_minutes"] > 0 and model["sigma"] >= 0
                and model["days"] > 0 and model["max_sessions"] >= 1
                and all(0 <= p <= 1 for p in model["return_after_reminder"])
                and 0 <= model["quit_after_frustration"] <= 1 and 0 <= model["frustration_share"] <= 1):
            raise ValueError("a value out of range")
        return model
    except (OSError, ValueError, KeyError, TypeError) as e:
        raise PlayersError(f"{path}: no usable sessions model ({e})") from None


def parse_mix(text, known):
    """[(skill, weight)] of "novice:40,casual:40,expert:20" (a name alone weighs 1)."""
    mix = []
    for part in filter(None, (p.strip() for p in text.split(","))):
        name, _, weight = part.partition(":")
        if name not in known:
            raise PlayersError(f"--skills: no skill '{name}' (known: {', '.join(sorted(known))})")
        try:
            w = float(weight) if weight else 1.0
        except ValueError:
            raise PlayersError(f"--skills: '{part}' needs a number after the colon") from None
        if not w > 0 or any(name == n for n, _ in mix):
            raise PlayersError(f"--skills: '{part}': each skill once, with a weight above 0")
        mix.append((name, w))
    if not mix:
        raise PlayersError("--skills: no skill given")
    return mix


def assign(seeds, mix):
    """{seed: skill}: the seeds dealt out in the mix's proportions, interleaved, so that any
    first seeds of the list hold the mix as nearly as they can."""
    total = sum(w for _, w in mix)
    given = {name: 0 for name, _ in mix}
    out = {}
    for i, seed in enumerate(seeds, start=1):
        name = max(mix, key=lambda m: (m[1] / total * i - given[m[0]], m[1]))[0]
        given[name] += 1
        out[seed] = name
    return out
