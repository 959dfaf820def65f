#!/usr/bin/env bash
# The X server going away under the window (a lost remote desktop, a crashed
# server): the show stops as on a hangup, status 129, with its trace and recording
# completed and no temporary file left.
#   $1: the program   $2: the source folder
set -u
program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/support.sh"
skip_without Xvfb -- xvfb
start_xvfb 1024x768x24
show_pid=
at_exit '[ -n "$show_pid" ] && kill -KILL "$show_pid" 2>/dev/null'

"$program" --count-ns 1000 --trace "$work/trace.txt" --record "$work/show.gif" \
  </dev/null >/dev/null 2>"$work/err" &
show_pid=$!
# The window is up once the show draws: the trace's temporary file has its first
# block. (Its connection alone is not enough: the window is made after it.)
drawing() { [ -n "$(find "$work" -name 'trace.txt.*.part' -size +0c)" ]; }
within 120 eval 'drawing || ! running "$show_pid"'
drawing || fail "the show did not start drawing: $(how_it_went "$show_pid" "$work/err"); $(x_server_state)"
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=
within 60 eval '! running "$show_pid"' ||
  fail "the program did not end without its X server: $(how_it_went "$show_pid" "$work/err")"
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
