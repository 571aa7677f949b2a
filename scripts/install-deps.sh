#!/usr/bin/env bash
# Installs the Debian packages the game needs; quick when all are present.
# Usage: scripts/install-deps.sh [play|all]: play builds and runs the game, all also tests it.
set -euo pipefail
play=(build-essential cmake pkg-config libsdl1.2-dev libsdl-image1.2-dev libtinyxml-dev
      libgl-dev libglu1-mesa-dev)
tests=(libgl1-mesa-dri libgtest-dev googletest xvfb xauth xdotool libxtst6 imagemagick python3
       libx11-dev libpng-dev clang libclang-rt-dev valgrind)
case "${1:-all}" in
  play) pkgs=("${play[@]}") ;;
  all) pkgs=("${play[@]}" "${tests[@]}") ;;
  *) echo "usage: $0 [play|all]" >&2; exit 2 ;;
esac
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
