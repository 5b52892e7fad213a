#!/usr/bin/python3
"""A screenshot tour of the web page at a phone's size (390x844 at device pixel ratio 3), online
against a publisher host of its own: the consent form, the menu, a run, the respawn offer, the
death card, an advert, the shop before and after a purchase, and the more-games panel. The
screenshots go to OUT (default build/web-tour) as NN-name.png, to be looked at; it checks nothing.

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

        # The bot plays on from here: deaths, the respawn offer and adverts come by themselves.
        b.navigate(origin + "/?autoplay=1&seed=3&speed=2")
        seen = set()
        adverts = set()  # the plays count at each advert shot: one shot an advert
        deadline = time.time() + 300
        while time.time() < deadline and not ({"respawn-offer", "death-card"} <= seen
                                               and len(adverts) >= 2):
            state = b.state()
            if not state:
                time.sleep(0.05)
                continue
            buttons = state["buttons"]
            # Shot at once: the bot answers within a second.
            if "Close" in buttons and state["plays"] not in adverts:
                adverts.add(state["plays"])
                time.sleep(0.2)
                shoot(b, "advert-after-%d-deaths" % state["plays"])
            elif state["state"] == "respawning" and "Close" not in buttons:
                name = "respawn-offer" if "RespawnButton" in buttons else "death-card"
                if name not in seen:
                    seen.add(name)
                    shoot(b, name)
            time.sleep(0.05)
        print(json.dumps({"seen": sorted(seen), "adverts": sorted(adverts),
                          "coins": b.state()["coins"]}))

        # Enough coins for a purchase, put in the store as a saved game would have them, from
        # a page of the same origin that is not the game (the game saves as it goes).
        b.navigate(origin + "/tos")
        b.wait_for("document.readyState === 'complete' && location.pathname === '/tos'", 10,
                   "the terms page")
        key = "skypaw-bounce:/data/prefs.db"
        b.evaluate("(() => { const p = JSON.parse(localStorage.getItem('%s') || '{}');"
                   " p.Currency = Math.max(p.Currency || 0, 500);"
                   " localStorage.setItem('%s', JSON.stringify(p)); })()" % (key, key))
        b.navigate(origin + "/?seed=3")
        state = b.wait_state(lambda s: s["state"] == "menu" and "ShopButton" in s["buttons"]
                             and s["coins"] >= 100, 60, "menu again")
        time.sleep(1)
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
