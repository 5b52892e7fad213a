#!/usr/bin/env bash
# Fails when a C++ source of the tree differs from the repository's .clang-format.
set -euo pipefail
cd "$1"
if ! command -v clang-format >/dev/null; then echo "clang-format is not installed (deps.sh installs it)" >&2; exit 1; fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
clang-format --dry-run --Werror "${files[@]}"
