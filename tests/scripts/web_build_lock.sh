#!/usr/bin/env bash
# Two page builds at once in one folder (two ./play.sh --web): one waits for the
# other, and both give the finished page. A server started while a build runs serves
# the page once it is finished, and a later build does not change what it serves.
#   $1: the program (not used)   $2: the source folder
set -u
source=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/support.sh"
skip_without python3 flock -- python3 util-linux

# The server and the lock, on a page of the test's own.
site="$work/site" lock="$work/build.lock"
mkdir "$site"
echo first >"$site/index.html"
exec 8>>"$lock"
flock 8 # as a build in progress holds it
mkdir "$work/tmp"
TMPDIR="$work/tmp" python3 "$source/web/serve.py" "$site" --lock "$lock" >"$work/server.log" 2>&1 &
server=$!
at_exit 'kill "$server" 2>/dev/null'
waiting_for_the_lock() { grep -q -- "-> FLOCK .* $server " /proc/locks; }
within 30 waiting_for_the_lock || fail "the server did not wait for the build: $(cat "$work/server.log")"
echo finished >"$site/index.html"
flock -u 8 # the build is done
address=
served() {
  address=$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$work/server.log" | head -n 1)
  [ -n "$address" ]
}
within 30 served || fail "the server did not start: $(cat "$work/server.log")"
fetch() { python3 -c 'import sys, urllib.request; sys.stdout.write(urllib.request.urlopen(sys.argv[1]).read().decode())' "$1"; }
[ "$(fetch "$address")" = finished ] || fail "served $(fetch "$address"), not the finished page"
echo later >"$site/index.html" # a later build
[ "$(fetch "$address")" = finished ] || fail "a later build changed the page served"
kill "$server"
wait "$server"
[ -z "$(ls -A "$work/tmp")" ] || fail "the server left its copy behind: $(ls "$work/tmp")"
echo "the server waited for the build and serves its finished page"

# Two builds at once, where emscripten is installed.
for tool in em++ cmake ninja; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "skipped the two builds: missing $tool (Debian: emscripten cmake ninja-build)"
    exit 0
  }
done
# A fresh folder, so that both really build.
build="$work/web-build"
jobs=${MATHGALLERY_JOBS:-3}
MATHGALLERY_JOBS=$jobs "$source/web/build.sh" "$build" >"$work/first" 2>"$work/first.log" &
first=$!
MATHGALLERY_JOBS=$jobs "$source/web/build.sh" "$build" >"$work/second" 2>"$work/second.log" &
second=$!
wait "$first" || fail "the first build failed: $(tail -n 5 "$work/first.log")"
wait "$second" || fail "the second build failed: $(tail -n 5 "$work/second.log")"
[ "$(cat "$work/first")" = "$build/web/site" ] && [ "$(cat "$work/second")" = "$build/web/site" ] ||
  fail "the builds named $(cat "$work/first") and $(cat "$work/second")"
for file in index.html page.js mathgallery.js mathgallery.wasm; do
  [ -s "$build/web/site/$file" ] || fail "the page has no $file"
done
echo "two builds at once: both finished the page"
