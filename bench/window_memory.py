#!/usr/bin/python3
"""Runs one program, samples its memory, and prints its peak and where the memory was at the peak.

    window_memory.py LABEL -- COMMAND...

Samples /proc/PID/smaps_rollup four times a second; at each new high it keeps /proc/PID/smaps and
the thread count. The peak is the kernel's own high-water mark (getrusage of the child), so a peak
between two samples is not missed; the breakdown is of the highest sample. Prints one JSON line.
"""
import json
import os
import re
import subprocess
import sys
import time


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return ""


def kb(text, key):
    m = re.search(r"^" + key + r":\s+(\d+) kB", text, re.M)
    return int(m.group(1)) if m else 0


def breakdown(smaps):
    """Resident kB by what a mapping holds: each file by name, and the anonymous kinds."""
    groups = {}
    name = None
    big_anon = 0
    for line in smaps.splitlines():
        head = re.match(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \d+\s*(.*)$", line)
        if head:
            path = head.group(1).strip()
            if not path:
                name = "anon"
            elif path.startswith("/"):
                name = os.path.basename(path.split(" ")[0])
                name = re.sub(r"\.so[.0-9]*$", ".so", name)
            else:
                name = path
            continue
        m = re.match(r"^Rss:\s+(\d+) kB", line)
        if m and name is not None:
            rss = int(m.group(1))
            groups[name] = groups.get(name, 0) + rss
            if name == "anon" and rss >= 1024:
                big_anon += 1
    return groups, big_anon


def main():
    label = sys.argv[1]
    command = sys.argv[sys.argv.index("--") + 1:]
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    best = {"rss": 0}
    usage = None
    # Reaped by wait4 here rather than by Popen, which would lose the child's resource usage.
    while usage is None:
        pid, _, ru = os.wait4(child.pid, os.WNOHANG)
        if pid == child.pid:
            usage = ru
            break
        rollup = read(f"/proc/{child.pid}/smaps_rollup")
        rss = kb(rollup, "Rss")
        if rss > best["rss"]:
            status = read(f"/proc/{child.pid}/status")
            threads = re.search(r"^Threads:\s+(\d+)", status, re.M)
            best = {
                "rss": rss,
                "rollup": rollup,
                "smaps": read(f"/proc/{child.pid}/smaps"),
                "threads": int(threads.group(1)) if threads else 0,
            }
        time.sleep(0.25)
    child.returncode = 0
    out = child.stdout.read()
    if os.environ.get("SMAPS_OUT"):  # the mappings at the highest sample, to look at by hand
        with open(os.environ["SMAPS_OUT"], "w") as f:
            f.write(best.get("smaps", ""))
    groups, big_anon = breakdown(best.get("smaps", ""))
    rollup = best.get("rollup", "")
    mb = lambda k: round(k / 1024, 1)
    files = sorted(((v, k) for k, v in groups.items() if k not in ("anon",) and not k.startswith("[")),
                   reverse=True)
    result = {
        "run": label,
        "peak_rss_mb": mb(usage.ru_maxrss),
        "sampled_peak_mb": mb(best["rss"]),
        "anon_mb": mb(kb(rollup, "Anonymous")),
        "file_mb": mb(kb(rollup, "Rss") - kb(rollup, "Anonymous")),
        "heap_mb": mb(groups.get("[heap]", 0)),
        "anon_maps_mb": mb(groups.get("anon", 0)),
        "anon_maps_over_1mb": big_anon,
        "threads": best.get("threads", 0),
        "top_files_mb": {k: mb(v) for v, k in files[:8]},
        "last_line": out.strip().splitlines()[-1] if out.strip() else "",
    }
    print(json.dumps(result))
    return 0


if __name__ == "__main__":
    sys.exit(main())
