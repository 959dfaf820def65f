#!/usr/bin/env bash
# The unit tests and the whole headless show, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (and libstdc++'s bounds checks). Any sanitizer report
# fails the run.
#
#   .ci/sanitize.sh
#
# MATHGALLERY_SANITIZE_BUILD  build folder (default build-sanitize in the source tree)
# MATHGALLERY_SANITIZE_FILTER GoogleTest filter for the unit tests (default: all but the
#                             Slow ones), e.g. '-*Sweep*:*Slow*' to leave out long sweeps
#                             on a slow machine too
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${MATHGALLERY_SANITIZE_BUILD:-$ROOT/build-sanitize}"
FILTER="${MATHGALLERY_SANITIZE_FILTER:--*Slow*}"
CLOCKS=(00:00:00.00 12:34:56.78 23:59:59.99)

# Float-to-integer conversions out of range are undefined; gcc's -fsanitize=undefined
# leaves that check out, so it is asked for by name. The instrumentation makes gcc
# warn of "maybe uninitialized" values inside the standard library: not ours.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMATHGALLERY_SANITIZE=ON -DMATHGALLERY_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=float-cast-overflow -D_GLIBCXX_ASSERTIONS -Wno-maybe-uninitialized" >/dev/null
cmake --build "$BUILD" --parallel

# A sanitizer report ends the process at once with a status of its own.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:exitcode=86:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=87"
export LSAN_OPTIONS="exitcode=86:suppressions=$ROOT/.ci/lsan.supp:print_suppressions=0"

REPORT_PATTERN='ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|SUMMARY: (Address|UndefinedBehavior|Leak)Sanitizer'
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

fail() {
  echo "sanitize: $*" >&2
  exit 1
}

# Runs a command with its standard error kept; fails on a report, else gives back
# the command's status.
run_checked() {
  local name="$1"
  shift
  local status=0
  "$@" 2>"$WORK/$name.err" || status=$?
  cat "$WORK/$name.err" >&2
  if grep -Eq "$REPORT_PATTERN" "$WORK/$name.err"; then
    fail "$name: sanitizer report (status $status)"
  fi
  return "$status"
}

echo "== unit tests (filter: $FILTER)"
start=$SECONDS
run_checked unit-tests "$BUILD/mathgallery_tests" --gtest_filter="$FILTER" ||
  fail "unit tests failed"
echo "unit tests passed in $((SECONDS - start)) s"

# Builds without a recorder refuse --record with status 2; record where it can.
record=1
if ! "$BUILD/mathgallery" --headless --count-ns 0 --clock 00:00:00.00 \
  --record "$WORK/probe.gif" >/dev/null 2>"$WORK/probe.err"; then
  if grep -q "cannot record" "$WORK/probe.err"; then
    echo "(this build does not record: the shows run without a recording)"
    record=0
  fi
fi

for clock in "${CLOCKS[@]}"; do
  name="show-${clock//[:.]/}"
  out="$WORK/$name"
  mkdir -p "$out/snapshots"
  outputs=(--trace "$out/trace" --snapshots "$out/snapshots")
  [ "$record" -eq 1 ] && outputs+=(--record "$out/show.gif")
  echo "== headless show at $clock"
  start=$SECONDS
  status=0
  run_checked "$name" "$BUILD/mathgallery" --headless --count-ns 0 --clock "$clock" \
    "${outputs[@]}" || status=$?
  if [ "$status" -eq 86 ] || [ "$status" -eq 87 ]; then
    fail "$name: a sanitizer stopped the show (status $status)"
  fi
  last="$(tail -n 1 "$out/trace" 2>/dev/null || true)"
  if [ "$status" -eq 0 ] && [ "$last" = "end" ]; then
    :
  elif [ "$status" -eq 1 ] && [[ "$last" == fault* ]]; then
    echo "note: the show at $clock ended in a fault of the program: $last"
  else
    fail "$name: status $status, last trace line '$last'"
  fi
  echo "clean: $(wc -l <"$out/trace") trace lines," \
    "$(find "$out/snapshots" -name '*.png' | wc -l) snapshots, $((SECONDS - start)) s"
done

echo "sanitize: clean"
