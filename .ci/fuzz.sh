#!/usr/bin/env bash
# Builds the screen model's fuzzer (clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it from the committed corpus.
#
#   .ci/fuzz.sh [SECONDS]     run for SECONDS (default 60)
#
# MATHGALLERY_FUZZ_BUILD  build folder (default build-fuzz in the source tree); the
#                         corpus grown there is kept from run to run, and a failing
#                         input is written there as crash-*, leak-* or timeout-*.
# Replay a failing input:  build-fuzz/screen_fuzz build-fuzz/crash-...
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${MATHGALLERY_FUZZ_BUILD:-$ROOT/build-fuzz}"
RUN_SECONDS="${1:-60}"
CXX="${MATHGALLERY_FUZZ_CXX:-clang++}"

mkdir -p "$BUILD/objects" "$BUILD/corpus"

# The frame's sources go into an archive, so the fuzzer links only what the screen
# model needs (and none of the demonstrations the show's sequence calls).
flags=(-std=c++20 -O2 -g -fno-omit-frame-pointer -ffp-contract=off -Wall -Wextra
  -fsanitize=address,undefined -fno-sanitize-recover=all -I"$ROOT"
  -DMATHGALLERY_VERSION=\"fuzz\" $(pkg-config --cflags libpng 2>/dev/null || true))
objects=()
for source in "$ROOT"/frame/*.cpp; do
  object="$BUILD/objects/$(basename "${source%.cpp}").o"
  "$CXX" "${flags[@]}" -fsanitize=fuzzer-no-link -c "$source" -o "$object"
  objects+=("$object")
done
rm -f "$BUILD/libframe.a"
ar rcs "$BUILD/libframe.a" "${objects[@]}"
"$CXX" "${flags[@]}" -fsanitize=fuzzer "$ROOT/fuzz/screen_fuzz.cpp" "$BUILD/libframe.a" \
  $(pkg-config --libs libpng 2>/dev/null || echo -lpng) -o "$BUILD/screen_fuzz"

echo "== fuzzing the screen model for $RUN_SECONDS s"
log="$BUILD/fuzz.log"
status=0
# New inputs go to the first folder; the committed seeds stay as they are.
UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" "$BUILD/screen_fuzz" -max_total_time="$RUN_SECONDS" -max_len=4096 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$BUILD/" \
  "$BUILD/corpus" "$ROOT/fuzz/corpus" 2>"$log" || status=$?

grep -E "^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb)" "$log" || true
if [ "$status" -ne 0 ]; then
  grep -v "^#" "$log" | tail -n 60
  echo "fuzz: the screen model failed (status $status); the input is in $BUILD/" >&2
  exit 1
fi
echo "fuzz: $(grep -Eo 'stat::number_of_executed_units: [0-9]+' "$log" | grep -Eo '[0-9]+$')" \
  "executions, $(find "$BUILD/corpus" -type f | wc -l) inputs in the grown corpus, no finding"
