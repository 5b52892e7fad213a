"""The game's web page in headless Chromium at a phone's size, checked from the page itself: a
failed download offers a retry that works, the loading screen follows the wasm's bytes and gives
way to the menu, a synthetic touch drag turns the tower, an autoplay run plays, dies and restarts
with no error line and writes its summary, the page is installable, and after that one visit it
starts with no network, with the progress kept, and a run plays.

usage: page_test.py ADHOST PAGE_DIR"""
import io
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Chromium  # noqa: E402
import hostile_host  # noqa: E402

ADHOST = PAGE_DIR = None
SUMMARY = "!window.skypawLeft && (document.getElementById('summary') || {}).textContent"


def drawn(png):
    """The share of the picture's pixels (every eighth a side) that are not black."""
    picture = Image.open(io.BytesIO(png)).convert("RGB")
    width, height = picture.size
    points = [(x, y) for y in range(0, height, 8) for x in range(0, width, 8)]
    return sum(1 for p in points if any(picture.getpixel(p))) / len(points)


def free_port():
    """A port nothing listens on now, for a host whose feed must name its own address."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Host:
    """The publisher host serving the page on a free port, as ./play.sh --web does."""

    def __init__(self, *options, port=0, listen="127.0.0.1"):
        self.process = subprocess.Popen([ADHOST, "--port", str(port), "--listen", listen,
                                         "--web", PAGE_DIR, *options],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True)
        self.log = self.process.stdout
        line = self.process.stdout.readline().strip()
        if not line.isdigit():
            self.close()
            raise RuntimeError("the host did not start: %r" % line)
        self.origin = "http://%s:%s" % (listen, line)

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
        # A phone with a notch and a home bar.
        b.send("Emulation.setSafeAreaInsetsOverride", insets={"top": 47, "bottom": 34})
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
        # What pins to the window's top and bottom edges keeps clear of the notch and the bar.
        self.assertGreater(state["buttons"]["MoreGamesButton"][1], 47 + 20, state["buttons"])
        self.assertLess(state["buttons"]["ShopButton"][1], 844 - 34 - 40, state["buttons"])
        # The bar followed the wasm's bytes to the end, and the screen gave way to the game.
        loading = b.evaluate("window.skypawLoading")
        self.assertEqual((loading["fraction"], loading["failed"]), (1, ""), loading)
        self.assertGreater(loading["firstByteMs"], 0, loading)
        self.assertTrue(b.evaluate("document.getElementById('loading') === null"))
        # Back closes the shop, and leaves the page only from the menu.
        b.tap(state["buttons"]["ShopButton"])
        b.wait_state(lambda s: s["state"] == "shopping", 10, "the shop")
        b.evaluate("history.back()")
        state = b.wait_state(lambda s: s["state"] == "menu" and "PlayButton" in s["buttons"], 10,
                             "back to the menu")
        self.assertEqual(b.evaluate("location.pathname"), "/", "the page stays")
        b.tap(state["buttons"]["PlayButton"])
        state = b.wait_state(lambda s: s["state"] == "gameplay", 10, "the run to start")
        # The browser's own autoplay policy (the tests' browser has no flag for it): a touch's
        # tap is a gesture that starts the sound.
        audio = b.wait_for("(%s).state === 'running' && %s" % (AUDIO, AUDIO), 10,
                           "the sound to run after a tap")
        self.assertEqual(audio["kind"], "worklet", audio)
        # Reminders are offered after a finished run, not at the first tap.
        self.assertIsNone(b.evaluate("document.getElementById('reminder-offer')"))
        # The pause button, and the back button, pause a run; a tap goes on, with the sound.
        b.tap(b.state()["buttons"]["PauseButton"])
        b.wait_state(lambda s: s["paused"] and s["pause_card"], 5, "the pause button's pause")
        b.wait_for("(%s).state === 'suspended'" % AUDIO, 5, "the sound to pause")
        b.tap((195, 420))
        b.wait_state(lambda s: not s["paused"], 5, "the game to go on")
        b.evaluate("history.back()")
        b.wait_state(lambda s: s["paused"] and s["pause_card"], 5, "back's pause")
        b.tap((195, 420))
        b.wait_for("(%s).state === 'running'" % AUDIO, 5, "the sound to go on")
        state = b.wait_state(lambda s: not s["paused"] and s["state"] == "gameplay", 5,
                             "the run to go on")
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

        # A lost WebGL context pauses the run; restored, the game is drawn again behind the pause
        # card, and a tap goes on.
        b.evaluate("window.skypawLose = Module.canvas.getContext('webgl2')"
                   ".getExtension('WEBGL_lose_context'); window.skypawLose.loseContext()")
        b.wait_state(lambda s: s["paused"], 5, "the pause at the lost context")
        b.evaluate("window.skypawLose.restoreContext()")
        b.wait_for("Module.skypawContext === 'restored'", 10, "the context back")
        b.wait_state(lambda s: s["pause_card"], 5, "the pause card")
        self.assertGreater(drawn(b.screenshot()), 0.5, "the paused game drawn again")
        b.tap((195, 420))
        b.wait_state(lambda s: not s["paused"] and s["state"] == "gameplay", 5, "the run again")
        time.sleep(0.5)
        self.assertGreater(drawn(b.screenshot()), 0.5, "the run drawn again")
        self.assertNoErrors()

    def test_autoplay_dies_restarts_and_its_progress_outlives_a_killed_browser_and_an_offline_reload(
            self):
        """The progress of a run outlives the browser process killed 3 s after the run, and a
        feed at the size cap is stored beside it; the page is installable and starts offline
        from its worker's cache; a save the browser refuses keeps the stored progress and says
        so."""
        profile = tempfile.mkdtemp(prefix="skypaw-chromium-")
        self.addCleanup(shutil.rmtree, profile, True)
        # A feed of the cap's size, from a host of its own (the page's origin, and so its
        # storage, is that host's).
        feed = os.path.join(profile, "feed.xml")
        port = free_port()
        ads = "".join(
            '<ad updatetime="1" slotid="%s" adurl="com.skypaw.%s" hd="true" x="" y="" active="1" '
            'imgurl="http://127.0.0.1:%d/ads/media/%s"/>\n' % (slot, game, port, media)
            for slot, game, media in (
                ("video", "rocketpup", "clip.mp4"), ("menu_a", "puzzlepaws", "menu-a.png"),
                ("menu_b", "bounce", "menu-b.jpg"), ("menuFallBack", "kittydash", "fallback.png"),
                ("gameover", "towerdrop", "gameover.jpg"),
                ("gameoverFallBack", "kittydash", "fallback-wide.png")))
        head = ('<?xml version="1.0"?>\n<adverts>\n<container slotid="showingHouseAds"/>\n' +
                ads + '<!-- ')
        tail = ' -->\n</adverts>\n'
        with open(feed, "w") as f:
            f.write(head + "x" * (FEED_CAP - len(head) - len(tail)) + tail)
        host = Host("--feed", feed, port=port)
        self.addCleanup(host.close)
        self.browser.close()
        self.browser = b = Chromium(profile)
        self.addCleanup(lambda: self.browser.close())
        # Frames of the engine's own length, sixteen an animation frame: 25 s of game time, in
        # which this seed's run dies early and the next begins.
        b.navigate(host.origin + "/?autoplay=1&seconds=25&seed=4&offline=1&speed=16")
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
        self.assertGreater(line["coins"], 0, "a run with coins, or the restart proves nothing")
        time.sleep(3)
        b.kill()

        self.browser = b = Chromium(profile)
        b.send("Page.addScriptToEvaluateOnNewDocument", source=QUOTA_HOOK)
        b.navigate(host.origin + "/?offline=1")
        # The menu's first frame comes before the game has read its store; the coins follow.
        b.wait_state(lambda s: s["state"] == "menu" and s["coins"] == line["coins"], 90,
                     "the menu with the run's %d coins after the killed browser" % line["coins"])
        # After a finished run, a small card offers reminders; its answer is kept, and the
        # browser is asked only from its YES.
        OFFER = "document.getElementById('reminder-offer')"
        b.wait_for("!!" + OFFER, 10, "the reminders' offer")
        not_now = b.evaluate("(() => { const r = %s.querySelectorAll('button')[1]"
                             ".getBoundingClientRect(); return [r.x + r.width / 2, "
                             "r.y + r.height / 2]; })()" % OFFER)
        b.tap(not_now)
        b.wait_for("!" + OFFER, 5, "the offer put away")
        self.assertEqual(b.evaluate("localStorage.getItem('skypaw-bounce:reminders-offered')"),
                         "no")
        self.assertEqual(b.evaluate("Notification.permission"), "default")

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
        b.navigate(host.origin + "/?offline=1&seed=4")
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

        # Online again, the feed at the cap is stored beside the progress: leaving the page
        # saves, and the feed is in the store once it has been downloaded.
        b.send("Network.emulateNetworkConditions", offline=False, latency=0,
               downloadThroughput=-1, uploadThroughput=-1)
        b.navigate(host.origin + "/?seed=4")
        b.wait_state(lambda s: s["state"] == "menu" and s["coins"] == line["coins"], 90,
                     "the menu online")
        deadline = time.time() + 30
        while True:
            b.evaluate(HIDE)
            b.wait_state(lambda s: s["paused"], 5, "the pause")
            if b.evaluate("%s.then((v) => (v.HOUSEADXML || '').length)" % STORED) == FEED_CAP:
                break
            self.assertLess(time.time(), deadline, "the feed stored")
            b.evaluate(SHOW)
            b.tap((195, 160))
            time.sleep(1)
        self.assertEqual(b.evaluate(STORED)["Currency"], line["coins"])
        self.assertFalse(b.state()["save_notice"])
        self.assertNoErrors()

        # The browser refuses every write: the stored progress stays, the menu says it cannot be
        # saved, and the log says so once, however many saves fail.
        b.evaluate("window.skypawQuotaFull = true")
        for _ in range(2):
            b.evaluate(SHOW)
            b.tap((195, 160))
            b.wait_state(lambda s: not s["paused"], 5, "the game to go on")
            time.sleep(1.1)  # the reminders' time on leaving moves on by a second
            failures = b.evaluate("Module.skypawStorage.failures")
            b.evaluate(HIDE)
            b.wait_for("Module.skypawStorage.failures > %d" % failures, 10, "the refused save")
        state = b.wait_state(lambda s: s["save_notice"], 5, "the notice")
        self.assertEqual(state["errors"], 1, b.errors())
        self.assertIn("QuotaExceededError", " ".join(b.errors()))
        self.assertEqual(b.evaluate(STORED)["Currency"], line["coins"])
        # Room again: what failed is written at the next try, and the notice goes.
        b.evaluate("window.skypawQuotaFull = false")
        b.evaluate(SHOW)
        b.tap((195, 160))
        time.sleep(1.1)
        b.evaluate(HIDE)
        b.wait_for("!Module.skypawStorage.stores['/data/prefs.db'].pending", 10, "the save")
        b.evaluate(SHOW)
        b.tap((195, 160))
        b.wait_state(lambda s: not s["save_notice"], 10, "saving again")
        self.assertEqual(b.evaluate(STORED)["Currency"], line["coins"])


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
# The progress store's records in IndexedDB, by key, once the page's saves so far are written
# (or have failed and wait to be tried again).
STORED = """new Promise((done) => {
    const store = () => typeof Module === "object" && Module.skypawStorage &&
                        Module.skypawStorage.stores["/data/prefs.db"];
    const settled = () => !store() || store().retry || !(store().inflight || store().pending);
    const wait = () => settled() ? read() : setTimeout(wait, 20);
    wait();
    function read() {
    const open = indexedDB.open("skypaw-bounce");
    open.onerror = () => done({});
    open.onsuccess = () => {
        const values = open.result.transaction("values").objectStore("values");
        const keys = values.getAllKeys(), all = values.getAll();
        all.onsuccess = () => {
            const stored = {};
            keys.result.forEach((k, i) => { if (k[0] === "/data/prefs.db") stored[k[1]] = all.result[i]; });
            open.result.close();
            done(stored);
        };
        all.onerror = () => done({});
    };
    }
})"""
# The page's sound: its audio context's state, and what plays the mixer's blocks.
AUDIO = """({state: Module.skypawAudio.context ? Module.skypawAudio.context.state : null,
            kind: Module.skypawAudio.kind})"""
FEED_CAP = 4 << 20
# Writes into IndexedDB fail as on a full disk while window.skypawQuotaFull is set.
QUOTA_HOOK = """
window.skypawQuotaFull = false;
const browserPut = IDBObjectStore.prototype.put;
IDBObjectStore.prototype.put = function (...args) {
    if (window.skypawQuotaFull) throw new DOMException("the disk is full", "QuotaExceededError");
    return browserPut.apply(this, args);
};
"""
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
    """One online page, from a host on another address of this machine as a phone would reach it,
    loaded once for all its checks (a load costs seconds), which run in the order of their names: the consent answer, a hidden page, a due reminder, the house advert's
    video, and last a second tab that takes over when this one closes."""

    @classmethod
    def setUpClass(cls):
        if not os.path.exists(os.path.join(PAGE_DIR, "index.wasm")):
            raise AssertionError("no web build in %s (./test.sh builds it)" % PAGE_DIR)
        # On another address of this machine, as a phone on the network reaches it: the page's
        # publisher routes follow the address it was loaded from.
        cls.host = Host(listen="127.0.0.2")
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


# Takes from the page what its address's fragment names: #no-indexeddb, #no-locks (as on an
# http:// address other than localhost).
MISSING_HOOK = """
if (location.hash.includes("no-indexeddb")) {
    delete Window.prototype.indexedDB;
    delete window.indexedDB;
}
if (location.hash.includes("no-locks")) delete Navigator.prototype.locks;
"""
LEGACY = "skypaw-bounce:/data/prefs.db"
OTHER_TAB_WRITES = """new Promise((done) => {
    const open = indexedDB.open("skypaw-bounce");
    open.onsuccess = () => {
        const tx = open.result.transaction(["values", "meta"], "readwrite");
        tx.objectStore("values").put(99, ["/data/prefs.db", "Currency"]);
        tx.objectStore("meta").put({gen: 1000, tab: "another"}, "gen /data/prefs.db");
        tx.oncomplete = () => { open.result.close(); done(true); };
    };
})"""
LOST = ("Skypaw Bounce was opened in another tab, which now keeps your progress. "
        "Close this one.")


class StorageTest(unittest.TestCase):
    """One browser: an earlier version's progress in local storage, played without IndexedDB,
    then moved into it, then two tabs where Web Locks are missing. (A holder that still answers
    keeps the lock: Chromium's frozen pages answer on a broadcast channel too.)"""

    @classmethod
    def setUpClass(cls):
        if not os.path.exists(os.path.join(PAGE_DIR, "index.wasm")):
            raise AssertionError("no web build in %s (./test.sh builds it)" % PAGE_DIR)
        cls.host = Host()
        cls.browser = Chromium()
        cls.browser.send("Page.addScriptToEvaluateOnNewDocument", source=MISSING_HOOK)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.host.close()

    def test_progress_without_indexeddb_then_moved_in_then_two_tabs_without_web_locks(self):
        b = self.browser
        # What an earlier version left: its whole document in local storage.
        b.navigate(self.host.origin + "/index.js")
        b.wait_for("document.readyState === 'complete'", 10, "the origin")
        b.evaluate("localStorage.setItem(%r, JSON.stringify({Currency: 13, Highscore: 7, "
                   "hasPickedConsent: 1, personalisedAdsAllowed: 0}))" % LEGACY)

        b.navigate(self.host.origin + "/?offline=1&seed=1#no-indexeddb")
        state = b.wait_state(lambda s: s["state"] == "menu" and s["coins"] == 13, 90,
                             "the menu on the stored progress without IndexedDB")
        self.assertEqual(b.evaluate("Module.skypawStorage.why"), "this browser keeps no IndexedDB")
        self.assertTrue(state["save_notice"], state)
        self.assertEqual(state["errors"], 1, b.errors())

        b.navigate(self.host.origin + "/?offline=1&seed=2#no-locks")
        state = b.wait_state(lambda s: s["state"] == "menu" and s["coins"] == 13, 90,
                             "the menu with the progress moved into IndexedDB")
        self.assertFalse(state["save_notice"], state)
        stored = b.evaluate(STORED)
        self.assertEqual((stored.get("Currency"), stored.get("Highscore")), (13, 7), stored)
        self.assertIsNone(b.evaluate("localStorage.getItem(%r)" % LEGACY), "read only once")
        self.assertEqual(b.evaluate("Module.skypawStorage.lock"), "fallback")

        second = b.open_tab(self.host.origin + "/?offline=1#no-locks", MISSING_HOOK)
        try:
            second.wait_for("document.getElementById('note').textContent", 30, "the note")
            self.assertEqual(second.evaluate("document.getElementById('note').textContent"),
                             SECOND_TAB)
            self.assertIsNone(second.state(), "the second tab does not run the game")
            # The first tab closes: the second starts at once, from its progress.
            b.close_tab(b)
            second.wait_state(lambda s: s["state"] == "menu" and s["coins"] == 13, 30,
                              "the second tab's menu with the progress")
            self.assertEqual(second.evaluate("Module.skypawStorage.lock"), "fallback")
            # Another tab writes the store (as one that took a lock it should not have): this
            # tab's next save leaves that alone, says so and stops.
            second.evaluate(OTHER_TAB_WRITES)
            second.evaluate(HIDE)
            second.wait_for("document.getElementById('note').textContent === %r" % LOST, 10,
                            "the note of a lost store")
            stored = second.evaluate(STORED)
            self.assertEqual(stored.get("Currency"), 99, stored)
            self.assertEqual(second.state()["errors"], 1, second.errors())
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
