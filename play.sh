#!/usr/bin/env bash
# Builds (incrementally) and runs the game; every flag goes to skypaw. --web builds the web page
# and serves it instead (see below).
# Unless the run is --offline, the local publisher host (skypaw-adhost) is started in the
# background when nothing listens on 127.0.0.1:8765, and ended when the game ends.
# ./play.sh --balance --seeds N --minutes M [--compare TUNING] [--out DIR] makes the designer's
# balance report instead (tools/balance/) and prints the path of its report.html last.
set -euo pipefail
cd "$(dirname "$0")"

if [ "${1:-}" = "--balance" ]; then
  shift
  ./deps.sh balance
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release --target skypaw skypaw-adhost >/dev/null
  args=()
  for arg in "$@"; do
    # --online: adverts from a publisher host of the report's own.
    if [ "$arg" = "--online" ]; then args+=(--online build/release/tools/skypaw-adhost); else args+=("$arg"); fi
  done
  exec /usr/bin/python3 tools/balance/balance.py --binary build/release/app/skypaw "${args[@]}"
fi

./deps.sh

# --web [--port N] [--listen ADDR]: builds the web page into build/web and serves it, with every
# publisher path, from one skypaw-adhost (port 8765 unless told; 0 picks a free one). It listens
# on 127.0.0.1 unless --listen names another address of this machine, for a phone on the network.
if [ "${1:-}" = "--web" ]; then
  shift
  port=8765
  listen=127.0.0.1
  while [ $# -gt 0 ]; do
    case "$1" in
      --port) port="${2:?--port needs a value}"; shift 2 ;;
      --listen) listen="${2:?--listen needs an address}"; shift 2 ;;
      *) echo "play.sh --web takes only --port N and --listen ADDR, not $1" >&2; exit 2 ;;
    esac
  done
  ./platform/web/build.sh build/web >/dev/null
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release --target skypaw-adhost >/dev/null
  case "$listen" in *:*) shown="[${listen#[}"; shown="${shown%]}]" ;; *) shown="$listen" ;; esac
  # The host's first line is its port, once it listens; the page's address follows it.
  build/release/tools/skypaw-adhost --port "$port" --listen "$listen" --web build/web | {
    read -r bound || exit 1
    echo "http://$shown:$bound/"
    case "$listen" in
      127.*|::1|\[::1\]) ;;
      *) echo "play.sh: the game is REACHABLE FROM THE NETWORK at http://$shown:$bound/ (see the README" \
              "for playing it on a phone); without --listen it stays on this machine" ;;
    esac
    cat
  }
  exit 0
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target skypaw skypaw-adhost >/dev/null

needs_host=1
for arg in "$@"; do
  case "$arg" in --offline|--help|--print-prefs) needs_host=0 ;; esac
done
listening() { (exec 3<>/dev/tcp/127.0.0.1/8765) 2>/dev/null; }

host_pid=""
if [ "$needs_host" = 1 ] && ! listening; then
  log=build/release/adhost.log
  build/release/tools/skypaw-adhost --port 8765 >"$log" 2>&1 &
  host_pid=$!
  trap 'kill "$host_pid" 2>/dev/null || true; wait "$host_pid" 2>/dev/null || true' EXIT
  # Its first line is the port, once it listens.
  for _ in $(seq 100); do
    [ -s "$log" ] && break
    kill -0 "$host_pid" 2>/dev/null || break
    sleep 0.05
  done
  if ! kill -0 "$host_pid" 2>/dev/null; then
    echo "play.sh: the local publisher host did not start (see $log); playing without it" >&2
    host_pid=""
  fi
fi

status=0
build/release/app/skypaw "$@" || status=$?
exit "$status"
