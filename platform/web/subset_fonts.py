#!/usr/bin/python3
"""Writes the page's fonts into OUT_DIR cut to the letters the game can show: Latin-1, and every
other character that its sources and designer data hold (the punctuation of its texts, such as
an arrow or an ellipsis). Hinting goes (stb_truetype does not use it); kerning stays.

usage: subset_fonts.py ROOT OUT_DIR FONT..."""
import os
import subprocess
import sys

root, out_dir, fonts = sys.argv[1], sys.argv[2], sys.argv[3:]
shown = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100))
for folder in ("game", "player", "shop", "services", "promo", "content", "app", "platform/gles",
               "assets"):
    for base, _, names in os.walk(os.path.join(root, folder)):
        for name in names:
            if name.endswith((".cpp", ".h", ".json")):
                with open(os.path.join(base, name), encoding="utf-8", errors="ignore") as f:
                    shown |= {ord(c) for c in f.read() if ord(c) > 0x7F}
unicodes = ",".join("U+%04X" % c for c in sorted(shown))
os.makedirs(out_dir, exist_ok=True)
for font in fonts:
    subprocess.run([sys.executable, "-m", "fontTools.subset", font, "--unicodes=" + unicodes,
                    "--output-file=" + os.path.join(out_dir, os.path.basename(font)),
                    "--no-hinting", "--layout-features=kern", "--drop-tables+=MATH,FFTM"],
                   check=True)
