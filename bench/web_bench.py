#!/usr/bin/python3
"""Figures of the web page in headless Chromium at 390x844: for each run, a 20 s autoplay run's
frame figures as the page prints them (work_ms_*: stepping and drawing up to handing the frame to
the browser; frame_ms_*: animation-frame intervals; first_frame_ms: from the navigation's start
to the end of the first frame), then what the page downloads, plain and gzipped.

usage: [taskset -c 0,1] bench/web_bench.py [RUNS] [SECONDS] [ADHOST] [PAGE_DIR]"""
import gzip
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from cdp import Chromium  # noqa: E402

runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20
adhost = sys.argv[3] if len(sys.argv) > 3 else os.path.join(ROOT, "build/release/tools/skypaw-adhost")
page = sys.argv[4] if len(sys.argv) > 4 else os.path.join(ROOT, "build/web")

host = subprocess.Popen([adhost, "--port", "0", "--web", page], stdout=subprocess.PIPE,
                        stderr=subprocess.DEVNULL, text=True)
try:
    origin = "http://127.0.0.1:%s" % host.stdout.readline().strip()
    for run in range(runs):
        with Chromium() as browser:
            browser.navigate("%s/?autoplay=1&seconds=%g&seed=%d&offline=1" % (origin, seconds, run + 1))
            browser.wait_for("(document.getElementById('summary') || {}).textContent",
                             seconds * 4 + 60, "the summary")
            stats = [t for kind, t in browser.console if kind == "log" and "work_ms_median" in t]
            print(stats[-1] if stats else "no frame figures")
    total = total_gz = 0
    for name in sorted(os.listdir(page)):
        if not name.startswith("index."):
            continue
        data = open(os.path.join(page, name), "rb").read()
        packed = len(gzip.compress(data, 9))
        total += len(data)
        total_gz += packed
        print(json.dumps({"file": name, "bytes": len(data), "gzip_bytes": packed}))
    print(json.dumps({"download_bytes": total, "download_gzip_bytes": total_gz}))
finally:
    host.terminate()
    host.wait(10)
