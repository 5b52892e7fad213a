#!/usr/bin/env bash
# Peak memory of the window front end on a small machine, and where it goes: a virtual X display,
# Mesa's software renderer held to two cores, the bot playing in a 450x800 window; beside it a bare
# window that only clears and swaps, the floor any GL program pays here, and one that draws a
# textured quad with one program, the floor of any program that compiles a shader. Prints one JSON line per
# run (peak_rss_mb is the kernel's high-water mark; the rest is the breakdown at the highest sample).
#   bench/window-memory.sh [SECONDS] [BUILD]   ONLINE=0: no run against a local host; WARM=S: the
#   warm-up run's seconds (the run's own by default); COLD=1: also an offline run with an empty
#   shader cache, as at a first start
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build/release}
game=$build/app/skypaw
bare=$build/bench/bare_window
host=$build/tools/skypaw-adhost
for b in "$game" "$bare"; do
    [[ -x $b ]] || { echo "no $b: build the release tree first" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
display=$(tr -d '[:space:]' <"$work/display")
[[ -n $display ]] || { echo "Xvfb did not start" >&2; exit 1; }

sample() {
    MESA_SHADER_CACHE_DIR=${CACHE:-$work/cache} DISPLAY=:$display LIBGL_ALWAYS_SOFTWARE=1 \
        GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy taskset -c 0,1 /usr/bin/python3 bench/window_memory.py "$@"
}

# Mesa keeps compiled shaders in a disk cache (a folder of this run's own); a run that compiles
# some peaks a few megabytes higher. A run as long as the measured ones first, so every figure
# is of a warm cache, as every start but the first is; COLD=1 measures the first too.
if [[ ${COLD:-0} != 0 ]]; then
    CACHE=$work/cold sample offline-cold -- "$game" --autoplay --seconds "$seconds" --seed 1 \
        --offline --data-dir "$work/cold-data"
fi
sample warm-up -- "$game" --autoplay --seconds "${WARM:-$seconds}" --seed 1 --offline \
    --data-dir "$work/warm" >/dev/null
sample bare -- "$bare" "$seconds" 450x800
sample bare-draw -- "$bare" "$seconds" 450x800 draw
sample offline -- "$game" --autoplay --seconds "$seconds" --seed 1 --offline --data-dir "$work/offline"
if [[ ${ONLINE:-1} != 0 && -x $host ]]; then
    "$host" --port 0 >"$work/host.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [[ -s $work/host.log ]] && break; sleep 0.1; done
    port=$(head -n 1 "$work/host.log")
    # The shipped Keys with every address moved to the host's port.
    sed "s/127\.0\.0\.1:8765/127.0.0.1:$port/g" assets/Keys.json >"$work/Keys.json"
    # Pictures and videos draw with shaders an offline run never needs.
    sample warm-up -- "$game" --autoplay --seconds "${WARM:-$seconds}" --seed 1 \
        --keys "$work/Keys.json" --data-dir "$work/online-warm" >/dev/null
    sample online -- "$game" --autoplay --seconds "$seconds" --seed 1 --keys "$work/Keys.json" \
        --data-dir "$work/online"
fi
