#!/usr/bin/env bash
# Builds the screen model's fuzzer (the fuzz preset: clang's libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer, into build-fuzz/) and runs it
# from the committed corpus.
#
#   .ci/fuzz.sh [SECONDS]     run for SECONDS (default 60)
#
# The corpus grown in build-fuzz/corpus is kept from run to run, and a failing input
# is written to build-fuzz/ as crash-*, leak-* or timeout-*.
# Replay a failing input:  build-fuzz/screen_fuzz build-fuzz/crash-...
# (The committed corpus is also a plain test of every build: screen_fuzz_corpus.)
set -euo pipefail

source "$(dirname "$0")/../tools/setup.sh"
ROOT="$MATHGALLERY_ROOT"
BUILD="$(preset_folder fuzz)"
RUN_SECONDS="${1:-60}"

(cd "$ROOT" && cmake --preset fuzz >/dev/null && cmake --build --preset fuzz)
mkdir -p "$BUILD/corpus"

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
