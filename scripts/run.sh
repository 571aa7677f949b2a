#!/usr/bin/env bash
# Builds the game and starts it in its data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh play
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVANE_TESTS=OFF >/dev/null
cmake --build build-play -j"$(nproc)" --target zorvane zorvane-text
cd data
exec ../build-play/zorvane "$@"
