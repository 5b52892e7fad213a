#!/usr/bin/env bash
# Frame figures of the window front end on a small machine: a virtual X display, Mesa's software
# renderer held to two cores, the bot playing in a 450x800 window. Prints one JSON line per run.
#   bench/window-frames.sh [RUNS] [SECONDS] [BINARY]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
seconds=${2:-30}
bin=${3:-build/release/app/skypaw}
[[ -x $bin ]] || { echo "no $bin: build the release tree first" >&2; exit 1; }

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
display=$(tr -d '[:space:]' <"$work/display")
[[ -n $display ]] || { echo "Xvfb did not start" >&2; exit 1; }

for ((i = 1; i <= runs; ++i)); do
    rm -rf "$work/data"
    DISPLAY=:$display LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=2 \
        SDL_AUDIODRIVER=dummy taskset -c 0,1 \
        "$bin" --autoplay --seconds "$seconds" --seed "$i" --frame-stats --offline \
        --data-dir "$work/data" 2>/dev/null | tail -n 1
done
