"""Reads the run records the game writes with --runs: one JSON object per line, one file per seed.

A file that cannot be trusted stops the report with the file, the line and what is wrong, rather
than feeding a half report.
"""

import json
import math

# Every field a record carries, with the kinds of value it may hold.
NUMBER = (int, float)
FIELDS = {
    "seed": int,
    "run": int,
    "start_seconds": NUMBER,
    "end_seconds": NUMBER,
    "died": bool,
    "continued": bool,
    "score": int,
    "layout": str,
    "band": int,
    "coins_earned": int,
    "powerups": dict,
    "smashes": int,
    "respawn_offered": bool,
    "respawn_taken": bool,
    "interstitials": int,
    "rewarded": int,
    "unlocks": int,
    "unlocked": list,
    "bought": list,
    "rings": dict,
    "band_rings": list,
    "coins": int,
}
POWERUP_KINDS = ("double_coins", "shield", "coin_platforms")
# Fields of later games' records, checked where present: records of an earlier game lack them.
INCOME_SOURCES = ("score", "respawn_score", "pickups", "double_coins", "video")
OPTIONAL_FIELDS = {"income": dict, "spent": int}


class RecordsError(Exception):
    """A records file that is missing, cut short or not what the game writes."""


def _kind_ok(value, kinds):
    # JSON true is an int to Python; a count must not be a bool, nor a bool a count.
    if isinstance(value, bool) != (kinds is bool):
        return False
    if isinstance(value, float) and not math.isfinite(value):
        return False
    return isinstance(value, kinds)


def _check(record, where):
    if not isinstance(record, dict):
        raise RecordsError(f"{where}: not a JSON object")
    for name, kinds in FIELDS.items():
        if name not in record:
            raise RecordsError(f"{where}: no '{name}' field")
        if not _kind_ok(record[name], kinds):
            raise RecordsError(f"{where}: '{name}' is {json.dumps(record[name])}")
    for name, kinds in OPTIONAL_FIELDS.items():
        if name in record and not _kind_ok(record[name], kinds):
            raise RecordsError(f"{where}: '{name}' is {json.dumps(record[name])}")
    if "income" in record:
        for source in INCOME_SOURCES:
            n = record["income"].get(source)
            if not _kind_ok(n, int) or n < 0:
                raise RecordsError(f"{where}: no coin count from '{source}' in 'income'")
    if ("income" in record) != ("spent" in record):
        raise RecordsError(f"{where}: 'income' and 'spent' come together")
    for kind in POWERUP_KINDS:
        if not _kind_ok(record["powerups"].get(kind), int):
            raise RecordsError(f"{where}: no power-up count '{kind}'")
    for layout, met in record["rings"].items():
        if not _kind_ok(met, int) or met < 0:
            raise RecordsError(f"{where}: rings met on '{layout}' is {json.dumps(met)}")
    if not all(_kind_ok(n, int) and n >= 0 for n in record["band_rings"]):
        raise RecordsError(f"{where}: 'band_rings' holds something other than counts")
    for name in ("unlocked", "bought"):
        if not all(isinstance(n, str) for n in record[name]):
            raise RecordsError(f"{where}: '{name}' holds something other than names")
    if record["end_seconds"] < record["start_seconds"]:
        raise RecordsError(f"{where}: the run ends before it starts")


def read_records(path):
    """The records of one seed's file, in order; RecordsError when the file cannot be used."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise RecordsError(f"{path}: cannot read ({e.strerror})") from None
    if not data:
        raise RecordsError(f"{path}: no runs (the game wrote nothing)")
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        raise RecordsError(f"{path}: not UTF-8 text") from None
    lines = text.split("\n")
    if lines[-1] != "":
        raise RecordsError(
            f"{path}:{len(lines)}: the last line is cut short (the game did not finish writing it)"
        )
    records = []
    for number, line in enumerate(lines[:-1], start=1):
        where = f"{path}:{number}"
        try:
            record = json.loads(line)
        except json.JSONDecodeError as e:
            raise RecordsError(f"{where}: not JSON ({e.msg})") from None
        _check(record, where)
        if records and record["seed"] != records[0]["seed"]:
            raise RecordsError(f"{where}: seed {record['seed']} in a file of seed {records[0]['seed']}")
        if record["run"] != number:
            raise RecordsError(f"{where}: run {record['run']} where run {number} was due")
        records.append(record)
    return records
