#!/usr/bin/env bash
# The core build (the core preset, into build-core/): no window, terminal or
# recorder. It must need only the C++ standard library and libpng, refuse the
# options of the parts it lacks, and play the headless show with its trace and
# snapshots exactly as the full build does (the golden tests, among the unit tests).
#
#   .ci/core.sh
set -euo pipefail

source "$(dirname "$0")/../tools/setup.sh"
BUILD="$(preset_folder core)"
cd "$MATHGALLERY_ROOT"
cmake --preset core >/dev/null
cmake --build --preset core

fail() {
  echo "core: $*" >&2
  exit 1
}

echo "== the libraries the core program needs"
needed="$(readelf -d "$BUILD/mathgallery" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')"
echo "$needed"
for library in $needed; do
  case "$library" in
    libstdc++.so.* | libm.so.* | libgcc_s.so.* | libc.so.* | libpng16.so.* | ld-linux*) ;;
    *) fail "the core program needs $library" ;;
  esac
done

echo "== the headless show with its trace on standard output"
trace="$("$BUILD/mathgallery" --headless --count-ns 0 --clock 12:34:56.78 --trace - </dev/null)"
[ "$(tail -n 1 <<<"$trace")" = "end" ] || fail "the trace does not end with 'end'"
echo "$(wc -l <<<"$trace") trace lines"

echo "== the options of the parts left out"
for option in "--record show.gif" "--record-from 2" "--terminal" "--window 960x720"; do
  status=0
  err="$("$BUILD/mathgallery" --count-ns 0 $option 2>&1 >/dev/null </dev/null)" || status=$?
  [ "$status" -eq 2 ] || fail "$option: status $status, expected 2"
  [ "$(wc -l <<<"$err")" -eq 1 ] && grep -q -- "${option%% *}: this build cannot" <<<"$err" ||
    fail "$option: unexpected message: $err"
  echo "$err"
done
[ ! -e show.gif ] || fail "a refused --record wrote show.gif"

echo "== unit tests and golden shows (without the slow cases)"
ctest --preset core --parallel "${MATHGALLERY_JOBS:-$(nproc)}" -LE slow
