#!/usr/bin/python3
"""Finishes the built page in DIR for phones: names the game's script and wasm by their versions
(so the host can let browsers keep them), fills in the page's colours from the game's data, writes
the web app manifest, the service worker with the build's version and files, and a brotli copy of
each compressible file beside it. Icons are drawn by the icon tool given (skypaw-icons) into
DIR/icons. Run again, it gives the same files for the same build.

usage: finish_page.py DIR ROOT ICON_TOOL"""
import json
import os
import re
import subprocess
import sys

import brotli

page, root, icon_tool = sys.argv[1:4]


def version(data):
    """FNV-1a, 64 bits, as 16 hex digits: the host's ETag of the same bytes."""
    h = 0xcbf29ce484222325
    for byte in data:
        h = ((h ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def read(name):
    with open(os.path.join(page, name), "rb") as f:
        return f.read()


def write(name, data):
    path = os.path.join(page, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path) and read(name) == data:
        return
    with open(path, "wb") as f:
        f.write(data)


def hex_colour(rgb):
    return "#" + "".join("%02x" % round(max(0.0, min(1.0, c)) * 255) for c in rgb[:3])


with open(os.path.join(root, "assets", "rings.json")) as f:
    sky = hex_colour(json.load(f)["bands"][0]["background"])

subprocess.run([icon_tool, os.path.join(page, "icons")], check=True)
icons = ["icons/" + name for name in sorted(os.listdir(os.path.join(page, "icons")))
         if name.endswith(".png")]
os.replace(os.path.join(page, "icons", "favicon.ico"), os.path.join(page, "favicon.ico"))

wasm = read("index.wasm")
versions = {"index.js": version(read("index.js")), "index.wasm": version(wasm)}
build = {"wasm": "index.wasm?v=" + versions["index.wasm"], "wasmBytes": len(wasm),
         "worker": "sw.js"}

html = read("index.html").decode()
html = re.sub(r"/\*build\*/.*?/\*end\*/", lambda _: "/*build*/" + json.dumps(build) + "/*end*/",
              html, flags=re.S)
html = re.sub(r'<script async type="text/javascript" src="index\.js[^"]*"[^>]*>',
              lambda _: '<script async type="text/javascript" src="index.js?v=%s" '
                        'onerror="skypawLoadFailed(\'the game\\\'s script\')">' % versions["index.js"],
              html)
html = re.sub(r'(<meta name="theme-color" content=")[^"]*', lambda m: m.group(1) + sky, html)
html = re.sub(r"(--skypaw-sky: )[^;]*", lambda m: m.group(1) + sky, html)
write("index.html", html.encode())

manifest = {
    "name": "Skypaw Bounce",
    "short_name": "Skypaw",
    "description": "Turn the tower, bounce the dog, pony or cat down through the rings.",
    "id": "./",
    "start_url": "./",
    "scope": "./",
    "display": "fullscreen",
    "orientation": "portrait",
    "background_color": sky,
    "theme_color": sky,
    "icons": [
        {"src": "icons/icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
        {"src": "icons/icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
        {"src": "icons/icon-maskable-512.png", "sizes": "512x512", "type": "image/png",
         "purpose": "maskable"},
    ],
}
write("manifest.webmanifest", (json.dumps(manifest, indent=2) + "\n").encode())

# What the page itself loads; the large icons are fetched by the browser when the game is
# installed, and need not be downloaded again by every first visit.
files = ["./", "index.js?v=" + versions["index.js"], build["wasm"], "manifest.webmanifest",
         "favicon.ico"]
# The worker's version covers every file it keeps: a new build of any of them is a new worker.
whole = b"".join(read(f) for f in ["index.html", "manifest.webmanifest", "favicon.ico"] + icons)
worker_version = version(whole + "".join(versions.values()).encode())
with open(os.path.join(root, "platform", "web", "shell", "sw.js")) as f:
    worker = f.read().replace("{{VERSION}}", worker_version).replace("{{FILES}}", json.dumps(files))
write("sw.js", worker.encode())

for name in ("index.html", "index.js", "index.wasm", "sw.js", "manifest.webmanifest"):
    source = os.path.join(page, name)
    packed = source + ".br"
    if os.path.exists(packed) and os.path.getmtime(packed) >= os.path.getmtime(source):
        continue
    data = read(name)
    # The best brotli takes seconds a megabyte; an unoptimised test build is three times larger.
    quality = 11 if len(data) < 5_000_000 else 9
    with open(packed + ".part", "wb") as f:
        f.write(brotli.compress(data, quality=quality))
    os.replace(packed + ".part", packed)
print(json.dumps({"version": worker_version, "files": files}))
