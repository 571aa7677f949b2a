#!/usr/bin/env bash
# Builds the game and starts it in its data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target zorvane zorvane-text
cd data
exec ../build/zorvane "$@"
