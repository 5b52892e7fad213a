#!/usr/bin/env bash
# Builds the web page into DIR (default build/web): index.html and what it loads, then finishes it
# for phones (platform/web/finish_page.py): versioned assets, manifest, icons, service worker and
# brotli copies.
# OPT sets the optimisation (default -O2; the tests take a cheaper build); WERROR=ON makes
# warnings errors, as the tests' build does. The icons are drawn by a native tool built in NATIVE
# (default build/release; ./test.sh gives its own build/asan).
set -euo pipefail
cd "$(dirname "$0")/../.."
dir="${1:-build/web}"
native="${NATIVE:-build/release}"
export NODE_PATH=/usr/share/nodejs
cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/WebToolchain.cmake \
  -DCMAKE_BUILD_TYPE=Release "-DSKYPAW_WEB_OPT=${OPT:--O2}" \
  "-DSKYPAW_WERROR=${WERROR:-OFF}" >/dev/null
cmake --build "$dir"
[ -f "$native/build.ninja" ] || cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" --target skypaw-icons >/dev/null
/usr/bin/python3 platform/web/finish_page.py "$dir" . "$native/tools/skypaw-icons" >/dev/null
