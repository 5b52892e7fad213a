#!/usr/bin/env bash
# Builds the web page into DIR (default build/web): index.html and what it loads.
# OPT sets the optimisation (default -O2; the tests take a cheaper build); WERROR=ON makes
# warnings errors, as the tests' build does.
set -euo pipefail
cd "$(dirname "$0")/../.."
dir="${1:-build/web}"
export NODE_PATH=/usr/share/nodejs
cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/WebToolchain.cmake \
  -DCMAKE_BUILD_TYPE=Release "-DSKYPAW_WEB_OPT=${OPT:--O2}" \
  "-DSKYPAW_WERROR=${WERROR:-OFF}" >/dev/null
cmake --build "$dir"
