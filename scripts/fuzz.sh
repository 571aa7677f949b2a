#!/usr/bin/env bash
# Fuzzes the level, menu and settings loaders with libFuzzer (clang, AddressSanitizer,
# UndefinedBehaviorSanitizer) on a virtual display. Usage: scripts/fuzz.sh [SECONDS-PER-TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/install-deps.sh
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DZORVANE_FUZZ=ON -DZORVANE_SANITIZE=ON -DZORVANE_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_level fuzz_menu fuzz_settings

dri=$(ls /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1)
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
declare -A seedfile=([fuzz_level]=skivolvl.xml [fuzz_menu]=menu.xml [fuzz_settings]=settings.xml)
status=0
for target in fuzz_level fuzz_menu fuzz_settings; do
  # Absolute paths: the targets work in a folder of their own.
  corpus=$PWD/build-fuzz/corpus/$target
  mkdir -p "$corpus"
  cp fuzz/seeds/$target/* "$corpus"/ 2>/dev/null || true
  cp "data/${seedfile[$target]}" "$corpus/data-${seedfile[$target]}"
  echo "== $target for ${seconds}s"
  if ! xvfb-run -a -s "-screen 0 640x480x24" env LD_PRELOAD="$dri" \
      "build-fuzz/fuzz/$target" -max_total_time="$seconds" -close_fd_mask=1 \
      -dict="$PWD/fuzz/xml.dict" -artifact_prefix="$PWD/build-fuzz/$target-" "$corpus" \
      > "build-fuzz/$target.log" 2>&1; then
    echo "$target found a fault:"; tail -n 60 "build-fuzz/$target.log"; status=1
  else
    grep -E "^(#[0-9]+\s+DONE|Done)" "build-fuzz/$target.log" | tail -n 1 || true
  fi
done
exit $status
