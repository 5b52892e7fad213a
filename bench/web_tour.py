#!/usr/bin/python3
"""A screenshot tour of the web page at a phone's size (390x844 at device pixel ratio 3), online
against a publisher host of its own: the consent form, the menu, a run played by finger, the
respawn offer and its video, the death card, the adverts of an autoplay run, the shop before and
after a purchase, and the more-games panel. The screenshots go to OUT (default build/web-tour) as
NN-name.png, to be looked at; it checks nothing. Best on an optimised page (build.sh's default).

usage: bench/web_tour.py [OUT] [ADHOST] [PAGE_DIR]"""
import json
import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from cdp import PHONE, Chromium  # noqa: E402

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/web-tour")
adhost = (sys.argv[2] if len(sys.argv) > 2
          else os.path.join(ROOT, "build/release/tools/skypaw-adhost"))
page = sys.argv[3] if len(sys.argv) > 3 else os.path.join(ROOT, "build/web")
os.makedirs(out, exist_ok=True)
shots = []


def shoot(browser, name):
    path = os.path.join(out, "%02d-%s.png" % (len(shots) + 1, name))
    browser.screenshot(path)
    shots.append(path)
    print(path, flush=True)


def press(browser, state, button, shot=None):
    """Taps the button if it is there, shoots what follows; returns the state after."""
    if button in state["buttons"]:
        browser.tap(state["buttons"][button])
        time.sleep(1.5)
        if shot:
            shoot(browser, shot)
    return browser.state()


def die(browser, timeout=180):
    """Turns the tower by finger until the character dies; returns the state at the death."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        state = browser.state()
        if state["state"] == "respawning":
            time.sleep(1.5)  # the death card comes in
            return browser.state()
        # One way only: to and fro would keep the same ring under the character.
        browser.touch_drag((150, 500), (240, 500), steps=8)
        time.sleep(0.5)
    raise SystemExit("the tour stopped: no death in %ss" % timeout)


host = subprocess.Popen([adhost, "--port", "0", "--web", page], stdout=subprocess.PIPE,
                        stderr=subprocess.DEVNULL, text=True)
try:
    origin = "http://127.0.0.1:%s" % host.stdout.readline().strip()
    with Chromium() as b:
        b.send("Emulation.setDeviceMetricsOverride", **dict(PHONE, deviceScaleFactor=3))
        b.navigate(origin + "/?seed=3")
        state = b.wait_state(lambda s: s["consent_open"] and "VideoAdvert" in s["buttons"], 60,
                             "consent form")
        time.sleep(1)
        shoot(b, "consent-form")
        b.tap(state["buttons"]["ConsentYesButton"])
        state = b.wait_state(lambda s: not s["consent_open"], 10, "menu")
        time.sleep(1)
        shoot(b, "menu")
        b.tap(state["buttons"]["PlayButton"])
        b.wait_state(lambda s: s["state"] == "gameplay", 10, "run")
        time.sleep(1.5)
        shoot(b, "run")

        # Played by finger until a death: the respawn offer, its video, and a second death
        # without an offer.
        state = die(b)
        state = press(b, state, "UnlockOkButton", "unlock-closed")
        if "RespawnButton" in state["buttons"]:
            shoot(b, "respawn-offer")
            b.tap(state["buttons"]["RespawnButton"])
            b.wait_state(lambda s: "Blocker" in s["buttons"], 10, "the rewarded video")
            time.sleep(1)
            shoot(b, "rewarded-video")
            time.sleep(6)  # watched to its end, then closed
            b.tap(b.state()["buttons"]["Close"])
            b.wait_state(lambda s: s["state"] == "gameplay", 10, "the run again")
            state = die(b)
        state = press(b, state, "UnlockOkButton")
        shoot(b, "death-card")

        # The bot plays on from here until an interstitial has shown.
        b.navigate(origin + "/?autoplay=1&seed=3&speed=2")
        adverts = set()  # the plays count at each advert shot
        deadline = time.time() + 300
        while time.time() < deadline and len(adverts) < 2:
            state = b.state()
            # A full-screen advert covers the game with its blocker; the game's buttons stay
            # listed beneath it.
            if state and "Blocker" in state["buttons"] and state["plays"] not in adverts:
                adverts.add(state["plays"])
                time.sleep(0.2)
                shoot(b, "advert-after-%d-deaths" % state["plays"])
            time.sleep(0.05)

        # Enough coins for a purchase, put in the store as a saved game would have them, from
        # a page of the same origin that is not the game (the game saves as it goes).
        b.navigate(origin + "/tos")
        b.wait_for("document.readyState === 'complete' && location.pathname === '/tos'", 10,
                   "the terms page")
        # The progress store is one IndexedDB record per preference (platform/web/shell/storage.js).
        b.evaluate("""new Promise((done, fail) => {
            const open = indexedDB.open("skypaw-bounce");
            open.onerror = () => fail(open.error);
            open.onsuccess = () => {
                const tx = open.result.transaction("values", "readwrite");
                const values = tx.objectStore("values");
                const key = ["/data/prefs.db", "Currency"];
                const coins = values.get(key);
                coins.onsuccess = () => values.put(Math.max(coins.result || 0, 500), key);
                tx.oncomplete = () => { open.result.close(); done(true); };
                tx.onabort = () => fail(tx.error);
            };
        })""")
        b.navigate(origin + "/?seed=3")
        state = b.wait_state(lambda s: s["state"] == "menu" and "ShopButton" in s["buttons"]
                             and s["coins"] >= 500, 60, "menu again")
        time.sleep(1)
        # The game may ask for a rating first.
        if "RateNotNowButton" in state["buttons"]:
            shoot(b, "rate-us")
            state = press(b, state, "RateNotNowButton")
        # The page's reminders offer, at the foot of the page over the menu's bottom row, until
        # it is answered.
        if b.evaluate("!!document.getElementById('reminder-offer')"):
            shoot(b, "reminders-offer")
            b.evaluate("document.querySelector('#reminder-offer button:last-child').click()")
            time.sleep(0.5)
        b.tap(state["buttons"]["ShopButton"])
        state = b.wait_state(lambda s: s["state"] == "shopping", 10, "shop")
        time.sleep(1.5)
        shoot(b, "shop")
        state = b.state()
        # A first visit shows the shop's tutorial: it points at the pony tab. The first skin of
        # a tab is worn from the start; the next one is for sale.
        state = press(b, state, "TabPONY", "shop-pony")
        if "BuyButton" not in state["buttons"]:
            state = press(b, state, "SwipeRight", "shop-for-sale")
        state = press(b, state, "BuyButton", "shop-after-buying")
        press(b, state, "ShopBackButton")
        state = b.wait_state(lambda s: s["state"] == "menu" and "MoreGamesButton" in s["buttons"],
                             15, "menu after the shop")
        time.sleep(1)
        b.tap(state["buttons"]["MoreGamesButton"])
        time.sleep(2.5)
        shoot(b, "more-games")
        print(json.dumps({"errors": b.errors()}))
finally:
    host.terminate()
    host.wait(10)
