"""The balance report played on a Dask cluster equals the one played on this machine: a scheduler
and two workers on loopback (ports of their own, no dashboard), a small report through them,
once running the game at its build path and once shipping it; and the bot's default player, named
in a --player file, plays what the bot plays without one.

  cluster_check.py SKYPAW_BINARY
"""

import contextlib
import filecmp
import io
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "balance"))

import balance  # noqa: E402
import farm  # noqa: E402
import players  # noqa: E402

BINARY = None
DASK = ["/usr/bin/python3", "-m"]


class Cluster:
    """A scheduler and two workers on 127.0.0.1, ended by their process ids."""

    def __init__(self, folder):
        self.file = os.path.join(folder, "scheduler.json")
        common = ["--no-dashboard"]
        self.processes = [subprocess.Popen(
            DASK + ["distributed.cli.dask_scheduler", "--host", "127.0.0.1", "--port", "0",
                    "--scheduler-file", self.file] + common,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
        self.address = self._address()
        for name in ("one", "two"):
            self.processes.append(subprocess.Popen(
                DASK + ["distributed.cli.dask_worker", self.address, "--host", "127.0.0.1",
                        "--nthreads", "2", "--nworkers", "1", "--name", name,
                        "--local-directory", os.path.join(folder, name)] + common,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        self._wait_for_workers(2)

    def _address(self):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if self.processes[0].poll() is not None:
                raise RuntimeError("the scheduler did not start")
            try:
                with open(self.file, encoding="utf-8") as f:
                    return json.load(f)["address"]
            except (OSError, ValueError, KeyError):
                time.sleep(0.2)
        raise RuntimeError("the scheduler wrote no address")

    def _wait_for_workers(self, n):
        from distributed import Client

        with Client(self.address, timeout="30s") as client:
            client.wait_for_workers(n, timeout=60)

    def stop(self):
        for p in reversed(self.processes):
            p.terminate()
        for p in self.processes:
            try:
                p.wait(timeout=20)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


def report(out, *extra):
    args = ["--binary", BINARY, "--seeds", "3", "--minutes", "1.5", "--out", out,
            "--skills", "novice:1,expert:1", *extra]
    with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()) as err:
        status = balance.main(args)
    if status != 0:
        raise AssertionError(err.getvalue())


def same_tree(a, b, files):
    for name in files:
        if not filecmp.cmp(os.path.join(a, name), os.path.join(b, name), shallow=False):
            return name
    return None


class ClusterTest(unittest.TestCase):
    def test_a_report_through_a_cluster_equals_the_local_one(self):
        with tempfile.TemporaryDirectory() as folder:
            local = os.path.join(folder, "local")
            report(local)
            cluster = Cluster(folder)
            try:
                for mode, extra in (("shared", []), ("shipped", ["--ship"])):
                    with self.subTest(mode):
                        out = os.path.join(folder, mode)
                        report(out, "--cluster", cluster.address, *extra)
                        files = [os.path.join("records", "shipped", f"seed-{s}.jsonl") for s in (1, 2, 3)]
                        files += [os.path.join("records", "shipped", "players.json"), "runs.csv"]
                        self.assertIsNone(same_tree(local, out, files))
            finally:
                cluster.stop()

    def test_the_default_player_named_in_a_file_plays_as_the_bot_without_one(self):
        settings = players.read_players()["default"]
        job = {"seed": 2, "minutes": 1.5, "tuning": None, "keys": None}
        without, error = farm.play_seed(BINARY, dict(job, player=None))
        self.assertIsNone(error)
        named, error = farm.play_seed(BINARY, dict(job, player=settings))
        self.assertIsNone(error)
        self.assertEqual(named, without)
        novice, _ = farm.play_seed(BINARY, dict(job, player=players.read_players()["novice"]))
        self.assertNotEqual(novice, without)


class SessionsTest(unittest.TestCase):
    def test_a_players_first_days_come_back_at_the_reminders_and_play_again_the_same(self):
        model = players.read_sessions_model()
        model = dict(model, return_after_reminder=[1, 0, 0], max_sessions=3, median_minutes=1, sigma=0,
                     quit_after_frustration=0)
        job = {"seed": 4, "tuning": None, "keys": None, "player": None, "sessions": model}
        text, error = farm.play_job(BINARY, job)
        self.assertIsNone(error)
        again, _ = farm.play_job(BINARY, job)
        strip = lambda t: [[dict(s, summary={k: v for k, v in s["summary"].items() if k not in ("wall_seconds", "fps")})
                            for s in json.loads(t)["sessions"]]]
        self.assertEqual(strip(again), strip(text))
        days = json.loads(text)
        starts = [s["start_hours"] for s in days["sessions"]]
        # Each comes back at the first reminder, 24 hours after the last quit.
        self.assertEqual(len(starts), 3)
        for before, after, s in zip(starts, starts[1:], days["sessions"]):
            self.assertAlmostEqual(after - before, 24 + s["minutes"] / 60, places=1)
        self.assertTrue(all(s["records"] and s["quit"] == "length" for s in days["sessions"]))
        self.assertGreater(days["prefs"]["TimesPlayed"], len(days["sessions"][0]["records"]))


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
