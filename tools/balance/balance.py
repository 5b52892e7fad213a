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
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

import records
import report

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


def scratch_folder():
    """The folder for the players' throwaway data folders: in memory (/dev/shm) where the machine
    has one, else the usual temporary folder. Each game saves its progress durably (fsync) at
    every death, and on a busy disk those waits were a tenth of a seed's wall time; the folders
    are removed after each seed, so nothing is kept there."""
    shm = "/dev/shm"
    if os.path.isdir(shm) and os.access(shm, os.W_OK | os.X_OK):
        try:
            return tempfile.mkdtemp(prefix="skypaw-balance-", dir=shm)
        except OSError:
            pass
    return tempfile.mkdtemp(prefix="skypaw-balance-")


def play_seed(binary, seed, minutes, tuning, runs_path, scratch, keys=None):
    """One new player's session; returns an error text, or None when it played to its end."""
    data = tempfile.mkdtemp(prefix=f"seed-{seed}-", dir=scratch)
    if os.path.exists(runs_path):
        os.remove(runs_path)
    cmd = [binary, "--headless", "--autoplay", "--seed", str(seed),
           "--seconds", str(minutes * 60), "--data-dir", data, "--runs", runs_path]
    cmd += ["--keys", keys] if keys else ["--offline"]
    if tuning:
        cmd += ["--tuning", tuning]
    try:
        done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    finally:
        shutil.rmtree(data, ignore_errors=True)
    if done.returncode != 0:
        why = done.stderr.strip().splitlines()[-1:] or [f"exit code {done.returncode}"]
        return f"seed {seed}: the game failed: {why[0]}"
    try:
        summary = json.loads(done.stdout.strip().splitlines()[-1])
    except (IndexError, json.JSONDecodeError):
        return f"seed {seed}: the game printed no summary"
    if summary.get("game_seconds", 0) < minutes * 60 - 0.5:
        return f"seed {seed}: the game stopped after {summary.get('game_seconds')} s of play"
    return None


def play_all(binary, seeds, minutes, tunings, out_dir, jobs, host_program=None):
    """Plays every seed of every tuning, offline or against a publisher host of its own;
    returns {label: {seed: records}}."""
    work = []
    for label, tuning in tunings:
        folder = os.path.join(out_dir, "records", label)
        os.makedirs(folder, exist_ok=True)
        for seed in seeds:
            work.append((label, tuning, seed, os.path.join(folder, f"seed-{seed}.jsonl")))
    progress = Progress(len(work))
    errors = []
    scratch = scratch_folder()
    host = None
    try:
        host = PublisherHost(host_program, scratch) if host_program else None
        keys = host.keys if host else None
        with ThreadPoolExecutor(max_workers=jobs) as pool:
            futures = [pool.submit(play_seed, binary, seed, minutes, tuning, path, scratch, keys)
                       for _, tuning, seed, path in work]
            for f in futures:
                error = f.result()
                if error:
                    errors.append(error)
                progress.step()
    finally:
        if host:
            host.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    if errors:
        raise records.RecordsError("; ".join(errors[:5]) + (f" (and {len(errors) - 5} more)" if len(errors) > 5 else ""))
    return read_all(out_dir, [label for label, _ in tunings], seeds)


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


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--binary", required=True, help="the skypaw program to play")
    p.add_argument("--seeds", type=int, default=50, help="new players to play (seeds 1..N)")
    p.add_argument("--minutes", type=float, default=60, help="minutes of play per player")
    p.add_argument("--compare", metavar="TUNING", help="a tuning.json, or a folder of designer files, to set beside the shipped tuning")
    p.add_argument("--out", default="build/balance", help="the report's folder")
    p.add_argument("--jobs", type=int, default=cores(), help="games at once (default: the cores)")
    p.add_argument("--from-records", action="store_true", help="make the report from the records already in --out")
    p.add_argument("--prices", metavar="CATALOGUE", help="a catalogue.json (or a folder with one) whose prices the items' table also reads the records at, without replaying")
    p.add_argument("--online", metavar="ADHOST", help="play against this local publisher host program, so adverts are shown (not repeatable run to run)")
    a = p.parse_args(argv)
    if a.seeds < 1 or a.minutes <= 0 or a.jobs < 1:
        p.error("--seeds, --minutes and --jobs must be positive")
    if a.compare and not os.path.exists(a.compare):
        p.error(f"--compare: no such file or folder: {a.compare}")

    tunings = [("shipped", None)] + ([(f"compare: {os.path.basename(os.path.normpath(a.compare))}", os.path.abspath(a.compare))] if a.compare else [])
    labels = [("shipped", None)] + ([("compare", t) for _, t in tunings[1:]])
    seeds = list(range(1, a.seeds + 1))
    started = time.monotonic()
    try:
        prices = read_catalogue(a.prices) if a.prices else None
        catalogues = {name: catalogue_of(t) for name, t in tunings}
        pools = {name: pools_of(t) for name, t in tunings}
        if a.from_records:
            samples = read_all(a.out, [l for l, _ in labels], seeds)
        else:
            samples = play_all(os.path.abspath(a.binary), seeds, a.minutes, labels, a.out, a.jobs, a.online)
    except records.RecordsError as e:
        print(f"balance: {e}", file=sys.stderr)
        return 1
    wall = time.monotonic() - started
    named = {name: samples[label] for (name, _), (label, _) in zip(tunings, labels)}
    setup = (f"{a.seeds} new players (seeds 1 to {a.seeds}), {a.minutes:g} minutes of play each, "
             f"played {'against the local publisher host' if a.online else 'offline'} by the autoplay bot, "
             f"{a.jobs} at once; {wall:.0f} s of wall time. "
             f"Compared: " + ", ".join(n if t is None else f"{n} ({t})" for n, t in tunings) + ". "
             + ("" if a.online else "Offline, no advert is shown: the advert figures need --online."))
    page = report.write_report(a.out, named, catalogues, setup, prices, pools)
    print(os.path.abspath(page))
    return 0


if __name__ == "__main__":
    sys.exit(main())
