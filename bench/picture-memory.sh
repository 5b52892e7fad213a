#!/bin/sh
# Prints the memory and worst-frame figures of outside pictures: each scenario as the game handled
# it before its picture memory (every picture decoded whole on arrival and kept) and through it.
# Usage: bench/picture-memory.sh [BINARY]   (default build/release/bench/picture_bench)
set -e
bin=${1:-build/release/bench/picture_bench}
# The "before" runs of tiles and cache10000 take about 4 and 6 GiB; they run only with ALL=1.
for scenario in tiles cache2000 cache10000 large31; do
    for mode in before after; do
        case "$scenario-$mode-${ALL:-0}" in
        tiles-before-0 | cache10000-before-0) continue ;;
        esac
        "$bin" "$scenario" "$mode"
    done
done
