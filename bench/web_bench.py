#!/usr/bin/python3
"""Figures of the web page in headless Chromium at 390x844.

First, for each run, a 20 s autoplay run's frame figures as the page prints them (work_ms_*:
stepping and drawing up to handing the frame to the browser; frame_ms_*: animation-frame
intervals; first_frame_ms: from the navigation's start to the end of the first frame).

Then a new player's first visit and a second one, in a fresh profile, on loopback and on a slow
phone network (DevTools' emulation: 1.6 Mbit/s down, 0.75 Mbit/s up, 150 ms latency): what the
host sent (the bodies of its replies, from its own log, the page's files and the publisher's routes
apart, and the requests made), when the loading screen was first painted, when its bar first moved
(the wasm's first bytes), the first frame and the menu, all in ms from the navigation's start.

Last, the page's files as the host sends them to a browser that takes brotli.

usage: [taskset -c 0,1] bench/web_bench.py [RUNS] [SECONDS] [ADHOST] [PAGE_DIR]"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from cdp import Chromium  # noqa: E402

runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20
adhost = sys.argv[3] if len(sys.argv) > 3 else os.path.join(ROOT, "build/release/tools/skypaw-adhost")
page = sys.argv[4] if len(sys.argv) > 4 else os.path.join(ROOT, "build/web")

NETWORKS = {
    "loopback": None,
    "1.6Mbit_150ms": {"offline": False, "latency": 150, "downloadThroughput": 1.6e6 / 8,
                      "uploadThroughput": 0.75e6 / 8},
}
# The page's own files; everything else the host serves is the publisher's.
PAGE_FILES = ("/index.", "/sw.js", "/manifest.webmanifest", "/favicon.ico", "/icons/")
MENU = ("typeof Module !== 'undefined' && Module.calledRun && Module._skypaw_web_state && "
        "JSON.parse(UTF8ToString(Module._skypaw_web_state())).state === 'menu'")


class HostLog:
    """The host's request lines ("GET /path 200 bytes"), read as they come."""

    def __init__(self, stream):
        self.lines = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            # The request's own words are the line's last four; a time may come before them.
            words = line.split()[-4:]
            with self.lock:
                self.lines.append(words)

    def mark(self):
        with self.lock:
            return len(self.lines)

    def since(self, mark):
        with self.lock:
            return self.lines[mark:]


def tally(lines):
    out = {"page_bytes": 0, "page_requests": 0, "publisher_bytes": 0, "publisher_requests": 0,
           "not_modified": 0}
    for words in lines:
        if len(words) != 4 or not words[3].isdigit():
            continue
        path, status, size = words[1], words[2], int(words[3])
        kind = "page" if path == "/" or path.startswith(PAGE_FILES) else "publisher"
        out[kind + "_bytes"] += size
        out[kind + "_requests"] += 1
        out["not_modified"] += status == "304"
    return out


def visit(browser, log, url):
    """One visit: until the menu, and ten seconds more for what follows it (the service
    worker's install, the publisher's feeds and pictures, the data folder stored)."""
    mark = log.mark()
    browser.navigate(url)
    deadline = time.time() + 120
    menu_ms = None
    while time.time() < deadline:
        try:
            if browser.evaluate("!window.skypawLeft && (%s)" % MENU):
                menu_ms = browser.evaluate("performance.now()")
                break
        except RuntimeError:
            pass
        time.sleep(0.05)
    loading = browser.evaluate("window.skypawLoading || {}")
    paint = browser.evaluate("(performance.getEntriesByName('first-contentful-paint')[0] || "
                             "{}).startTime || -1")
    time.sleep(10)
    figures = {"loading_painted_ms": round(paint), "bar_moved_ms": round(loading.get("firstByteMs", -1)),
               "first_frame_ms": round(loading.get("firstFrameMs", -1)),
               "menu_ms": round(menu_ms) if menu_ms else None}
    lines = log.since(mark)
    figures.update(tally(lines))
    if os.environ.get("SKYPAW_BENCH_REQUESTS"):
        figures["requests"] = [" ".join(words[1:]) for words in lines]
    return figures


def served_sizes(origin):
    out = {}
    for name in ("index.html", "index.js", "index.wasm"):
        request = urllib.request.Request("%s/%s" % (origin, name),
                                         headers={"Accept-Encoding": "br, gzip"})
        with urllib.request.urlopen(request) as r:
            out[name] = {"bytes": os.path.getsize(os.path.join(page, name)),
                         "sent_bytes": len(r.read()),
                         "encoding": r.headers.get("Content-Encoding", "identity")}
    return out


host = subprocess.Popen([adhost, "--port", "0", "--web", page], stdout=subprocess.PIPE,
                        stderr=subprocess.DEVNULL, text=True)
try:
    origin = "http://127.0.0.1:%s" % host.stdout.readline().strip()
    log = HostLog(host.stdout)
    for run in range(runs):
        with Chromium() as browser:
            browser.navigate("%s/?autoplay=1&seconds=%g&seed=%d&offline=1" % (origin, seconds, run + 1))
            browser.wait_for("(document.getElementById('summary') || {}).textContent",
                             seconds * 4 + 60, "the summary")
            stats = [t for kind, t in browser.console if kind == "log" and "work_ms_median" in t]
            print(stats[-1] if stats else "no frame figures")
    for name, conditions in NETWORKS.items():
        profile = tempfile.mkdtemp(prefix="skypaw-bench-")
        try:
            with Chromium(profile) as browser:
                if conditions:
                    browser.send("Network.enable")
                    browser.send("Network.emulateNetworkConditions", **conditions)
                first = visit(browser, log, origin + "/?seed=1")
                second = visit(browser, log, origin + "/?seed=1")
            print(json.dumps({"network": name, "visit": 1, **first}))
            print(json.dumps({"network": name, "visit": 2, **second}))
        finally:
            shutil.rmtree(profile, ignore_errors=True)
    for name, sizes in served_sizes(origin).items():
        print(json.dumps({"file": name, **sizes}))
finally:
    host.terminate()
    host.wait(10)
