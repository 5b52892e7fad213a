#!/usr/bin/env python3
"""Every C++ file of the tree compiles alone: the build compiles eight files to a unit, where a file
may lean on what an earlier one of its unit included. This reads the build's compile commands,
finds the files of each unit, and checks each of them by itself (-fsyntax-only, without the
precompiled header), the same flags otherwise. Prints the files that fail with the compiler's
first lines, and exits 1 if any does.

usage: check_includes.py BUILD_DIR [JOBS]"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys


def commands(build):
    """(source, argv) for each file the build compiles, unit members taken apart."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    for e in entries:
        argv = e["arguments"] if "arguments" in e else shlex.split(e["command"])
        src = e["file"]
        if not src.endswith((".cpp", ".cxx", ".cc")):
            continue
        members = [src]
        if re.search(r"/Unity/unity_\d+_cxx\.cxx$", src):
            with open(src) as u:
                members = re.findall(r'^#include "([^"]+)"', u.read(), re.M)
        for m in members:
            yield m, e["directory"], argv


def alone(argv, src):
    """The unit's command for one file: syntax only, no precompiled header, no output."""
    out, skip = [], False
    for i, a in enumerate(argv):
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD", "-Winvalid-pch"):
            continue
        if a == "-include" and i + 1 < len(argv) and "cmake_pch" in argv[i + 1]:
            skip = True
            continue
        if a.startswith("-include") and "cmake_pch" in a:
            continue
        if a.endswith((".cpp", ".cxx", ".cc")) and i > 0:
            continue
        out.append(a)
    return out + ["-fsyntax-only", src]


def check(job):
    src, directory, argv = job
    r = subprocess.run(alone(argv, src), cwd=directory, capture_output=True, text=True)
    return src, r.returncode, r.stderr


def main():
    build = sys.argv[1]
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count() or 2
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    seen, work = set(), []
    for src, directory, argv in commands(build):
        # The tree's own files; the build's generated ones (embedded shaders) come in with them.
        rel = src[len(root) + 1:]
        if not src.startswith(root + "/") or src in seen or rel.startswith("build"):
            continue
        # The game's own code; the test programs, benchmarks and fuzzers are left to the
        # -DSKYPAW_UNITY=OFF build, to keep this within the suite's time.
        if rel.split("/")[0] in ("tests", "bench", "fuzz"):
            continue
        seen.add(src)
        work.append((src, directory, argv))
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for src, code, err in pool.map(check, work):
            if code != 0:
                failed += 1
                print("%s does not compile alone:" % os.path.relpath(src, root))
                print("\n".join(err.splitlines()[:12]))
    print("%d files checked, %d do not compile alone" % (len(work), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
