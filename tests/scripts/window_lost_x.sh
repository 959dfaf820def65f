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
source "$(dirname "${BASH_SOURCE[0]}")/window_show.sh"

start_drawing_show --record "$work/show.gif"
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=
wait_for_show_end "without its X server"
expect_hangup_ending "lost the connection to the X display"
echo "lost X connection: status 129, trace and recording complete, nothing left behind"
