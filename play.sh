#!/usr/bin/env bash
# Builds (incrementally) and runs the game; every flag goes to skypaw.
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target skypaw >/dev/null
exec build/release/app/skypaw "$@"
