#!/usr/bin/env bash
# A desktop lower than a title bar (640 x 32) and the largest window asked for: the
# window opens no larger than the desktop, at once, and the show plays in it.
#   $1: the program   $2: the source folder
set -u
program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/support.sh"
skip_without Xvfb xdotool -- xvfb xdotool
start_xvfb 640x32x24
show_pid=
at_exit '[ -n "$show_pid" ] && kill -KILL "$show_pid" 2>/dev/null'

"$program" --count-ns 1000 --window 16384x16384 --trace "$work/trace.txt" \
  </dev/null >/dev/null 2>"$work/err" &
show_pid=$!
drawing() { [ -n "$(find "$work" -name 'trace.txt.*.part' -size +0c)" ]; }
within 60 drawing || fail "the show did not start drawing: $(cat "$work/err")"
window_of_show() { window=$(xdotool search --pid "$show_pid" 2>/dev/null | head -n1) && [ -n "$window" ]; }
within 60 window_of_show || fail "no window of the show found"
read -r width height < <(xdotool getwindowgeometry --shell "$window" |
  awk -F= '/^WIDTH/ {w = $2} /^HEIGHT/ {h = $2} END {print w, h}')
kill -TERM "$show_pid"
wait "$show_pid"
status=$?
show_pid=
[ "$width" -le 640 ] && [ "$height" -le 32 ] || fail "a window of ${width}x${height} on a 640x32 desktop"
[ "$status" = 143 ] || fail "status $status after SIGTERM, want 143; $(cat "$work/err")"
echo "a 640x32 desktop: a window of ${width}x${height}, status 143"
