#!/usr/bin/python3
"""The designer's balance report: the autoplay bot plays many new players' first sessions, one
game process per seed, as many at once as there are cores, and the records of their runs become
plots and a table.

  balance.py --binary build/release/app/skypaw --seeds 200 --minutes 60 [--compare TUNING] [--out DIR]

Prints the path of report.html as its last line.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import time

import farm
import players
import records
import report
import sessions

HERE = os.path.dirname(os.path.abspath(__file__))
SHIPPED_ASSETS = os.path.join(HERE, "..", "..", "assets")


def cores():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


class Progress:
    """Seeds done / total on one line of the standard error (a line per tenth when not a terminal)."""

    def __init__(self, total):
        self.total, self.done, self.start = total, 0, time.monotonic()
        self.tty = sys.stderr.isatty()
        self.shown = -1

    def step(self):
        self.done += 1
        tenth = self.done * 10 // self.total
        if self.tty or tenth != self.shown or self.done == self.total:
            self.shown = tenth
            end = "\n" if not self.tty or self.done == self.total else ""
            sys.stderr.write(f"\rbalance: {self.done}/{self.total} seeds done, {time.monotonic() - self.start:.0f} s{end}")
            sys.stderr.flush()


class PublisherHost:
    """The local publisher host on a free loopback port, with a keys file that points the game
    at it; ended by its process id."""

    def __init__(self, program, scratch):
        self.process = subprocess.Popen([program, "--port", "0"], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        port = self.process.stdout.readline().strip()
        if not port.isdigit():
            self.stop()
            raise records.RecordsError(f"the publisher host {program} did not start")
        with open(os.path.join(SHIPPED_ASSETS, "Keys.json"), encoding="utf-8") as f:
            keys = f.read().replace("127.0.0.1:8765", f"127.0.0.1:{port}")
        self.keys = os.path.join(scratch, "Keys.json")
        with open(self.keys, "w", encoding="utf-8") as f:
            f.write(keys)

    def stop(self):
        self.process.terminate()
        self.process.wait()


def jobs_of(seeds, minutes, tunings, skill_of, settings, keys=None):
    """[(label, seed, job)] of every seed of every tuning; the default player plays without a
    --player file, as the bot's own."""
    work = []
    for label, tuning in tunings:
        files = farm.tuning_files(tuning)
        for seed in seeds:
            skill = skill_of[seed]
            job = {"seed": seed, "minutes": minutes, "tuning": files, "keys": keys,
                   "player": settings[skill] if skill != players.DEFAULT else None}
            work.append((label, seed, job))
    return work


def shipped_assets():
    """{file name: text} of the shipped designer files and keys, for games built elsewhere."""
    out = {}
    for name in farm.DESIGNER_FILES + ("Keys.json",):
        with open(os.path.join(SHIPPED_ASSETS, name), encoding="utf-8") as f:
            out[name] = f.read()
    return out


def play_all(binary, seeds, minutes, tunings, out_dir, jobs, skill_of, settings, host_program=None,
             cluster=None, ship=False, tls=None, bridge=None):
    """Plays every seed of every tuning, offline or against a publisher host of its own, here or
    on a cluster; writes records/<label>/seed-N.jsonl and the players they were played as;
    returns {label: {seed: records}}."""
    for label, _ in tunings:
        folder = os.path.join(out_dir, "records", label)
        os.makedirs(folder, exist_ok=True)
        for seed in seeds:
            path = os.path.join(folder, f"seed-{seed}.jsonl")
            if os.path.exists(path):
                os.remove(path)
        write_manifest(folder, skill_of, settings)
    errors = []
    scratch = farm.scratch_folder()
    host = None
    try:
        host = PublisherHost(host_program, scratch) if host_program else None
        keys = None
        if host:
            with open(host.keys, encoding="utf-8") as f:
                keys = f.read()
        work = jobs_of(seeds, minutes, tunings, skill_of, settings, keys)
        for _, _, job in work:
            job["bridge"] = bridge
        errors = play_work(binary, work, jobs, cluster, ship, tls,
                           lambda label, seed: os.path.join(out_dir, "records", label, f"seed-{seed}.jsonl"))
    finally:
        if host:
            host.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    if errors:
        raise records.RecordsError("; ".join(errors[:5]) + (f" (and {len(errors) - 5} more)" if len(errors) > 5 else ""))
    return read_all(out_dir, [label for label, _ in tunings], seeds)


def play_days(binary, seeds, tunings, out_dir, jobs, skill_of, settings, model, cluster=None, ship=False,
              tls=None, bridge=None):
    """Plays every seed's first days (--sessions), here or on a cluster; writes
    records/<label>/sessions/seed-N.json and returns {label: {seed: player}}."""
    work = []
    for label, tuning in tunings:
        os.makedirs(os.path.join(out_dir, "records", label, "sessions"), exist_ok=True)
        files = farm.tuning_files(tuning)
        for seed in seeds:
            player = dict(settings[skill_of[seed]])
            player.update({k: model[k] for k in ("quit_after_frustration", "frustration_share")})
            work.append((label, seed, {"seed": seed, "tuning": files, "keys": None, "player": player,
                                       "sessions": model, "bridge": bridge}))
    errors = play_work(binary, work, jobs, cluster, ship, tls,
                       lambda label, seed: days_path(out_dir, label, seed))
    if errors:
        raise records.RecordsError("; ".join(errors[:5]))
    return read_days(out_dir, [label for label, _ in tunings], seeds)


def play_work(binary, work, jobs, cluster, ship, tls, path_of):
    """Plays the (label, seed, job) entries of work, here or on a cluster, writing each result to
    path_of(label, seed) and showing the progress; returns the errors."""
    progress, errors = Progress(len(work)), []

    def done(i, text, error):
        label, seed, _ = work[i]
        if error:
            errors.append(error)
        else:
            with open(path_of(label, seed), "w", encoding="utf-8") as f:
                f.write(text)
        progress.step()

    if cluster:
        farm.run_cluster(cluster, binary, [j for _, _, j in work], done, ship=ship,
                         assets=shipped_assets() if ship else None, tls=tls)
    else:
        farm.run_local(binary, [j for _, _, j in work], jobs, done)
    return errors


def days_path(out_dir, label, seed):
    return os.path.join(out_dir, "records", label, "sessions", f"seed-{seed}.json")


def read_days(out_dir, labels, seeds):
    """{label: {seed: player}} of the sessions files there, or None where there are none."""
    if not all(os.path.exists(days_path(out_dir, label, s)) for label in labels for s in seeds):
        return None
    return {label: {s: sessions.read_player(days_path(out_dir, label, s)) for s in seeds} for label in labels}


MANIFEST = "players.json"


def write_manifest(folder, skill_of, settings):
    """Which seed played which skill, and the skills' settings, beside the records."""
    used = sorted(set(skill_of.values()))
    with open(os.path.join(folder, MANIFEST), "w", encoding="utf-8") as f:
        json.dump({"seeds": {str(k): v for k, v in skill_of.items()},
                   "skills": {k: settings[k] for k in used}}, f, indent=1)


def read_manifest(out_dir, label, seeds):
    """({seed: skill}, {skill: settings}) of records made earlier; records without a manifest
    were all played by the default player."""
    path = os.path.join(out_dir, "records", label, MANIFEST)
    if not os.path.exists(path):
        return {s: players.DEFAULT for s in seeds}, {}
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        skill_of = {s: doc["seeds"][str(s)] for s in seeds}
        return skill_of, doc.get("skills", {})
    except (OSError, ValueError, KeyError, TypeError) as e:
        raise records.RecordsError(f"{path}: not the players of these records ({e})") from None


def read_all(out_dir, labels, seeds):
    samples = {}
    for label in labels:
        folder = os.path.join(out_dir, "records", label)
        samples[label] = {s: records.read_records(os.path.join(folder, f"seed-{s}.jsonl")) for s in seeds}
    return samples


def catalogue_of(tuning):
    """The catalogue a tuning plays: its folder's catalogue.json, else the shipped one."""
    path = os.path.join(SHIPPED_ASSETS, "catalogue.json")
    if tuning and os.path.isdir(tuning) and os.path.isfile(os.path.join(tuning, "catalogue.json")):
        path = os.path.join(tuning, "catalogue.json")
    return read_catalogue(path)


def pools_of(tuning):
    """(regularFrom, hardFrom) of the rings.json a tuning plays (its folder's, else the shipped
    one), 30 and 60 where it has none, as the game reads it."""
    path = os.path.join(SHIPPED_ASSETS, "rings.json")
    if tuning and os.path.isdir(tuning) and os.path.isfile(os.path.join(tuning, "rings.json")):
        path = os.path.join(tuning, "rings.json")
    try:
        with open(path, encoding="utf-8") as f:
            pools = json.load(f).get("pools", {})
        return (int(pools.get("regularFrom", 30)), int(pools.get("hardFrom", 60)))
    except (OSError, ValueError, TypeError, AttributeError) as e:
        raise records.RecordsError(f"{path}: cannot read the pools ({e})") from None


def read_catalogue(path):
    """The items of a catalogue.json (or of the one in a folder); RecordsError when unreadable."""
    if os.path.isdir(path):
        path = os.path.join(path, "catalogue.json")
    try:
        with open(path, encoding="utf-8") as f:
            items = json.load(f)["items"]
        for it in items:
            if not isinstance(it.get("name"), str) or it.get("unlock") == "coins" and not isinstance(it.get("cost"), int):
                raise ValueError(f"item {json.dumps(it)[:60]} has no name or no whole price")
        return items
    except (OSError, ValueError, KeyError, TypeError) as e:
        raise records.RecordsError(f"{path}: not a catalogue ({e})") from None


def pairs_of(tunings, mix):
    """[(shipped column, compared column)] of the same skill: what a compare sets side by side."""
    names = [n for n, _ in tunings]
    if len(mix) == 1:
        return [(names[0], n) for n in names[1:]]
    return [(f"{names[0]}, {skill}", f"{n}, {skill}") for n in names[1:] for skill, _ in mix]


def group(samples, tunings, skill_of, mix):
    """The report's columns: each tuning, or each tuning and skill where the mix has several
    (skills in the mix's order); {column: {seed: records}} and {column: tuning path}."""
    out, path_of = {}, {}
    for (name, path), label in zip(tunings, samples):
        sample = samples[label]
        if len(mix) == 1:
            out[name], path_of[name] = sample, path
            continue
        for skill, _ in mix:
            column = f"{name}, {skill}"
            out[column] = {s: r for s, r in sample.items() if skill_of[s] == skill}
            path_of[column] = path
    return out, path_of


def assumptions(a, mix, skill_of, settings, pools, days=False):
    """The report's first screen: what the figures rest on."""
    counts = {skill: sum(1 for s in skill_of.values() if s == skill) for skill, _ in mix}
    lines = [
        f"{a.seeds} new players (seeds 1 to {a.seeds}), each playing one session of {a.minutes:g} "
        f"minutes of game time from a fresh install"
        + ("; their first days are played again as sessions with returns (see the sessions section)."
           if days else "; no later sessions or returns are played (--sessions plays them)."),
        "Played " + ("against a local publisher host (region inside: adverts are shown; "
                     "requests take wall-clock time, so records vary a little run to run)."
                     if a.online else "offline: no advert is shown, so the advert figures stay at zero (--online shows them)."),
        "The bot finds a ring's gaps from its colliders, as a player sees them; its mistakes (an aim at a "
        "random slot) stand for misjudgement, its reaction delay for the time to see a new ring.",
        "Skills: " + "; ".join(
            f"{skill} ({counts[skill]} seeds): " + ", ".join(
                f"{k} {v}" for k, v in settings[skill].items() if k not in players.HABITS)
            for skill, _ in mix) + ".",
        "Habits: " + "; ".join(
            f"{skill}: " + ", ".join(f"{k} {v}" for k, v in settings[skill].items() if k in players.HABITS)
            for skill, _ in mix if any(k in players.HABITS for k in settings[skill])) + ".",
        "Layout pools: " + "; ".join(f"{name}: regular from score {r}, hard from {h}" for name, (r, h) in pools.items()) + ".",
        "Medians over seeds count every seed; an item's minutes count only the seeds that got there (k/N).",
    ]
    if days:
        m = players.read_sessions_model(a.players)
        lines.append(
            f"Sessions: lengths log-normal with a median of {m['median_minutes']} minutes of play (sigma "
            f"{m['sigma']}, at most {m['max_minutes']}); after a death below {m['frustration_share']:.0%} of "
            f"the high score the player quits with a chance of {m['quit_after_frustration']:.0%}; it comes back "
            f"at the game's reminders with a chance of " + ", ".join(f"{p:.0%}" for p in m["return_after_reminder"])
            + f" for the first, second and third; played over {m['days']} days, at most {m['max_sessions']} "
            "sessions; how a session went does not change whether the player comes back, beyond its frustrated quits.")
    return lines


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--binary", required=True, help="the skypaw program to play")
    p.add_argument("--seeds", type=int, default=50, help="new players to play (seeds 1..N)")
    p.add_argument("--minutes", type=float, default=60, help="minutes of play per player")
    p.add_argument("--compare", metavar="TUNING", help="a tuning.json, or a folder of designer files, to set beside the shipped tuning")
    p.add_argument("--skills", metavar="MIX", help="players of several skills, e.g. novice:40,casual:40,expert:20 (skills of --players); every figure is split by skill")
    p.add_argument("--players", default=players.PLAYERS, help="the players file: skills and habits (default: tools/balance/players.json)")
    p.add_argument("--out", default="build/balance", help="the report's folder")
    p.add_argument("--jobs", type=int, default=cores(), help="games at once (default: the cores)")
    p.add_argument("--cluster", metavar="ADDRESS", help="play the seeds on this Dask scheduler (tcp://host:port) instead of here")
    p.add_argument("--ship", action="store_true", help="with --cluster: send the game program and its assets to the workers instead of running --binary at the same path there")
    p.add_argument("--tls", nargs=3, metavar=("CA", "CERT", "KEY"), help="with --cluster: reach the scheduler by TLS, checking its certificate against CA and showing CERT and KEY")
    p.add_argument("--sessions", action="store_true", help="also play each player's first days as sessions with returns through the reminders (the model in --players)")
    p.add_argument("--from-records", action="store_true", help="make the report from the records already in --out")
    p.add_argument("--prices", metavar="CATALOGUE", help="a catalogue.json (or a folder with one) whose prices the items' table also reads the records at, without replaying")
    p.add_argument("--bridge", choices=("cpp", "jvm"), help="the games' device bridge (default: the game's own, the C++ plug-ins headless); jvm starts a virtual machine in every game")
    p.add_argument("--online", metavar="ADHOST", help="play against this local publisher host program, so adverts are shown (not repeatable run to run)")
    a = p.parse_args(argv)
    if a.seeds < 1 or a.minutes <= 0 or a.jobs < 1:
        p.error("--seeds, --minutes and --jobs must be positive")
    if a.compare and not os.path.exists(a.compare):
        p.error(f"--compare: no such file or folder: {a.compare}")
    if (a.ship or a.tls) and not a.cluster:
        p.error("--ship and --tls go with --cluster")

    tunings = [("shipped", None)] + ([(f"compare: {os.path.basename(os.path.normpath(a.compare))}", os.path.abspath(a.compare))] if a.compare else [])
    labels = [("shipped", None)] + ([("compare", t) for _, t in tunings[1:]])
    seeds = list(range(1, a.seeds + 1))
    started = time.monotonic()
    try:
        settings = players.read_players(a.players)
        mix = players.parse_mix(a.skills, settings) if a.skills else [(players.DEFAULT, 1)]
        prices = read_catalogue(a.prices) if a.prices else None
        if a.from_records:
            skill_of, played = read_manifest(a.out, labels[0][0], seeds)
            settings.update(played)
            mix = [(skill, 1) for skill in dict.fromkeys(skill_of[s] for s in seeds)]
            samples = read_all(a.out, [l for l, _ in labels], seeds)
            days = read_days(a.out, [l for l, _ in labels], seeds)
        else:
            skill_of = players.assign(seeds, mix)
            samples = play_all(os.path.abspath(a.binary), seeds, a.minutes, labels, a.out, a.jobs,
                               skill_of, settings, a.online, a.cluster, a.ship, a.tls, a.bridge)
            days = None
            if a.sessions:
                days = play_days(os.path.abspath(a.binary), seeds, labels, a.out, a.jobs, skill_of, settings,
                                 players.read_sessions_model(a.players), a.cluster, a.ship, a.tls, a.bridge)
        named, path_of = group(samples, tunings, skill_of, mix)
        named_days = None
        if days:
            grouped, _ = group(days, tunings, skill_of, mix)
            named_days = {k: list(v.values()) for k, v in grouped.items()}
        catalogues = {name: catalogue_of(t) for name, t in path_of.items()}
        pools = {name: pools_of(t) for name, t in tunings}
    except (records.RecordsError, players.PlayersError, sessions.SessionsError) as e:
        print(f"balance: {e}", file=sys.stderr)
        return 1
    wall = time.monotonic() - started
    where = f"on the Dask cluster at {a.cluster}" if a.cluster else f"{a.jobs} at once"
    setup = (f"Played by the autoplay bot, {where}; {wall:.0f} s of wall time. "
             f"Compared: " + ", ".join(n if t is None else f"{n} ({t})" for n, t in tunings) + ".")
    page = report.write_report(a.out, named, catalogues, setup, prices,
                               {name: pools_of(path) for name, path in path_of.items()},
                               assumptions(a, mix, skill_of, settings, pools, days is not None),
                               pairs_of(tunings, mix), named_days)
    print(os.path.abspath(page))
    return 0


if __name__ == "__main__":
    sys.exit(main())
