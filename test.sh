#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
# The balance set too: the balance report's tests compute with numpy and start a Dask cluster.
./deps.sh balance
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYPAW_SANITIZE=ON -DSKYPAW_WERROR=ON >/dev/null
cmake --build build/asan
# The web page the browser tests load (cmake/WebToolchain.cmake), unoptimised: it compiles in a
# fraction of the time, and the tests wait on the browser's drawing rather than on the game.
OPT=-O0 WERROR=ON NATIVE=build/asan ./platform/web/build.sh build/web
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build/asan
# Two more tests than cores: many of them wait on a clock, a host or a virtual display.
ctest --output-on-failure -j"$(($(nproc) + 2))" --timeout 300
