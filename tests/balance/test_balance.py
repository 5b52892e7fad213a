"""The balance report's reading of run records and its headline figures, on a small hand-made set
of records whose figures are known. Needs no plotting library."""

import contextlib
import html.parser
import io
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "balance"))

import balance  # noqa: E402
import figures  # noqa: E402
import records  # noqa: E402
import report  # noqa: E402


def run(seed, n, start, end, died=True, score=0, layout="Easy1", band=0, coins_earned=0, rings=None,
        band_rings=None, interstitials=0, rewarded=0, offered=False, unlocked=(), bought=(), coins=0,
        powerups=(0, 0, 0), smashes=0):
    return {
        "seed": seed, "run": n, "start_seconds": start, "end_seconds": end, "died": died,
        "continued": False, "score": score, "layout": layout if died else "", "band": band if died else -1,
        "coins_earned": coins_earned,
        "powerups": dict(zip(records.POWERUP_KINDS, powerups)), "smashes": smashes,
        "respawn_offered": offered, "respawn_taken": False, "interstitials": interstitials,
        "rewarded": rewarded, "unlocks": len(unlocked), "unlocked": list(unlocked),
        "bought": list(bought), "rings": rings or {}, "band_rings": band_rings or [0, 0, 0, 0],
        "coins": coins,
    }


# Two new players. Seed 1: first run scores 10, buys at the start of its third run (minute 9),
# sees 2 interstitials by minute 10. Seed 2: first run scores 30, never buys, 4 interstitials by
# minute 10 (a fifth later). Hard0 kills 2 of the 20 rings met on it, Easy1 1 of 40.
SAMPLE = {
    1: [
        run(1, 1, 5, 125, score=10, layout="Easy1", coins_earned=14, rings={"Easy1": 20}, coins=14,
            powerups=(1, 0, 0), smashes=2),
        run(1, 2, 130, 530, score=20, layout="Hard0", band=1, coins_earned=26, rings={"Hard0": 10},
            interstitials=2, coins=40, smashes=4),
        run(1, 3, 540, 3600, died=False, score=50, coins_earned=60, interstitials=3, bought=("Snowy",),
            coins=0, powerups=(0, 1, 1), smashes=6),
    ],
    2: [
        run(2, 1, 5, 305, score=30, layout="Hard0", band=2, coins_earned=35, rings={"Hard0": 10, "Easy1": 20},
            coins=35, offered=True),
        run(2, 2, 310, 590, score=40, layout="Hard0", band=2, coins_earned=44, interstitials=4, coins=79),
        run(2, 3, 600, 3600, died=False, score=5, coins_earned=5, interstitials=5, coins=84,
            unlocked=("Cocoa",)),
    ],
}


def write(folder, seed, lines):
    path = os.path.join(folder, f"seed-{seed}.jsonl")
    with open(path, "w", encoding="utf-8") as f:
        f.write(lines)
    return path


class TableParser(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.cell = [], None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self.cell = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


class HeadlineTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.sample = {}
        for seed, runs in SAMPLE.items():
            path = write(self.dir.name, seed, "".join(json.dumps(r) + "\n" for r in runs))
            self.sample[seed] = records.read_records(path)

    def tearDown(self):
        self.dir.cleanup()

    def test_the_table_holds_the_figures_of_the_records(self):
        page = os.path.join(self.dir.name, "report.html")
        report.write_html(page, {"shipped": self.sample, "compare": self.sample}, "set-up", [])
        parser = TableParser()
        with open(page, encoding="utf-8") as f:
            parser.feed(f.read())
        table = {row[0]: row[1:] for row in parser.rows}
        expected = {
            "Seeds (new players)": "2",
            "Runs per seed, median": "3 runs",
            "Median first-run score": "20 points",  # 10 and 30
            "Median score, all runs": "25 points",  # deaths: 10, 20, 30, 40
            "Median run length, all runs": "290 s",  # 120, 400, 300, 280
            "Deadliest layout": "Hard0",  # 3 deaths in 20 rings; Easy1 1 in 40
            "Deadliest layout: deaths per 100 rings met": "15",
            "Minutes to the first purchase, median": "9 min",  # only seed 1 bought
            "Seeds with no purchase": "1 seeds",
            "Interstitials in the first 10 minutes, median": "3",  # 2 and 4
            "Coins earned per minute, median": "1.5 coins/min",  # 100 and 84 coins in 60 min
            "Power-ups per run": "0.5",  # 3 in 6 runs
        }
        for label, value in expected.items():
            with self.subTest(label):
                self.assertEqual(table[label], [value, value])

    def test_items_and_advert_pressure(self):
        snowy = {"name": "Snowy", "unlock": "coins", "cost": 40}
        cocoa = {"name": "Cocoa", "unlock": "score", "threshold": 20}
        # Seed 1 has 40 coins at minute 530/60; seed 2 35 at its first run's end, 79 at 590 s.
        self.assertEqual(figures.item_minutes(self.sample, snowy), [530 / 60, 590 / 60])
        self.assertEqual(figures.item_minutes(self.sample, cocoa), [None, 60.0])
        ten = figures.advert_pressure(self.sample, 10)
        self.assertAlmostEqual(ten["interstitials"], 0.3)  # 2/10 and 4/10
        self.assertAlmostEqual(ten["offers"], 0.05)  # seed 2 was offered one respawn
        layouts = figures.deaths_by_layout(self.sample)
        self.assertEqual(layouts, {"Easy1": (1, 40), "Hard0": (3, 20)})

    def test_the_csv_has_a_row_per_run(self):
        path = os.path.join(self.dir.name, "runs.csv")
        report.write_csv(path, {"shipped": self.sample})
        with open(path, encoding="utf-8") as f:
            rows = f.read().splitlines()
        self.assertEqual(rows[0].split(",")[:3], ["tuning", "seed", "run"])
        self.assertEqual(len(rows), 1 + 6)
        self.assertIn("shipped,1,3,540,3600,False,False,50,,-1,60,0,1,1,6", rows[3])


class BrokenRecordsTest(unittest.TestCase):
    def test_a_broken_or_partial_file_is_refused_with_its_place_and_reason(self):
        good = json.dumps(SAMPLE[1][0])
        second = json.dumps(SAMPLE[1][1])
        cases = [
            ("", ":", "no runs"),
            (good + "\n" + second, ":2:", "cut short"),
            (good + "\n{\"seed\": 1,\n", ":2:", "not JSON"),
            (good + "\n[1, 2]\n", ":2:", "not a JSON object"),
            (json.dumps({k: v for k, v in SAMPLE[1][0].items() if k != "score"}) + "\n", ":1:", "no 'score'"),
            (json.dumps(dict(SAMPLE[1][0], score="10")) + "\n", ":1:", "'score' is \"10\""),
            (json.dumps(dict(SAMPLE[1][0], died=1)) + "\n", ":1:", "'died' is 1"),
            (json.dumps(dict(SAMPLE[1][0], smashes=True)) + "\n", ":1:", "'smashes' is true"),
            (good + "\n" + json.dumps(SAMPLE[1][2]) + "\n", ":2:", "run 3 where run 2 was due"),
            (good + "\n" + json.dumps(dict(SAMPLE[1][1], seed=2)) + "\n", ":2:", "seed 2 in a file of seed 1"),
            (json.dumps(dict(SAMPLE[1][0], end_seconds=1)) + "\n", ":1:", "ends before it starts"),
            (json.dumps(dict(SAMPLE[1][0], powerups={})) + "\n", ":1:", "power-up count"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            for text, place, reason in cases:
                with self.subTest(reason):
                    path = write(folder, 1, text)
                    with self.assertRaises(records.RecordsError) as caught:
                        records.read_records(path)
                    self.assertIn(path + place, str(caught.exception))
                    self.assertIn(reason, str(caught.exception))
            with self.assertRaises(records.RecordsError) as caught:
                records.read_records(os.path.join(folder, "none.jsonl"))
            self.assertIn("cannot read", str(caught.exception))

    def test_the_command_makes_no_report_from_a_broken_file(self):
        with tempfile.TemporaryDirectory() as out:
            folder = os.path.join(out, "records", "shipped")
            os.makedirs(folder)
            write(folder, 1, json.dumps(SAMPLE[1][0]) + "\n")
            write(folder, 2, json.dumps(SAMPLE[2][0]) + "\n{")
            err = io.StringIO()
            with contextlib.redirect_stderr(err), contextlib.redirect_stdout(io.StringIO()):
                status = balance.main(["--binary", "unused", "--seeds", "2", "--out", out, "--from-records"])
            self.assertEqual(status, 1)
            self.assertIn("seed-2.jsonl:2: the last line is cut short", err.getvalue())
            self.assertFalse(os.path.exists(os.path.join(out, "report.html")))
            self.assertFalse(os.path.exists(os.path.join(out, "runs.csv")))


if __name__ == "__main__":
    unittest.main()
