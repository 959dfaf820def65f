#!/usr/bin/env bash
# The program's speed against its references, each from paired, interleaved runs
# of processor time (bench/paired_times.py), with callgrind's instruction counts
# beside them; the goals are printed with the figures:
#   1. the headless show at 0 ns against the x87 program: the last commit whose
#      extended type was the machine's long double, built with rintl in place of
#      nearbyintl (the same trace: checked)                          goal <= 1.0 x
#   2. --version against the same program built without the window  goal <= 1.2 x
#   3. the headless show against --version: the show's own work      goal < 10 ms
#   4. the show recorded (--record) against the bare show            goal <= 3 x
#   5. the page at count-ns=0 against the native show (wall time, web/tests/
#      measure.mjs; skipped where emscripten, Chromium or node is missing)
#                                                                    goal <= 2 x
# A benchmark, not a test: it stops only when something cannot be built or run.
#
#   bench/speed.sh [BUILD_FOLDER] [PAIRS]    default: build/ of the source tree, 20
#
# The reference programs are built once into BUILD_FOLDER/speed-cache/ (the build
# without the window again at each run, to follow the sources).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath "${1:-$root/build}")"
pairs="${2:-20}"
jobs="${MATHGALLERY_JOBS:-6}"
cache="$build/speed-cache"
program="$build/mathgallery"
show=(--headless --count-ns 0 --clock 12:34:56.78)
[ -x "$program" ] || { echo "speed: no program $program: build it first" >&2; exit 1; }
mkdir -p "$cache"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

note() { echo "speed: $*" >&2; }
compare() { python3 "$root/bench/paired_times.py" --pairs "$pairs" "$@"; }

# The extended type's header at a commit: numbers/arith.h, frame/arith.h before the
# number system had a folder of its own.
arith_at() {
  git -C "$root" show "$1:numbers/arith.h" 2>/dev/null || git -C "$root" show "$1:frame/arith.h" 2>/dev/null
}
# The last commit whose extended type was the machine's long double: the parent of
# the newest commit whose header has none, where its parent's had.
x87_commit() {
  local commit
  for commit in $(git -C "$root" rev-list HEAD -- numbers/arith.h frame/arith.h); do
    if ! grep -q "long double" <<<"$(arith_at "$commit")" &&
      grep -q "long double" <<<"$(arith_at "$commit^")"; then
      git -C "$root" rev-parse "$commit^"
      return
    fi
  done
  return 1
}

# Builds the x87 program of `commit` into the cache, once: its sources exported
# from git (no worktree of the repository), nearbyintl replaced by rintl.
build_x87() {
  local commit="$1" folder="$cache/x87-${1:0:12}"
  if [ ! -x "$folder/build/mathgallery" ]; then
    note "building the x87 program of ${commit:0:12} into $folder"
    rm -rf "$folder"
    mkdir -p "$folder/src"
    git -C "$root" archive "$commit" | tar -x -C "$folder/src"
    grep -rlZ nearbyintl "$folder/src" --include='*.cpp' --include='*.h' |
      xargs -0 -r sed -i 's/nearbyintl/rintl/g'
    cmake -S "$folder/src" -B "$folder/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_TESTING=OFF -DMATHGALLERY_BENCHMARKS=OFF >"$folder/configure.log"
    cmake --build "$folder/build" --target mathgallery --parallel "$jobs" >"$folder/build.log"
  fi
  echo "$folder/build/mathgallery"
}

# This source tree without the window, built into the cache.
build_without_window() {
  local folder="$cache/no-window"
  cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMATHGALLERY_WINDOW=OFF \
    -DBUILD_TESTING=OFF -DMATHGALLERY_BENCHMARKS=OFF >"$cache/no-window.log"
  cmake --build "$folder" --target mathgallery --parallel "$jobs" >>"$cache/no-window.log"
  echo "$folder/mathgallery"
}

# The page against the native show at 0 ns, where the tools for it are here.
page_against_native() {
  local missing=""
  for tool in em++ chromium node npm; do
    command -v "$tool" >/dev/null || missing+=" $tool"
  done
  if [ -n "$missing" ]; then
    echo "5. the page at count-ns=0 against the native show: skipped (missing:$missing)"
    return
  fi
  local site
  if ! site="$("$root/web/build.sh" "$cache/web" 2>"$cache/web.log")"; then
    echo "5. the page at count-ns=0 against the native show: skipped (the page did not build: $cache/web.log)"
    return
  fi
  if ! (cd "$root/web/tests" && { [ -d node_modules ] || npm ci --silent >"$cache/npm.log" 2>&1; }); then
    echo "5. the page at count-ns=0 against the native show: skipped (npm ci failed: $cache/npm.log)"
    return
  fi
  python3 "$root/web/serve.py" "$site" >"$work/serve.out" &
  local server=$!
  for _ in $(seq 100); do
    grep -q 'http://' "$work/serve.out" && break
    sleep 0.1
  done
  local url
  url="$(grep -o 'http://[^ ]*' "$work/serve.out" | head -n1)"
  node "$root/web/tests/measure.mjs" --count-ns-0 "$pairs" "$url" "$site" "$program" || true
  kill "$server"
  wait "$server" 2>/dev/null || true
}

commit="$(x87_commit)" || { note "no commit with an x87 extended type in the history"; exit 1; }
x87="$(build_x87 "$commit")"
no_window="$(build_without_window)"

"$program" "${show[@]}" --trace "$work/trace.txt" >/dev/null
"$x87" "${show[@]}" --trace "$work/x87-trace.txt" >/dev/null
if cmp -s "$work/trace.txt" "$work/x87-trace.txt"; then
  trace="the same trace"
else
  trace="TRACES DIFFER: $(cmp "$work/trace.txt" "$work/x87-trace.txt" 2>&1 | head -n1)"
fi

echo "mathgallery speed, $pairs pairs of runs each, $(nproc) processors, $(date -u +%Y-%m-%dT%H:%MZ)"
compare "1. the headless show at 0 ns against the x87 program of ${commit:0:12} ($trace)" \
  "<= 1.0 x" -- "$program" "${show[@]}" -- "$x87" "${show[@]}"
compare "2. --version against the same program built without the window" "<= 1.2 x" \
  -- "$program" --version -- "$no_window" --version
compare "3. the headless show against --version: the difference is the show's own work" \
  "a difference under 10 ms" -- "$program" "${show[@]}" -- "$program" --version
compare "4. the show recorded against the bare show" "<= 3 x" \
  -- "$program" "${show[@]}" --record "$work/show.gif" -- "$program" "${show[@]}"
page_against_native
