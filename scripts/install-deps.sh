#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; quick when all are present.
set -euo pipefail
pkgs=(build-essential cmake pkg-config libsdl1.2-dev libsdl-image1.2-dev libtinyxml-dev
      libgl-dev libglu1-mesa-dev libgl1-mesa-dri libgtest-dev googletest
      xvfb xauth xdotool libxtst6 imagemagick python3 libx11-dev clang libclang-rt-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
