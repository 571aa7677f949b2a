#!/usr/bin/env bash
# Fuzzes the level, menu, settings and image loaders with libFuzzer (clang, AddressSanitizer,
# UndefinedBehaviorSanitizer) on a virtual display.
# Usage: scripts/fuzz.sh [SECONDS-PER-XML-TARGET [SECONDS-FOR-IMAGES]]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
imageseconds=${2:-$seconds}
targets=(fuzz_level fuzz_menu fuzz_settings fuzz_image)
bash scripts/install-deps.sh
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DZORVANE_FUZZ=ON -DZORVANE_SANITIZE=ON -DZORVANE_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

# The targets' working folders go here, so that not even a crashed run leaves them in /tmp.
tmp=$PWD/build-fuzz/tmp
rm -rf "$tmp"
mkdir -p "$tmp"
trap 'rm -rf "$tmp"' EXIT

# A picture in every format SDL_image reads. The image target takes its first
# byte for the name: 1 for a TGA name, 0 for one without a hint.
imageseeds() {
  local seed
  for seed in tests/fixtures/formats/*; do
    { if [[ $seed == *.tga ]]; then printf '\x01'; else printf '\x00'; fi; cat "$seed"; } > "$1/$(basename "$seed")"
  done
}

dri=$(ls /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1)
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
declare -A seedfile=([fuzz_level]=skivolvl.xml [fuzz_menu]=menu.xml [fuzz_settings]=settings.xml)
# Element nesting deeper than the XML access allows (256).
nest=$(printf '<n>%.0s' {1..300})$(printf '</n>%.0s' {1..300})
status=0
for target in "${targets[@]}"; do
  # Absolute paths: the targets work in a folder of their own.
  corpus=$PWD/build-fuzz/corpus/$target
  mkdir -p "$corpus"
  options=()
  time=$seconds asan=
  cp fuzz/seeds/$target/* "$corpus"/ 2>/dev/null || true
  if [ "$target" = fuzz_image ]; then
    imageseeds "$corpus"
    # A decoder's refused huge allocation is the null it gets in the game; a decoder
    # that runs away still meets the memory limit and the time an input may take.
    time=$imageseconds asan=allocator_may_return_null=1
    options=(-dict="$PWD/fuzz/image.dict" -rss_limit_mb=2048 -timeout=10)
  else
    for seed in fuzz/seeds/$target/*; do
      sed "s|<root>|<root>$nest|" "$seed" > "$corpus/deep-$(basename "$seed")"
    done
    cp "data/${seedfile[$target]}" "$corpus/data-${seedfile[$target]}"
    options=(-dict="$PWD/fuzz/xml.dict" -max_len=65536)
  fi
  echo "== $target for ${time}s"
  if ! TMPDIR="$tmp" xvfb-run -a -s "-screen 0 640x480x24 -noreset" env LD_PRELOAD="$dri" ASAN_OPTIONS="$asan" \
      "build-fuzz/fuzz/$target" -max_total_time="$time" -close_fd_mask=1 "${options[@]}" \
      -artifact_prefix="$PWD/build-fuzz/$target-" "$corpus" \
      > "build-fuzz/$target.log" 2>&1; then
    echo "$target found a fault:"; tail -n 60 "build-fuzz/$target.log"; status=1
  else
    grep -E "^(#[0-9]+\s+DONE|Done)" "build-fuzz/$target.log" | tail -n 1 || true
  fi
done
# AddressSanitizer does not see inside SDL_image, which is built without it:
# valgrind watches its decoders read every input the image target kept.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target readimages >/dev/null
replay=$tmp/replay
mkdir -p "$replay"
for input in build-fuzz/corpus/fuzz_image/*; do
  first=$(head -c 1 "$input" | od -An -tu1)
  name=$replay/$(basename "$input").img
  (( ${first:-0} & 1 )) && name=${name%.img}.tga
  tail -c +2 "$input" > "$name"
done
inputs=("$replay"/*)
echo "== fuzz_image's ${#inputs[@]} inputs under valgrind"
if ! timeout 1800 valgrind -q --error-exitcode=9 --log-fd=1 build/tests/readimages "${inputs[@]}" \
    > build-fuzz/valgrind.log 2>&1; then
  echo "valgrind found a fault in a decoder:"; grep -B 2 -A 30 -m 1 "==[0-9]*== " build-fuzz/valgrind.log; status=1
fi
exit $status
