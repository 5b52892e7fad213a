"""The balance report's reading of run records and its headline figures, on a small hand-made set
of records whose figures are known. Needs no plotting library."""

import contextlib
import csv
import html.parser
import io
import json
import os
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "balance"))

import numpy as np  # noqa: E402

import balance  # noqa: E402
import paired  # noqa: E402
import farm  # noqa: E402
import figures  # noqa: E402
import players  # noqa: E402
import records  # noqa: E402
import report  # noqa: E402
import sessions  # noqa: E402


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


# Three new players, made so that every figure of the report has one right value and the usual
# slips (the last runs for the first, a max or a mean for a median, a window past the minutes
# played, a balance for earnings) each give another.
# Seed 1 plays 60 minutes in 7 runs: it earns Snowy's 40 coins by the end of run 3 (500 s),
# buys it before run 4 (510 s), and has earned Goldie's 100 by the end of run 6 (1210 s), when
# its balance holds only 82.
# Seed 2 plays 60 minutes in 3 runs and never buys; Cocoa unlocks in its second run.
# Seed 3 plays only 10 minutes.
# Deaths / rings met: Easy0 3/50, Easy1 3/40, Hard0 3/20, Regular0 1/5 (too few rings to rate).
SAMPLE = {
    1: [
        run(1, 1, 5, 65, score=2, layout="Easy0", coins_earned=2, rings={"Easy0": 20}, coins=2,
            powerups=(1, 0, 0), smashes=1),
        run(1, 2, 70, 190, score=4, layout="Easy0", coins_earned=4, coins=6, smashes=2),
        run(1, 3, 200, 500, score=40, layout="Hard0", band=2, coins_earned=40,
            rings={"Hard0": 10, "Easy1": 20}, interstitials=1, rewarded=1, coins=46, smashes=3),
        run(1, 4, 510, 610, score=10, layout="Easy1", band=1, coins_earned=10, interstitials=2,
            rewarded=1, bought=("Snowy",), coins=16, smashes=4),
        run(1, 5, 620, 900, score=6, layout="Easy1", coins_earned=6, interstitials=2, rewarded=1,
            bought=("Snowy",), coins=22, smashes=5),
        run(1, 6, 910, 1210, score=60, layout="Hard0", band=3, coins_earned=60, rings={"Hard0": 5},
            interstitials=3, rewarded=2, offered=True, bought=("Snowy",), coins=82, smashes=6),
        run(1, 7, 1220, 3600, died=False, score=100, coins_earned=100, interstitials=5, rewarded=2,
            bought=("Snowy",), coins=182, powerups=(0, 1, 1), smashes=7),
    ],
    2: [
        run(2, 1, 5, 305, score=30, layout="Hard0", band=2, coins_earned=30,
            rings={"Hard0": 5, "Easy0": 10}, coins=30, offered=True),
        run(2, 2, 310, 590, score=44, layout="Regular0", band=2, coins_earned=44,
            rings={"Regular0": 5}, interstitials=4, unlocked=("Cocoa",), coins=74, powerups=(2, 0, 0)),
        run(2, 3, 600, 3600, died=False, score=5, coins_earned=5, interstitials=6,
            unlocked=("Cocoa",), coins=79, smashes=9),
    ],
    3: [
        run(3, 1, 5, 125, score=12, layout="Easy0", band=1, coins_earned=12, rings={"Easy0": 20},
            coins=12, offered=True, smashes=1),
        run(3, 2, 130, 400, score=20, layout="Easy1", band=1, coins_earned=20, rings={"Easy1": 20},
            interstitials=1, coins=32, offered=True, smashes=1),
        run(3, 3, 410, 600, died=False, score=3, coins_earned=3, interstitials=2, coins=35, smashes=2),
    ],
}
CATALOGUE = [
    {"name": "Biscuit", "unlock": "coins", "cost": 0, "owned": True},
    {"name": "Snowy", "unlock": "coins", "cost": 40},
    {"name": "Cocoa", "unlock": "score", "threshold": 20},
    {"name": "Goldie", "unlock": "coins", "cost": 100},
]


def write(folder, seed, lines):
    path = os.path.join(folder, f"seed-{seed}.jsonl")
    with open(path, "w", encoding="utf-8") as f:
        f.write(lines)
    return path


class TableParser(html.parser.HTMLParser):
    """The rows of the page's table of the given id."""

    def __init__(self, table_id):
        super().__init__()
        self.table_id, self.inside = table_id, False
        self.rows, self.cell = [], None

    def handle_starttag(self, tag, attrs):
        if tag == "table":
            self.inside = dict(attrs).get("id") == self.table_id
        elif tag == "tr" and self.inside:
            self.rows.append([])
        elif tag in ("td", "th") and self.inside:
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "table":
            self.inside = False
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

    def table(self, page_id, samples, catalogues):
        page = os.path.join(self.dir.name, "report.html")
        report.write_html(page, samples, catalogues, "set-up", [])
        parser = TableParser(page_id)
        with open(page, encoding="utf-8") as f:
            parser.feed(f.read())
        return {row[0]: row[1:] for row in parser.rows}

    def test_every_row_of_the_table_holds_the_figure_of_the_records_and_says_its_statistic(self):
        table = self.table("headline", {"shipped": self.sample, "compare": self.sample},
                           {"shipped": CATALOGUE, "compare": CATALOGUE})
        over_seeds, over_deaths = "median over seeds", "median over deaths"
        expected = [
            ("Seeds (new players)", "count", "3"),
            ("Minutes of play per seed", over_seeds, "60 min"),  # 60, 60, 10
            ("Runs per seed", over_seeds, "3 runs"),  # 7, 3, 3
            ("First-run score", over_seeds, "12 points"),  # 2, 30, 12
            # Deaths of each seed's first five runs: 2 4 6 10 12 20 30 40 44 (the last five: 25).
            ("Score, first 5 runs", over_deaths, "12 points"),
            ("Score, all runs", over_deaths, "16 points"),  # ... 12 20 ...
            # 60 100 120 120 270 280 280 300 300 (the last five: 280).
            ("Run length, first 5 runs", over_deaths, "270 s"),
            ("Run length, all runs", over_deaths, "275 s"),
            ("Deadliest layout", "most deaths per 100 rings met, of those met 20+ times", "Hard0"),
            ("Deadliest layout: deaths per 100 rings met", "deaths / rings met, all seeds", "15 per 100 rings"),
            # Earned (balance plus purchases) per minute played: 222/60, 79/60, 35/10.
            ("Coins earned per minute", over_seeds, "3.5 coins/min"),
            ("Minutes to the first purchase", "median over seeds that bought", "8.5 min"),
            ("Seeds with no purchase", "count", "2 seeds"),
            ("Interstitials in the first 10 minutes", over_seeds, "2"),  # 1, 4, 2
            ("Power-ups per run", "mean over runs", "0.4 power-ups"),  # 5 in 13 runs
            # 0 0 1 1 1 2 2 3 4 5 6 7 9
            ("Smashes per run", "median over runs", "2 rings"),
        ]
        self.assertEqual(list(table)[1:], [label for label, _, _ in expected])
        for label, statistic, value in expected:
            with self.subTest(label):
                self.assertEqual(table[label], [statistic, value, value])

    def test_advert_windows_count_only_the_minutes_played_and_the_offers_inside(self):
        # Per seed and window: (interstitials, rewarded videos, respawn offers) per minute.
        expected = {
            (1, 10): (1 / 10, 1 / 10, 0),  # the offer at 1210 s is outside
            (2, 10): (4 / 10, 0, 1 / 10),
            (3, 10): (2 / 10, 0, 2 / 10),
            (1, 30): (3 / 30, 2 / 30, 1 / 30),
            (2, 30): (4 / 30, 0, 1 / 30),
            (3, 30): (2 / 10, 0, 2 / 10),  # played 10 of the 30 minutes
            (1, 60): (5 / 60, 2 / 60, 1 / 60),
            (2, 60): (6 / 60, 0, 1 / 60),
            (3, 60): (2 / 10, 0, 2 / 10),
        }
        for (seed, window), (inter, rewarded, offers) in expected.items():
            with self.subTest(seed=seed, window=window):
                rates = figures.advert_rates(self.sample[seed], window)
                self.assertAlmostEqual(rates["interstitials"], inter)
                self.assertAlmostEqual(rates["rewarded"], rewarded)
                self.assertAlmostEqual(rates["offers"], offers)
        medians = {w: figures.advert_pressure(self.sample, w) for w in (10, 30, 60)}
        self.assertAlmostEqual(medians[10]["interstitials"], 0.2)
        self.assertAlmostEqual(medians[30]["interstitials"], 4 / 30)
        self.assertAlmostEqual(medians[60]["offers"], 1 / 60)
        self.assertIsNone(figures.advert_rates([], 10))

    def test_deaths_by_pool_and_by_score(self):
        self.assertEqual(figures.deaths_by_pool(self.sample),
                         {"Easy": (6, 90), "Regular": (1, 5), "Hard": (3, 20)})
        self.assertEqual([figures.pool_of(n) for n in ("Easy0", "Regular12", "Hard3", "CoinLayout", "Hardy")],
                         ["Easy", "Regular", "Hard", "CoinLayout", "Hardy"])
        # Scores reached: 2 4 40 10 6 60 100 (cut) | 30 44 5 (cut) | 12 20 3 (cut); in bins of 20.
        rates = figures.death_rate_by_score(self.sample, step=20)
        self.assertEqual(rates, [(0, 13, 5), (20, 6, 2), (40, 4, 2), (60, 2, 1), (80, 1, 0), (100, 1, 0)])
        curve = figures.survival(self.sample, step=20)
        self.assertEqual([s for s, _ in curve], [0, 20, 40, 60, 80, 100])
        for (_, share), want in zip(curve, [1, 8 / 13, 8 / 13 * 4 / 6, 8 / 13 * 4 / 6 * 2 / 4,
                                             8 / 13 * 4 / 6 * 2 / 4 / 2, 8 / 13 * 4 / 6 * 2 / 4 / 2]):
            self.assertAlmostEqual(share, want)
        # A run that went on from a respawn is at risk from the score it came back with.
        respawned = {1: [run(1, 1, 0, 10, score=30), dict(run(1, 2, 12, 20, score=45), continued=True)]}
        self.assertEqual(figures.death_rate_by_score(respawned, step=10),
                         [(0, 1, 0), (10, 1, 0), (20, 1, 0), (30, 2, 1), (40, 1, 1)])

    def test_spread_gives_the_quartiles(self):
        cases = [
            ([], None),
            ([7], (7, 7, 7)),
            ([1, 2, 3, 4, 5], (2, 3, 4)),
            ([5, 1, 4, 2, 3], (2, 3, 4)),
            ([0, 10], (2.5, 5, 7.5)),
        ]
        for values, quartiles in cases:
            with self.subTest(values=values):
                self.assertEqual(figures.spread(values), quartiles)

    def test_an_item_is_earned_when_the_earnings_reach_its_price_and_owned_when_bought(self):
        snowy, cocoa, goldie = CATALOGUE[1:]
        price_of = figures.prices(CATALOGUE)
        self.assertEqual(figures.reach(self.sample, snowy, price_of),
                         [(500 / 60, 510 / 60), (590 / 60, None), (None, None)])
        # Seed 1's balance reaches 100 only at 60 minutes, after buying Snowy; its earnings at 1210 s.
        self.assertEqual(figures.reach(self.sample, goldie, price_of),
                         [(1210 / 60, None), (None, None), (None, None)])
        self.assertEqual(figures.reach(self.sample, cocoa, price_of), [(None, None), (None, 590 / 60), (None, None)])
        table = self.table("items", {"shipped": self.sample}, {"shipped": CATALOGUE})
        self.assertEqual(table["Snowy"], ["40 coins", "2/3 seeds, 9.1 min (8.7 to 9.5)", "1/3 seeds, 8.5 min (8.5 to 8.5)"])
        self.assertEqual(table["Goldie"], ["100 coins", "1/3 seeds, 20.2 min (20.2 to 20.2)", "none of 3 seeds"])
        self.assertEqual(table["Cocoa"], ["score 20", "", "1/3 seeds, 9.8 min (9.8 to 9.8)"])
        self.assertNotIn("Biscuit", table)

    def test_each_tuning_is_read_with_its_own_prices(self):
        # Seeds that bought nothing, with Snowy at 30 and at 60 coins: seed 2 has earned 30 by
        # 305 s and 74 by 590 s, seed 3 32 by 400 s and never more than 35.
        unbought = {seed: self.sample[seed] for seed in (2, 3)}
        cheap = [dict(it, cost=30) if it["name"] == "Snowy" else it for it in CATALOGUE]
        dear = [dict(it, cost=60) if it["name"] == "Snowy" else it for it in CATALOGUE]
        table = self.table("items", {"shipped": unbought, "compare": unbought},
                           {"shipped": cheap, "compare": dear})
        self.assertEqual(table["Snowy"][:2], ["30 coins", "2/2 seeds, 5.9 min (5.5 to 6.3)"])
        self.assertEqual(table["Snowy"][3:5], ["60 coins", "1/2 seeds, 9.8 min (9.8 to 9.8)"])

    def test_other_prices_are_read_from_the_same_earnings(self):
        # Goldie at 50 instead of 100: seed 1 has earned 56 by 610 s, seed 2 74 by 590 s.
        cheaper = [dict(it, cost=50) if it["name"] == "Goldie" else it for it in CATALOGUE]
        rows = dict(report.item_rows({"shipped": self.sample}, {"shipped": CATALOGUE}, cheaper))
        self.assertEqual(rows["Goldie"][0], ("100 coins", "1/3 seeds, 20.2 min (20.2 to 20.2)", "none of 3 seeds"))
        self.assertEqual(rows["Goldie"][1], ("50 coins", "2/3 seeds, 10 min (9.9 to 10.1)", "needs a replay"))
        self.assertEqual(rows["Cocoa"][1], ("score 20", "", ""))

    def test_the_command_gives_each_tuning_the_catalogue_it_played(self):
        with tempfile.TemporaryDirectory() as out, tempfile.TemporaryDirectory() as tuning:
            for label in ("shipped", "compare"):
                folder = os.path.join(out, "records", label)
                os.makedirs(folder)
                write(folder, 1, "".join(json.dumps(r) + "\n" for r in SAMPLE[1]))
            with open(os.path.join(balance.SHIPPED_ASSETS, "catalogue.json"), encoding="utf-8") as f:
                shipped = json.load(f)
            tripled = dict(shipped, items=[dict(it, cost=it.get("cost", 0) * 3) for it in shipped["items"]])
            with open(os.path.join(tuning, "catalogue.json"), "w", encoding="utf-8") as f:
                json.dump(tripled, f)
            with mock.patch.object(report, "write_report", return_value="report.html") as written, \
                    contextlib.redirect_stdout(io.StringIO()):
                status = balance.main(["--binary", "unused", "--seeds", "1", "--out", out,
                                       "--from-records", "--compare", tuning])
            self.assertEqual(status, 0)
            catalogues = written.call_args.args[2]
            names = list(catalogues)
            self.assertEqual(names[0], "shipped")
            self.assertEqual(catalogues[names[0]], shipped["items"])
            self.assertEqual(catalogues[names[1]], tripled["items"])
            # The first screen says who played, and the compare's pair is set for its differences.
            assumed = written.call_args.args[6]
            self.assertIn("Skills: default (1 seeds): mistake_rate 0.12.", assumed)
            self.assertTrue(any(line.startswith("Habits: default: respawn_rate 0.5") for line in assumed))
            self.assertEqual(written.call_args.args[7], [("shipped", names[1])])

    def test_the_bridge_asked_for_reaches_every_game_of_a_report(self):
        played = []

        def run_local(binary, jobs, n, done):
            for i, job in enumerate(jobs):
                with mock.patch.object(farm.subprocess, "run") as run:
                    run.return_value = mock.Mock(returncode=1, stderr="stopped here", stdout="")
                    farm._play(binary, job, self.dir.name, os.path.join(self.dir.name, "data"))
                played.append(run.call_args.args[0])
                done(i, None, "stopped here")

        for asked, expected in ((["--bridge", "jvm"], ["--bridge", "jvm"]), ([], None)):
            played.clear()
            with tempfile.TemporaryDirectory() as out, mock.patch.object(farm, "run_local", run_local), \
                    contextlib.redirect_stderr(io.StringIO()):
                status = balance.main(["--binary", "skypaw", "--seeds", "2", "--minutes", "1",
                                       "--out", out] + asked)
            self.assertEqual(status, 1)
            self.assertEqual(len(played), 2)
            for cmd in played:
                if expected:
                    at = cmd.index("--bridge")
                    self.assertEqual(cmd[at:at + 2], expected)
                else:
                    self.assertNotIn("--bridge", cmd)

    def test_the_csv_has_a_row_per_run_and_the_death_rates_can_be_made_again_from_it(self):
        path = os.path.join(self.dir.name, "runs.csv")
        report.write_csv(path, {"shipped": self.sample})
        with open(path, encoding="utf-8", newline="") as f:
            rows = list(csv.DictReader(f))
        self.assertEqual(len(rows), 13)
        self.assertEqual(rows[2]["rings"], "30")
        self.assertEqual(rows[2]["rings_by_layout"], "Easy1:20;Hard0:10")
        self.assertEqual(rows[2]["band_rings"], "0;0;0;0")
        deaths, met = {}, {}
        for row in rows:
            for part in filter(None, row["rings_by_layout"].split(";")):
                layout, n = part.split(":")
                met[layout] = met.get(layout, 0) + int(n)
            if row["died"] == "True":
                deaths[row["layout"]] = deaths.get(row["layout"], 0) + 1
        rates = {k: (deaths.get(k, 0), met[k]) for k in met}
        self.assertEqual(rates, figures.deaths_by_layout(self.sample))
        self.assertEqual(rates["Hard0"], (3, 20))
        # Records that say where their coins came from give a column per source.
        self.assertEqual(rows[0]["income_score"], "")
        report.write_csv(path, {"shipped": IncomeTest.SAMPLE})
        with open(path, encoding="utf-8", newline="") as f:
            last = [row for row in csv.DictReader(f) if row["seed"] == "1"][-1]
        self.assertEqual([last[f"income_{s}"] for s in records.INCOME_SOURCES] + [last["spent"]],
                         ["72", "60", "40", "0", "50", "40"])


def with_income(record, score=0, respawn_score=0, pickups=0, double_coins=0, video=0, spent=0):
    return dict(record, income={"score": score, "respawn_score": respawn_score, "pickups": pickups,
                                "double_coins": double_coins, "video": video}, spent=spent)


class IncomeTest(unittest.TestCase):
    # Seed 1 from the sample above, with its coins' sources: 40 of its 222 coins were picked
    # up and 50 came from the video, 60 were a respawned run's score paid again; Snowy cost 40.
    # Seed 2: 79 coins, all score payouts, nothing bought.
    SAMPLE = {
        1: [with_income(r, score=r["coins"] + (40 if r["bought"] else 0)) for r in SAMPLE[1][:-1]]
        + [with_income(SAMPLE[1][-1], score=72, respawn_score=60, pickups=40, video=50, spent=40)],
        2: [with_income(r, score=r["coins"]) for r in SAMPLE[2]],
    }

    def test_the_coins_are_split_by_source_and_the_spending_by_item(self):
        rows = dict(report.income_rows({"shipped": self.SAMPLE, "older": SAMPLE}, {"shipped": CATALOGUE, "older": CATALOGUE}))
        # 301 coins in all: 151 score, 60 respawned score, 40 picked up, 50 video; per minute
        # (60 minutes each) the medians of two seeds.
        self.assertEqual(rows["score paid out at death"][0], "50%, 1.3 coins/min")
        self.assertEqual(rows["a respawned run's score paid again"][0], "20%, 0.5 coins/min")
        self.assertEqual(rows["coins picked up"][0], "13%, 0.3 coins/min")
        self.assertEqual(rows["double coins' extra"][0], "0%, 0 coins/min")
        self.assertEqual(rows["free-coins video"][0], "17%, 0.4 coins/min")
        self.assertEqual(rows["free-coins video"][1], "not in these records")
        self.assertEqual(rows["spent on Snowy"], ["1 seeds, 20 coins a seed", "1 seeds, 13.3 coins a seed"])
        # Earnings read from the record's own count of coins spent, not the catalogue's price.
        self.assertEqual(figures.earned_so_far(self.SAMPLE[1][-1], {}), 222)

    def test_records_with_a_broken_split_are_refused(self):
        good = with_income(SAMPLE[1][0], score=2)
        cases = [
            (dict(good, income=dict(good["income"], video=-1)), "'video'"),
            ({k: v for k, v in good.items() if k != "spent"}, "come together"),
            (dict(good, spent="0"), "'spent' is"),
            (dict(good, income=[]), "'income' is"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            path = write(folder, 1, json.dumps(good) + "\n")
            self.assertEqual(records.read_records(path)[0]["income"]["score"], 2)
            for record, reason in cases:
                with self.subTest(reason):
                    path = write(folder, 1, json.dumps(record) + "\n")
                    with self.assertRaises(records.RecordsError) as caught:
                        records.read_records(path)
                    self.assertIn(reason, str(caught.exception))


class PlayersTest(unittest.TestCase):
    def test_the_shipped_players_file_holds_the_bots_own_player_and_three_skills(self):
        settings = players.read_players()
        self.assertEqual(set(settings), {"default", "novice", "casual", "expert"})
        # The bot's own player, as the game plays it without a --player file.
        self.assertEqual(settings["default"], {"respawn_rate": 0.5, "earn_coins_rate": 0.25, "shop_rate": 0.3,
                                               "shop_at_coins": 100, "consent_yes_rate": 0.5, "mistake_rate": 0.12})
        self.assertLess(settings["expert"]["mistake_rate"], settings["casual"]["mistake_rate"])
        self.assertLess(settings["casual"]["mistake_rate"], settings["novice"]["mistake_rate"])

    def test_a_mix_deals_the_seeds_out_in_its_proportions_interleaved(self):
        known = {"novice": {}, "casual": {}, "expert": {}}
        mix = players.parse_mix("novice:40,casual:40,expert:20", known)
        self.assertEqual(mix, [("novice", 40), ("casual", 40), ("expert", 20)])
        dealt = players.assign(range(1, 201), mix)
        counts = {k: sum(1 for v in dealt.values() if v == k) for k in known}
        self.assertEqual(counts, {"novice": 80, "casual": 80, "expert": 40})
        first = [dealt[s] for s in range(1, 11)]
        self.assertEqual({k: first.count(k) for k in known}, {"novice": 4, "casual": 4, "expert": 2})
        self.assertEqual(players.assign([1, 2], [("casual", 1)]), {1: "casual", 2: "casual"})
        for bad, why in (("pro:10", "no skill 'pro'"), ("novice:x", "needs a number"),
                         ("novice:0", "weight above 0"), ("novice,novice", "each skill once"), ("", "no skill")):
            with self.subTest(bad):
                with self.assertRaises(players.PlayersError) as caught:
                    players.parse_mix(bad, known)
                self.assertIn(why, str(caught.exception))

    def test_a_players_file_with_an_unknown_setting_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "players.json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump({"habits": {"respawn": 0.5}, "skills": {"novice": {}}}, f)
            with self.assertRaises(players.PlayersError) as caught:
                players.read_players(path)
            self.assertIn("unknown setting respawn", str(caught.exception))

    def test_every_figure_is_split_by_the_skill_each_seed_played(self):
        samples = {"shipped": SAMPLE, "compare": SAMPLE}
        skill_of = {1: "novice", 2: "expert", 3: "novice"}
        mix = [("novice", 1), ("expert", 1)]
        named, path_of = balance.group(samples, [("shipped", None), ("compare: x", "/x")], skill_of, mix)
        self.assertEqual(list(named), ["shipped, novice", "shipped, expert", "compare: x, novice", "compare: x, expert"])
        self.assertEqual(sorted(named["shipped, novice"]), [1, 3])
        self.assertEqual(path_of["compare: x, expert"], "/x")
        one, _ = balance.group(samples, [("shipped", None), ("compare: x", "/x")], skill_of, [("default", 1)])
        self.assertEqual(list(one), ["shipped", "compare: x"])

    def test_records_keep_the_players_they_were_played_by(self):
        with tempfile.TemporaryDirectory() as out:
            folder = os.path.join(out, "records", "shipped")
            os.makedirs(folder)
            balance.write_manifest(folder, {1: "novice", 2: "expert"}, {"novice": {"mistake_rate": 0.2},
                                                                         "expert": {"mistake_rate": 0.05}, "casual": {}})
            skill_of, settings = balance.read_manifest(out, "shipped", [1, 2])
            self.assertEqual(skill_of, {1: "novice", 2: "expert"})
            self.assertEqual(settings, {"expert": {"mistake_rate": 0.05}, "novice": {"mistake_rate": 0.2}})
            # Records made before players were kept: all the bot's own.
            self.assertEqual(balance.read_manifest(out, "compare", [1, 2])[0], {1: "default", 2: "default"})


class PairedTest(unittest.TestCase):
    def test_every_figure_rebuilt_from_its_seeds_is_the_tables(self):
        table = {label: value for label, _, value, _ in figures.headline(SAMPLE, CATALOGUE)}
        rebuilt = paired.pieces(SAMPLE, CATALOGUE)
        self.assertEqual(len(rebuilt), 14)  # all but the seeds' count and the deadliest layout's name
        for label, figure in rebuilt.items():
            with self.subTest(label):
                self.assertAlmostEqual(float(figure.at(np.ones((1, 3)))[0]), table[label])

    def test_a_seed_drawn_twice_counts_twice(self):
        rebuilt = paired.pieces(SAMPLE, CATALOGUE)
        # Seeds 1, 1, 3: the sample again with seed 1 twice and no seed 2.
        again = {1: SAMPLE[1], 11: SAMPLE[1], 3: SAMPLE[3]}
        table = {label: value for label, _, value, _ in figures.headline(again, CATALOGUE)}
        for label, figure in rebuilt.items():
            if label.startswith("Deadliest"):
                continue  # the deadliest layout is chosen once, from the whole sample
            with self.subTest(label):
                value = float(figure.at(np.array([[2, 0, 1]]))[0])
                if table[label] is None:
                    self.assertTrue(np.isnan(value))
                else:
                    self.assertAlmostEqual(value, table[label])

    def test_a_real_change_is_found_and_no_change_is_not(self):
        # The same players with a third more coins at every run's end.
        richer = {s: [dict(r, coins=r["coins"] * 4 // 3) for r in runs] for s, runs in SAMPLE.items()}
        d = paired.compare(SAMPLE, CATALOGUE, richer, CATALOGUE)
        coins = d["Coins earned per minute"]
        self.assertGreater(coins.delta, 0)
        self.assertTrue(coins.real)
        self.assertGreater(coins.low, 0)
        self.assertLessEqual(coins.low, coins.delta)
        self.assertGreaterEqual(coins.high, coins.delta)
        self.assertEqual((coins.lower, coins.higher, coins.seeds), (0, 3, 3))
        self.assertEqual(report.difference_text(coins)[:1], "+")
        self.assertIn("higher on 3/3 seeds", report.difference_text(coins))
        same = paired.compare(SAMPLE, CATALOGUE, SAMPLE, CATALOGUE)
        for label, diff in same.items():
            with self.subTest(label):
                self.assertEqual(diff.delta, 0)
                self.assertFalse(diff.real)
        with self.assertRaises(ValueError):
            paired.compare(SAMPLE, CATALOGUE, {1: SAMPLE[1]}, CATALOGUE)

    def test_the_table_gives_each_pair_its_differences_and_marks_the_real_ones(self):
        with tempfile.TemporaryDirectory() as folder:
            richer = {s: [dict(r, coins=r["coins"] * 4 // 3) for r in runs] for s, runs in SAMPLE.items()}
            samples = {"shipped": SAMPLE, "compare": richer}
            catalogues = {"shipped": CATALOGUE, "compare": CATALOGUE}
            page = os.path.join(folder, "report.html")
            diffs = report.differences(samples, catalogues, [("shipped", "compare")])
            report.write_html(page, samples, catalogues, "set-up", [], diffs=diffs)
            parser = TableParser("headline")
            with open(page, encoding="utf-8") as f:
                text = f.read()
            parser.feed(text)
            rows = {row[0]: row for row in parser.rows}
            self.assertEqual(rows["Figure"][-1], "compare − shipped [95% interval]")
            self.assertTrue(rows["Coins earned per minute"][-1].startswith("+"))
            self.assertEqual(rows["Runs per seed"][-1], "0 [0, 0]")
            self.assertEqual(text.count('class="v real"'), 1)


def session(start_hours, minutes, records, consent="none", region="unknown", quit="length", interstitials=0, rewarded=0):
    return {"start_hours": start_hours, "planned_minutes": minutes, "minutes": minutes, "quit": quit,
            "summary": {"consent": consent, "region": region, "interstitials": interstitials, "rewarded": rewarded},
            "records": records}


class SessionsTest(unittest.TestCase):
    # Player A: asked and answered yes, back on day 1 and day 7, bought in its second session;
    # interstitials at 100 s and 160 s of its first session, a rewarded video at 150 s.
    # Player B: asked and never answered; one session. Player C: never asked (offline), back on
    # day 3 only, did the shop tutorial.
    A = {"prefs": {"ShopTutorial": 1}, "sessions": [
        session(0, 5, [run(1, 1, 3, 90), run(1, 2, 100, 150, interstitials=1),
                       run(1, 3, 160, 300, interstitials=2, rewarded=1)], consent="yes", region="inside",
                interstitials=2, rewarded=1),
        session(25.5, 3, [run(1, 1, 3, 100, bought=("Snowy",))], consent="yes", region="inside"),
        session(170, 4, [run(1, 1, 3, 200)], consent="yes", region="inside", quit="frustration")]}
    B = {"prefs": {"ShopTutorial": 0}, "sessions": [session(0, 2, [run(2, 1, 3, 60)], region="inside")]}
    C = {"prefs": {"ShopTutorial": 0}, "sessions": [session(0, 6, [run(3, 1, 3, 60)]), session(80, 1, [])]}

    def test_returns_the_funnel_and_the_adverts_of_the_first_days(self):
        players = [self.A, self.B, self.C]
        self.assertEqual([sessions.return_share(players, d) for d in (0, 1, 3, 7)], [1, 1 / 3, 1 / 3, 1 / 3])
        self.assertEqual(sessions.funnel(players), [("consent answered where asked", 2), ("first run", 2),
                                                    ("shop tutorial done", 1), ("first purchase", 0)])
        self.assertEqual(sessions.funnel([self.A])[-1], ("first purchase", 0))  # stopped at the tutorial
        self.assertEqual(sessions.event_times(self.A["sessions"][0]["records"], "interstitials"), [100, 160])
        self.assertEqual(sessions.event_times(self.A["sessions"][0]["records"], "rewarded"), [160])
        # 60 s apart; the second came with the rewarded video.
        self.assertEqual(sessions.advert_spacing(players), ([60], 1, 2))
        self.assertEqual(sessions.by_consent(players), {"none": [self.B, self.C], "yes": [self.A]})
        rows = {label: value for label, _, value, _ in sessions.summary_rows(players)}
        self.assertEqual(rows["Sessions per player"], 2)
        self.assertEqual(rows["Session length"], 3.5)  # 5 3 4 2 6 1
        self.assertAlmostEqual(rows["Sessions ended by a frustrated quit"], 100 / 6)
        self.assertAlmostEqual(rows["Interstitials per session"], 2 / 6)
        self.assertEqual(rows["Interstitials within 30 s of a rewarded video"], 50)
        self.assertAlmostEqual(rows["Came back on day 7"], 100 / 3)

    def test_a_sessions_file_that_is_not_one_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "seed-1.json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump({"sessions": [{"start_hours": 0}], "prefs": {}}, f)
            with self.assertRaises(sessions.SessionsError):
                sessions.read_player(path)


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
