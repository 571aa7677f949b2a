#!/usr/bin/env bash
# Builds the game and prints the load times of large levels and menus on a virtual
# display: the time a polygon, side, texture name or menu item should stay flat.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target bench_loadtimes
xvfb-run -a -s "-screen 0 640x480x24 -noreset" build/bench/bench_loadtimes
