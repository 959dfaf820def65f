#!/usr/bin/env bash
# The X server going away under the window (a lost remote desktop, a crashed
# server): the show stops as on a hangup, status 129, with its trace and recording
# completed and no temporary file left.
#   $1: the program   $2: the source folder
set -u
program=$(realpath "$1")
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "skipped: Xvfb is missing (Debian: xvfb)"
  exit 77
fi

work=$(mktemp -d)
xvfb_pid=
show_pid=
cleanup() {
  [ -n "$show_pid" ] && kill -KILL "$show_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
# Polls for up to $1 seconds until the command after it succeeds.
within() {
  local tenths=$(($1 * 10))
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
within 30 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY

"$program" --count-ns 1000 --trace "$work/trace.txt" --record "$work/show.gif" \
  </dev/null >/dev/null 2>"$work/err" &
show_pid=$!
# Connected: the program's only socket is its connection to the X server.
connected() { ls -l "/proc/$show_pid/fd" 2>/dev/null | grep -q socket; }
within 60 connected || fail "the program did not connect to the X server: $(cat "$work/err")"
sleep 1
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=
within 60 eval '! kill -0 "$show_pid" 2>/dev/null' || fail "the program did not end"
wait "$show_pid"
status=$?
show_pid=

[ "$status" = 129 ] || fail "status $status, want 129; $(cat "$work/err")"
[ "$(wc -l <"$work/err")" = 1 ] && grep -q "lost the connection to the X display" "$work/err" ||
  fail "unexpected messages: $(cat "$work/err")"
[ "$(head -c 6 "$work/show.gif")" = GIF89a ] && [ "$(tail -c 1 "$work/show.gif" | od -An -tx1)" = " 3b" ] ||
  fail "the recording is not complete"
[ -z "$(tail -c 1 "$work/trace.txt")" ] || fail "the trace ends inside a line"
leftovers=$(find "$work" -name '*.part')
[ -z "$leftovers" ] || fail "left behind: $leftovers"
echo "lost X connection: status 129, trace and recording complete, nothing left behind"
