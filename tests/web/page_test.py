"""The game's web page in headless Chromium at a phone's size, checked from the page itself: a
failed download offers a retry that works, the loading screen follows the wasm's bytes and gives
way to the menu, a synthetic touch drag turns the tower, an autoplay run plays, dies and restarts
with no error line and writes its summary, the page is installable, and after that one visit it
starts with no network, with the progress kept, and a run plays.

usage: page_test.py ADHOST PAGE_DIR"""
import json
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Chromium  # noqa: E402
import hostile_host  # noqa: E402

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
        # The first try's wasm never arrives: the loading screen says so and offers a retry.
        b.send("Network.enable")
        b.send("Network.setBlockedURLs", urls=["*index.wasm*"])
        b.navigate(self.host.origin + "/?offline=1&seed=4")
        b.wait_for("!document.getElementById('loading-problem').hidden", 30, "the retry offer")
        self.assertTrue(b.evaluate("!!window.skypawLoading.failed"))
        b.send("Network.setBlockedURLs", urls=[])
        retry = b.evaluate("(() => { const r = document.getElementById('loading-retry')"
                           ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
        b.evaluate("window.skypawLeft = true")
        b.tap(retry)
        state = b.wait_state(lambda s: s["state"] == "menu" and "PlayButton" in s["buttons"], 90,
                             "the menu after the retry")
        self.assertFalse(state["paused"])
        # The bar followed the wasm's bytes to the end, and the screen gave way to the game.
        loading = b.evaluate("window.skypawLoading")
        self.assertEqual((loading["fraction"], loading["failed"]), (1, ""), loading)
        self.assertGreater(loading["firstByteMs"], 0, loading)
        self.assertTrue(b.evaluate("document.getElementById('loading') === null"))
        b.tap(state["buttons"]["PlayButton"])
        state = b.wait_state(lambda s: s["state"] == "gameplay", 10, "the run to start")
        before = state["tower_degrees"]
        # A finger moves at every frame (the tower turns by the move since the last frame).
        b.touch_drag((80, 420), (320, 420))
        after = b.wait_state(lambda s: abs(s["tower_degrees"] - before) > 5, 15,
                             "the tower to turn")["tower_degrees"]
        # A drag to the right turns it one way; back to the left turns it back.
        b.touch_drag((320, 420), (80, 420))
        back = b.wait_state(lambda s: abs(s["tower_degrees"] - after) > 5, 15,
                            "the tower to turn back")["tower_degrees"]
        turn = lambda a, b_: (a - b_ + 540) % 360 - 180
        self.assertLess(turn(after, before) * turn(back, after), 0, (before, after, back))
        self.assertNoErrors()

    def test_autoplay_dies_restarts_writes_its_summary_and_an_offline_reload_plays_on_its_progress(self):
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

        # Installable, and kept for offline starts: the service worker holds the page's own files
        # and nothing of the publisher's.
        self.assertEqual(b.send("Page.getInstallabilityErrors")["installabilityErrors"], [])
        b.wait_for("navigator.serviceWorker.ready.then((r) => !!r.active)", 30,
                   "the service worker")
        kept = b.wait_for(KEPT_FILES, 30, "the page's files in the worker's cache")
        self.assertIn("/", kept)
        self.assertTrue(any(k.startswith("/index.wasm?v=") for k in kept), kept)
        self.assertFalse([k for k in kept if k.startswith(("/ads", "/ad/", "/getconfig"))], kept)

        # The browser has no network now: the page starts from the worker's cache.
        b.send("Network.enable")
        b.send("Network.emulateNetworkConditions", offline=True, latency=0,
               downloadThroughput=-1, uploadThroughput=-1)
        b.navigate(self.host.origin + "/?offline=1")
        # The menu's first frame comes before the game has read its store; the coins follow.
        state = b.wait_state(lambda s: s["state"] == "menu" and s["coins"] == line["coins"], 90,
                             "the menu with the run's %d coins after the offline reload"
                             % line["coins"])
        # There is no network indeed, and the publisher's routes are not answered from the cache.
        self.assertEqual(b.evaluate("fetch('/getconfig/pubvendors').then(() => 'answered', "
                                    "() => 'failed')"), "failed")
        b.tap(state["buttons"]["PlayButton"])
        b.wait_state(lambda s: s["state"] == "gameplay", 10, "a run to start offline")
        self.assertNoErrors()


# The paths (with their queries) of what the page's service worker keeps.
KEPT_FILES = """caches.keys().then((names) => names.length === 1 && caches.open(names[0]))
    .then((cache) => cache && cache.keys())
    .then((requests) => requests && requests.map((r) => { const u = new URL(r.url);
        return u.pathname + u.search; }))"""


# In a page before its own scripts: notifications are recorded instead of shown, whether the page
# or its service worker shows them, and the clock can be put forward (window.skypawClockAhead, in
# ms) without the frame clock jumping.
PAGE_HOOKS = """
window.skypawShown = [];
if (window.ServiceWorkerRegistration) {
    ServiceWorkerRegistration.prototype.showNotification = function (title, options) {
        window.skypawShown.push({title: title, body: (options || {}).body,
                                 tag: (options || {}).tag, worker: true});
        return Promise.resolve();
    };
}
const BrowserNotification = window.Notification;
window.Notification = function (title, options) {
    window.skypawShown.push({title: title, body: (options || {}).body, tag: (options || {}).tag});
};
Object.defineProperty(window.Notification, "permission",
                      {get: () => BrowserNotification.permission});
window.Notification.requestPermission = () => BrowserNotification.requestPermission();
window.skypawClockAhead = 0;
const browserNow = Date.now;
Date.now = () => browserNow() + window.skypawClockAhead;
"""
HIDE = """Object.defineProperty(document, "hidden", {configurable: true, get: () => true});
Object.defineProperty(document, "visibilityState", {configurable: true, get: () => "hidden"});
document.dispatchEvent(new Event("visibilitychange"));"""
SHOW = """delete document.hidden; delete document.visibilityState;
document.dispatchEvent(new Event("visibilitychange"));"""
STORED = "JSON.parse(localStorage.getItem('skypaw-bounce:/data/prefs.db') || '{}')"
# The paths of the data folder that reached IndexedDB.
STORED_FILES = """new Promise((done) => {
    const open = indexedDB.open("/data");
    open.onerror = () => done([]);
    open.onsuccess = () => {
        const keys = open.result.transaction("FILE_DATA").objectStore("FILE_DATA").getAllKeys();
        keys.onsuccess = () => done(keys.result);
        keys.onerror = () => done([]);
    };
})"""
SECOND_TAB = "Skypaw Bounce is already open in another tab. Close it to play here."


class AwayTest(unittest.TestCase):
    """One online page, loaded once for all its checks (a load costs seconds), which run in the
    order of their names: the consent answer, a hidden page, a due reminder, the house advert's
    video, and last a second tab that takes over when this one closes."""

    @classmethod
    def setUpClass(cls):
        if not os.path.exists(os.path.join(PAGE_DIR, "index.wasm")):
            raise AssertionError("no web build in %s (./test.sh builds it)" % PAGE_DIR)
        cls.host = Host()
        cls.browser = Chromium()
        b = cls.browser
        b.send("Page.addScriptToEvaluateOnNewDocument", source=PAGE_HOOKS)
        b.send("Browser.grantPermissions", origin=cls.host.origin, permissions=["notifications"])
        b.navigate(cls.host.origin + "/?seed=4")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.host.close()

    def test_1_the_consent_form_is_answered(self):
        b = self.browser
        state = b.wait_state(lambda s: s["state"] == "menu" and s["consent_open"], 90,
                             "the menu with the consent form")
        b.tap(state["buttons"]["ConsentYesButton"])
        b.wait_state(lambda s: not s["consent_open"], 10, "the consent form to close")

    def test_2_a_hidden_page_pauses_and_saves_and_a_tap_goes_on(self):
        b = self.browser
        self.assertNotIn("notifLastTime", b.evaluate(STORED))
        b.evaluate(HIDE)
        state = b.wait_state(lambda s: s["paused"], 5, "the pause")
        self.assertTrue(state["pause_card"], state)
        # The quit-time save: the progress store, and the reminders set on leaving, in IndexedDB.
        stored = b.evaluate(STORED)
        self.assertIn("notifLastTime", stored)
        self.assertEqual(stored.get("hasPickedConsent"), 1, stored)
        b.wait_for("%s.then((paths) => paths.includes('/data/notifications.json'))" % STORED_FILES,
                   10, "the reminders' schedule in IndexedDB")
        b.evaluate(SHOW)
        time.sleep(0.5)
        state = b.state()
        self.assertTrue(state["paused"] and state["pause_card"], "shown again, it waits for a tap")
        # The tap on the play button goes to the pause, not to the button.
        b.tap(state["buttons"]["PlayButton"])
        state = b.wait_state(lambda s: not s["paused"], 5, "the game to go on")
        self.assertFalse(state["pause_card"], state)
        time.sleep(1)
        self.assertEqual(b.state()["state"], "menu", "the tap that went on pressed play")

    def test_3_a_due_reminder_is_shown_through_the_notification_api(self):
        b = self.browser
        self.assertEqual(b.evaluate("window.skypawShown"), [], "nothing is due yet")
        # Phone browsers show a page's notifications only through its service worker.
        b.wait_for("window.skypawWorker && !!window.skypawWorker.active", 30,
                   "the service worker")
        # Leaving set reminders for a day, three days and a week on: a day and an hour later,
        # the first is due.
        b.evaluate("window.skypawClockAhead = 25 * 3600 * 1000")
        shown = b.wait_for("window.skypawShown.length && window.skypawShown", 10, "a reminder")
        self.assertEqual(len(shown), 1, shown)
        self.assertEqual(shown[0]["title"], "Skypaw Bounce", shown)
        self.assertTrue(shown[0].get("worker"), "shown by the service worker: %s" % shown)
        self.assertTrue(shown[0]["body"], shown)
        # Leaving the page (pagehide, with no visibilitychange before it) saves too: the stored
        # time is now a day on.
        before = b.evaluate(STORED)["notifLastTime"]
        b.evaluate("window.dispatchEvent(new PageTransitionEvent('pagehide'))")
        b.wait_state(lambda s: s["paused"], 5, "the pause at pagehide")
        self.assertNotEqual(b.evaluate(STORED)["notifLastTime"], before)
        b.evaluate(SHOW)
        b.tap(b.state()["buttons"]["PlayButton"])
        b.wait_state(lambda s: not s["paused"], 5, "the game to go on")

    def test_4_the_house_advert_video_plays_into_the_display(self):
        b = self.browser
        # Generous: on a machine busy with other tests the page's download, decode and first
        # frames can take many seconds, and a wait that succeeds costs nothing more.
        state = b.wait_state(lambda s: "VideoAdvert" in s["buttons"], 60, "the video advert")
        videos = ("Object.values(Module.skypawVideos || {}).filter((v) => v && v.video)"
                  ".map((v) => ({taken: v.taken, playing: !v.video.paused, error: v.error,"
                  " time: v.video.currentTime}))")
        first = b.wait_for("(%s).filter((v) => v.taken > 0)" % videos, 30, "a frame taken")
        x, y = state["buttons"]["VideoAdvert"]
        clip = (x - 40, y - 30, 80, 60)
        pictures = {b.screenshot(clip=clip)}
        deadline = time.time() + 20
        while len(pictures) < 3 and time.time() < deadline:
            time.sleep(0.3)
            pictures.add(b.screenshot(clip=clip))
        later = b.evaluate(videos)
        self.assertEqual(len(later), 1, later)
        self.assertTrue(later[0]["playing"] and not later[0]["error"], later)
        self.assertGreater(later[0]["taken"], first[0]["taken"], "frames go on reaching the game")
        self.assertGreaterEqual(len(pictures), 3, "the advert's picture on the display moves")

    def test_5_a_second_tab_waits_for_the_first_and_starts_from_its_progress(self):
        b = self.browser
        second = b.open_tab(self.host.origin + "/?seed=5")
        try:
            second.wait_for("document.getElementById('note').textContent", 30, "the note")
            self.assertEqual(second.evaluate("document.getElementById('note').textContent"),
                             SECOND_TAB)
            self.assertIsNone(second.state(), "the second tab does not run the game")
            # The first goes on saving while the second waits: the new tab hid it.
            b.wait_state(lambda s: s["paused"], 5, "the first tab's pause")
            saved = b.evaluate(STORED)["notifLastTime"]
            b.close_tab(b)
            state = second.wait_state(lambda s: s["state"] == "menu", 90, "the second tab's menu")
            self.assertTrue(second.evaluate("document.getElementById('note').hidden"))
            self.assertFalse(state["consent_open"], "the first tab's consent answer is kept")
            self.assertEqual(second.evaluate(STORED).get("notifLastTime"), saved,
                             "the second tab's start leaves the first one's last save")
            # Its own save carries the first tab's progress on.
            second.evaluate(HIDE)
            second.wait_state(lambda s: s["paused"], 5, "the second tab's pause")
            stored = second.evaluate(STORED)
            self.assertEqual((stored.get("hasPickedConsent"), stored.get("personalisedAdsAllowed")),
                             (1, 1), stored)
            self.assertNotEqual(stored.get("notifLastTime"), saved, stored)
            self.assertEqual(second.errors(), [])
        finally:
            second.ws.close()


class HostileHostTest(unittest.TestCase):
    """One page against a host whose answers are hostile (tests/web/hostile_host.py): a picture of
    gzip that unpacks far past its cap, a video whose length says 10 GiB, an endless more-games
    feed. Each download ends at its cap with the request aborted in the browser, the page plays
    on, its memory stays small, and nothing is logged but the downloads' own failures."""

    def test_oversized_downloads_are_aborted_and_the_page_plays_on(self):
        if not os.path.exists(os.path.join(PAGE_DIR, "index.wasm")):
            raise AssertionError("no web build in %s (./test.sh builds it)" % PAGE_DIR)
        host = hostile_host.HostileHost(PAGE_DIR)
        self.addCleanup(host.close)
        b = Chromium()
        self.addCleanup(b.close)
        b.navigate(host.origin + "/?autoplay=1&seed=4")
        b.wait_state(lambda s: s["frames"] > 0, 90, "the first frames")
        heap = b.evaluate("HEAP8.length")
        hostile = (hostile_host.BOMB, hostile_host.LIAR, hostile_host.ENDLESS)
        deadline = time.time() + 60
        while time.time() < deadline and any(host.ending(p) is None for p in hostile):
            time.sleep(0.2)
        # The browser closed each connection before its body ended.
        self.assertEqual({p: host.ending(p) for p in hostile}, {p: "aborted" for p in hostile})
        capped = lambda: [t for t in b.errors() if "response larger than" in t]
        b.wait_for("1", 1, "the console")  # reads the events that came meanwhile
        deadline = time.time() + 10
        while len(capped()) < 2 and time.time() < deadline:
            b.evaluate("1")
            time.sleep(0.2)
        self.assertTrue(any("4194304" in t for t in capped()), b.errors())
        self.assertTrue(any("16777216" in t for t in capped()), b.errors())
        # Playing: frames go on, and the bot's run began.
        before = b.state()
        time.sleep(2)
        after = b.state()
        self.assertGreater(after["frames"], before["frames"] + 20, (before, after))
        self.assertIn("gameplay", after["states"], after)
        grown = b.evaluate("HEAP8.length") - heap
        self.assertLess(grown, 64 << 20, "the game's memory grew by %d bytes" % grown)
        self.assertEqual([t for t in b.errors() if t not in capped()], [], "other error lines")


if __name__ == "__main__":
    ADHOST, PAGE_DIR = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
