#!/usr/bin/env bash
# A desktop lower than a title bar (640 x 32) and the largest window asked for: the
# window opens no larger than the desktop, at once, and the show plays in it.
#   $1: the program   $2: the source folder
set -u
program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/support.sh"
skip_without Xvfb xdotool -- xvfb xdotool
start_xvfb 640x32x24
source "$(dirname "${BASH_SOURCE[0]}")/window_show.sh"

start_drawing_show --window 16384x16384
find_show_window
read -r width height < <(xdotool getwindowgeometry --shell "$window" |
  awk -F= '/^WIDTH/ {w = $2} /^HEIGHT/ {h = $2} END {print w, h}')
kill -TERM "$show_pid"
wait_for_show_end "after SIGTERM"
[ "$width" -le 640 ] && [ "$height" -le 32 ] || fail "a window of ${width}x${height} on a 640x32 desktop"
[ "$status" = 143 ] || fail "status $status after SIGTERM, want 143; $(cat "$work/err")"
echo "a 640x32 desktop: a window of ${width}x${height}, status 143"
