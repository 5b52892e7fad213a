#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing.
# ./deps.sh balance adds what the balance report plots and computes with, and its cluster mode.
set -euo pipefail
PKGS=(build-essential cmake ninja-build pkg-config
      libsqlite3-dev libcurl4-openssl-dev libstb-dev nlohmann-json3-dev libpugixml-dev
      libdbus-1-dev dbus-daemon libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev zlib1g-dev
      libsdl2-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
      libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri fonts-dejavu-core
      xvfb xauth clang-format python3 python3-brotli python3-fonttools
      emscripten chromium python3-websocket python3-pil default-jdk-headless)
if [ "${1:-}" = "balance" ]; then PKGS+=(python3-matplotlib python3-numpy python3-distributed); fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
