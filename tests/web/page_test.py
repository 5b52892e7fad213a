"""The game's web page in headless Chromium at a phone's size, checked from the page itself: it
reaches the menu, a synthetic touch drag turns the tower, an autoplay run plays, dies and restarts
with no error line and writes its summary, and the progress survives a reload.

usage: page_test.py ADHOST PAGE_DIR"""
import json
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Chromium  # noqa: E402

ADHOST = PAGE_DIR = None
SUMMARY = "!window.skypawLeft && (document.getElementById('summary') || {}).textContent"


class Host:
    """The publisher host serving the page on a free port, as ./play.sh --web does."""

    def __init__(self):
        self.process = subprocess.Popen([ADHOST, "--port", "0", "--web", PAGE_DIR],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True)
        self.log = self.process.stdout
        line = self.process.stdout.readline().strip()
        if not line.isdigit():
            self.close()
            raise RuntimeError("the host did not start: %r" % line)
        self.origin = "http://127.0.0.1:%s" % line

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        self.log.close()


def wait_state(browser, test, timeout, what):
    """Polls the page's state until test(state) holds; returns that state."""
    deadline = time.time() + timeout
    last = None
    while time.time() < deadline:
        last = browser.state()
        if last and test(last):
            return last
        time.sleep(0.1)
    raise AssertionError("timed out after %ss waiting for %s; last state %s" % (timeout, what, last))


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(os.path.join(PAGE_DIR, "index.wasm")):
            raise AssertionError(
                "no web build in %s (./test.sh builds it)" % PAGE_DIR)
        cls.host = Host()

    @classmethod
    def tearDownClass(cls):
        cls.host.close()

    def setUp(self):
        self.browser = Chromium()
        self.addCleanup(self.browser.close)

    def assertNoErrors(self):
        self.assertEqual(self.browser.errors(), [], "error lines on the page's console")

    def test_menu_then_a_touch_drag_turns_the_tower(self):
        b = self.browser
        b.navigate(self.host.origin + "/?offline=1&seed=4")
        state = wait_state(b, lambda s: s["state"] == "menu" and "PlayButton" in s["buttons"], 30,
                           "the menu")
        self.assertFalse(state["paused"])
        b.tap(state["buttons"]["PlayButton"])
        state = wait_state(b, lambda s: s["state"] == "gameplay", 10, "the run to start")
        before = state["tower_degrees"]
        # A finger moves at every frame (the tower turns by the move since the last frame).
        b.touch_drag((80, 420), (320, 420))
        after = wait_state(b, lambda s: abs(s["tower_degrees"] - before) > 5, 5,
                           "the tower to turn")["tower_degrees"]
        # A drag to the right turns it one way; back to the left turns it back.
        b.touch_drag((320, 420), (80, 420))
        back = wait_state(b, lambda s: abs(s["tower_degrees"] - after) > 5, 5,
                          "the tower to turn back")["tower_degrees"]
        turn = lambda a, b_: (a - b_ + 540) % 360 - 180
        self.assertLess(turn(after, before) * turn(back, after), 0, (before, after, back))
        self.assertNoErrors()

    def test_autoplay_dies_restarts_writes_its_summary_and_progress_survives_a_reload(self):
        b = self.browser
        # Frames of the engine's own length, sixteen an animation frame: 25 s of game time, in
        # which this seed's run dies early and the next begins.
        b.navigate(self.host.origin + "/?autoplay=1&seconds=25&seed=4&offline=1&speed=16")
        summary = b.wait_for(SUMMARY, 150, "the run's summary")
        seen = b.state()["states"]
        line = json.loads(summary)
        self.assertEqual(line["errors"], 0, line)
        self.assertGreaterEqual(line["plays"], 1, line)
        self.assertAlmostEqual(line["game_seconds"], 25, delta=0.01)
        # Died and went on: a run again after the death screen.
        self.assertIn("respawning", seen)
        self.assertIn("gameplay", seen[seen.index("respawning"):], seen)
        self.assertTrue(any(text == summary for kind, text in b.console if kind == "log"),
                        "the summary is also on the console")
        self.assertNoErrors()
        self.assertGreater(line["coins"], 0, "a run with coins, or the reload proves nothing")

        b.navigate(self.host.origin + "/?offline=1")
        # The menu's first frame comes before the game has read its store; the coins follow.
        wait_state(b, lambda s: s["state"] == "menu" and s["coins"] == line["coins"], 30,
                   "the menu with the run's %d coins after the reload" % line["coins"])
        self.assertNoErrors()


if __name__ == "__main__":
    ADHOST, PAGE_DIR = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
