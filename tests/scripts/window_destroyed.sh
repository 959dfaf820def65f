#!/usr/bin/env bash
# The window destroyed by another X client (`xdotool windowclose`, as a window
# manager's force close may do): the X display has gone away for the show, which
# stops as on a hangup, status 129, with its trace and recording completed, one line
# on standard error and no temporary file left.
#   $1: the program   $2: the source folder
set -u
program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/support.sh"
skip_without Xvfb xdotool -- xvfb xdotool
start_xvfb 1024x768x24
show_pid=
at_exit '[ -n "$show_pid" ] && kill -KILL "$show_pid" 2>/dev/null'

"$program" --count-ns 1000 --trace "$work/trace.txt" --record "$work/show.gif" \
  </dev/null >/dev/null 2>"$work/err" &
show_pid=$!
# The window is up once the show draws: the trace's temporary file has its first block.
drawing() { [ -n "$(find "$work" -name 'trace.txt.*.part' -size +0c)" ]; }
within 60 drawing || fail "the show did not start drawing: $(cat "$work/err")"
window_of_show() { window=$(xdotool search --pid "$show_pid" 2>/dev/null | head -n1) && [ -n "$window" ]; }
within 60 window_of_show || fail "no window of the show found"
xdotool windowclose "$window" || fail "xdotool could not destroy window $window"
within 60 eval '! kill -0 "$show_pid" 2>/dev/null' || fail "the program did not end"
wait "$show_pid"
status=$?
show_pid=

[ "$status" = 129 ] || fail "status $status, want 129; $(cat "$work/err")"
[ "$(wc -l <"$work/err")" = 1 ] && grep -q "window was destroyed" "$work/err" ||
  fail "unexpected messages: $(cat "$work/err")"
[ "$(head -c 6 "$work/show.gif")" = GIF89a ] && [ "$(tail -c 1 "$work/show.gif" | od -An -tx1)" = " 3b" ] ||
  fail "the recording is not complete"
[ -z "$(tail -c 1 "$work/trace.txt")" ] || fail "the trace ends inside a line"
leftovers=$(find "$work" -name '*.part')
[ -z "$leftovers" ] || fail "left behind: $leftovers"
echo "window destroyed: status 129, trace and recording complete, nothing left behind"
