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
source "$(dirname "${BASH_SOURCE[0]}")/window_show.sh"

start_drawing_show --record "$work/show.gif"
find_show_window
xdotool windowclose "$window" || fail "xdotool could not destroy window $window"
wait_for_show_end "after its window was destroyed"
expect_hangup_ending "window was destroyed"
echo "window destroyed: status 129, trace and recording complete, nothing left behind"
