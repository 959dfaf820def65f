#!/usr/bin/env bash
# The real window on a virtual X server, checked from outside as a person would
# see it: its title (naming the demonstration), class, icon and size, a screenshot of the root window during the final
# pause against the snapshot of that moment, the N, P, F12 and Escape keys, and a
# close through the window manager protocol (WM_DELETE_WINDOW).
#   $1: the program   $2: the source folder
set -u
program=$(realpath "$1")

source "$(dirname "${BASH_SOURCE[0]}")/support.sh"
skip_without Xvfb xdotool xwininfo xprop import convert compare identify cc -- \
  xvfb xdotool x11-utils imagemagick gcc libx11-dev
if [ ! -f /usr/include/X11/Xlib.h ]; then
  echo "skipped: missing X11/Xlib.h (Debian: libx11-dev)"
  exit 77
fi

# What a window manager sends when its close button is pressed.
cat >"$work/close_window.c" <<'EOF'
#include <X11/Xlib.h>
#include <stdlib.h>
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Display* display = XOpenDisplay(NULL);
  if (!display) return 1;
  XEvent event = {0};
  event.xclient.type = ClientMessage;
  event.xclient.window = (Window)strtoul(argv[1], NULL, 0);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  Status sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XCloseDisplay(display);
  return sent ? 0 : 1;
}
EOF
cc -o "$work/close_window" "$work/close_window.c" -lX11 || fail "cannot build the close helper"

start_xvfb 1280x1024x24
show_pid=
at_exit '[ -n "$show_pid" ] && kill "$show_pid" 2>/dev/null'

clock=12:00:00.00
# The window is found by its class, the application id the desktop entry names.
app_id=org.mathgallery.mathgallery
window_id() { xdotool search --onlyvisible --class "^${app_id//./\\.}\$" 2>/dev/null | head -n1; }
window_shown() {
  shown_window=$(window_id)
  [ -n "$shown_window" ]
}
# Generous waits: a loaded machine with two processors can take many seconds to start
# a program. A wait that gives up says how the program is doing and what it printed.
# show_pid is the program, show_err its standard error.
# Sets window once the show's window is up; fails (for $1) when the program ends first.
wait_for_window() {
  within 120 eval 'window_shown || ! running "$show_pid"'
  [ -n "$shown_window" ] && window=$shown_window && return 0
  fail "no window for $1: $(how_it_went "$show_pid" "$show_err"); $(x_server_state)"
}
# Whether window $window has the title $1 (as desktops show it, in UTF-8); sets title.
read_title() {
  title=$(xprop -id "$window" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
}
titled() { read_title && [ "$title" = "$1" ]; }
# Whether the title of window $window ends in $1; sets title.
titled_ending() { read_title && [[ "$title" == *"$1" ]]; }
# Sets geometry_x, geometry_y, geometry_w, geometry_h of window $1.
geometry() {
  local info
  info=$(xwininfo -id "$1") || return 1
  geometry_x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  geometry_y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  geometry_w=$(sed -n 's/.*Width: *//p' <<<"$info")
  geometry_h=$(sed -n 's/.*Height: *//p' <<<"$info")
}
# Waits up to 60 s for the show to end after $1 (a key, a signal); sets ended_status.
wait_for_end() {
  within 60 eval '! running "$show_pid"' ||
    fail "$1 did not end the program: $(how_it_went "$show_pid" "$show_err")"
  wait "$show_pid"
  ended_status=$?
  show_pid=
}
# Fails unless the show ended with status $1 after $2.
expect_status() {
  [ "$ended_status" = "$1" ] ||
    fail "$2 ended the program with status $ended_status, not $1: $(cat "$show_err")"
}

# --- The picture: the final pause on screen matches its snapshot -------------------
"$program" --headless --count-ns 0 --clock "$clock" --snapshots "$work/reference" \
  >/dev/null 2>&1 || fail "headless reference run failed"
snapshots=$(ls "$work/reference"/*.png 2>/dev/null | wc -l)
[ "$snapshots" -gt 0 ] || fail "the headless run wrote no snapshots"
final=$(printf '%02d' "$snapshots")

# A 900 x 600 window: the 4:3 picture is 800 x 600 with a black bar of 50 each side.
"$program" --window 900x600 --count-ns 200 --clock "$clock" --snapshots "$work/shown" \
  >"$work/show.out" 2>"$work/show.err" &
show_pid=$! show_err="$work/show.err"
wait_for_window "the picture test"
xprop -id "$window" WM_CLASS | grep -qF "\"$app_id\", \"$app_id\"" ||
  fail "the window's class is not the application id: $(xprop -id "$window" WM_CLASS)"
xprop -id "$window" _NET_WM_ICON | grep -qF "Icon (32 x 32)" ||
  fail "the window has no 32 x 32 icon: $(xprop -id "$window" _NET_WM_ICON | head -c 200)"
within 60 titled "mathgallery — 1/7 The Rössler attractor" ||
  fail "the title does not name the first demonstration: '$title'"
geometry "$window" || fail "cannot read the window's geometry"
[ "$geometry_w" = 900 ] && [ "$geometry_h" = 600 ] ||
  fail "window is ${geometry_w}x${geometry_h}, asked for 900x600"
start_geometry="$geometry_x $geometry_y $geometry_w $geometry_h"
# N skips the rest of the first demonstration; its numbers still pass on exactly.
xdotool windowfocus "$window" sleep 0.2 key n
within 60 titled "mathgallery — 2/7 A sphere of dots" || fail "the title after N is '$title'"

final_pause_or_end() { [ -f "$work/shown/$final.png" ] || ! running "$show_pid"; }
within 120 final_pause_or_end
[ -f "$work/shown/$final.png" ] ||
  fail "the final pause did not begin: $(how_it_went "$show_pid" "$show_err")"
# The snapshot is written as the final pause begins. P freezes the show in it, so the
# screenshot is taken in the pause however long a loaded machine takes; the title
# says when the freeze has begun.
xdotool key p
within 60 titled_ending " · frozen" ||
  fail "P in the final pause did not freeze the show (title '$title'): $(how_it_went "$show_pid" "$show_err")"
sleep 0.3  # a frame or two, for the server to draw what the program showed
import -window root "$work/root.png" || fail "cannot take a screenshot"
geometry "$window" || fail "the window went away during the final pause"
[ "$geometry_x $geometry_y $geometry_w $geometry_h" = "$start_geometry" ] ||
  fail "the window moved or changed size with the modes: $start_geometry -> $geometry_x $geometry_y $geometry_w $geometry_h"

cmp -s "$work/shown/$final.png" "$work/reference/$final.png" ||
  fail "the windowed run's final snapshot differs from the headless one"
size=$(identify -format '%wx%h' "$work/reference/$final.png")
picture_x=$((geometry_x + 50))
convert "$work/root.png" -crop "800x600+${picture_x}+${geometry_y}" +repage \
  -sample "${size}!" "$work/sampled.png"
pixels=$(identify -format '%[fx:w*h]' "$work/reference/$final.png")
differing=$(compare -metric AE "$work/sampled.png" "$work/reference/$final.png" null: 2>&1)
lit=$(convert "$work/reference/$final.png" -fill white +opaque black -format '%[fx:mean*w*h]' info:)
echo "final pause: $size picture, ${lit%.*} lit pixels, $differing of $pixels samples differ"
[ "${lit%.*}" -gt 0 ] || fail "the final picture is empty: nothing to compare"
# Nearest-neighbour scaling to 800 x 600 and sampling back may pick a neighbour
# at a few edges; the picture is the same.
[ "$differing" -le $((pixels / 200)) ] || fail "the window does not show the snapshot"
for bar in "50x600+${geometry_x}+${geometry_y}" "50x600+$((geometry_x + 850))+${geometry_y}"; do
  brightest=$(convert "$work/root.png" -crop "$bar" +repage -format '%[fx:maxima]' info:)
  [ "$brightest" = 0 ] || fail "the bar $bar is not black"
done

xdotool key p
wait_for_end "its final pause"
expect_status 0 "the final pause"
[ -z "$(window_id)" ] || fail "the window stayed open after the end"

# --- P: the show freezes where it is and goes on where it stopped ------------------
# The Rossler attractor alone, at 200 ns a count: 4 s of points, then a 2 s final
# pause. Frozen for about 2.5 s, the show lasts that much longer.
now() { date +%s.%N; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
started=$(now)
"$program" --window 640x480 --count-ns 200 --clock "$clock" --to 1 --trace "$work/frozen.trace" \
  >/dev/null 2>"$work/freeze.err" &
show_pid=$! show_err="$work/freeze.err"
wait_for_window "the P test"
sleep 0.5
xdotool windowfocus "$window" sleep 0.2 key p
frozen_at=$(now)
within 60 titled "mathgallery — 1/7 The Rössler attractor · frozen" ||
  fail "the title while frozen is '$title': $(how_it_went "$show_pid" "$show_err")"
sleep 0.3
# The trace grows in its temporary file until the show ends; sets trace_bytes.
trace_size() {
  local part
  part=$(find "$work" -maxdepth 1 -name 'frozen.trace.*.part' | head -n1)
  [ -n "$part" ] || fail "no trace is being written while frozen"
  trace_bytes=$(stat -c %s "$part")
}
trace_size
trace_before=$trace_bytes
ticks_before=$(cpu_ticks "$show_pid")
import -window root "$work/frozen1.png" || fail "cannot take a screenshot"
sleep 2
trace_size
trace_after=$trace_bytes
ticks_after=$(cpu_ticks "$show_pid")
import -window root "$work/frozen2.png" || fail "cannot take a screenshot"
[ "$trace_before" = "$trace_after" ] ||
  fail "the trace grew while frozen: $trace_before -> $trace_after bytes"
changed=$(compare -metric AE "$work/frozen1.png" "$work/frozen2.png" null: 2>&1)
[ "$changed" = 0 ] || fail "the picture changed while frozen ($changed pixels)"
cpu=$(awk -v t=$((ticks_after - ticks_before)) -v hz="$(getconf CLK_TCK)" \
  'BEGIN { printf "%.1f", 100 * t / hz / 2 }')
echo "frozen: title, picture and trace held; ${cpu}% of a core over 2 s"
# A busy loop would take a whole core; a blocked one next to nothing.
awk -v c="$cpu" 'BEGIN { exit !(c < 25) }' || fail "the frozen show used ${cpu}% of a core"
xdotool key p
resumed_at=$(now)
within 60 titled "mathgallery — 1/7 The Rössler attractor" ||
  fail "the title after P again is '$title'"
wait_for_end "P again"
ended=$(now)
expect_status 0 "the end of the frozen show"
read -r took frozen <<<"$(awk -v s="$started" -v f="$frozen_at" -v r="$resumed_at" -v e="$ended" \
  'BEGIN { printf "%.2f %.2f", e - s, r - f }')"
echo "frozen for ${frozen}s: the 6 s show took ${took}s"
awk -v t="$took" -v f="$frozen" 'BEGIN { exit !(t >= 6 + f - 0.3) }' ||
  fail "the show took ${took}s: it did not make up for ${frozen}s frozen"
tail -n 1 "$work/frozen.trace" | grep -qx end || fail "the frozen show's trace did not end"

# --- F12, then closing the window: status 0 long before the show's end ----------
mkdir "$work/cwd"
(cd "$work/cwd" && exec "$program" --count-ns 1000 --clock "$clock" >/dev/null 2>"$work/close.err") &
show_pid=$! show_err="$work/close.err"
wait_for_window "the close test"
sleep 0.5
xdotool windowfocus "$window" sleep 0.2 key F12
within 60 test -f "$work/cwd/mathgallery-001.png" ||
  fail "F12 wrote no picture: $(how_it_went "$show_pid" "$show_err")"
grep -q "mathgallery-001.png" "$work/close.err" || fail "F12 did not say where the picture went"
[ "$(identify -format '%wx%h' "$work/cwd/mathgallery-001.png")" = 640x480 ] ||
  fail "the F12 picture is not the screen at 4:3, 640 x 480"
within 60 titled "mathgallery — 1/7 The Rössler attractor · saved $work/cwd/mathgallery-001.png" ||
  fail "the title does not say where F12's picture went: '$title'"
"$work/close_window" "$window" || fail "cannot send WM_DELETE_WINDOW"
wait_for_end "closing the window"
expect_status 0 "closing the window"

# --- Escape: status 0 at once -------------------------------------------------------
"$program" --count-ns 1000 --clock "$clock" >/dev/null 2>"$work/escape.err" &
show_pid=$! show_err="$work/escape.err"
wait_for_window "the Escape test"
sleep 0.5
xdotool windowfocus "$window" sleep 0.2 key Escape
wait_for_end Escape
expect_status 0 Escape

# --- Ctrl+C and SIGTERM: the window closes, status 130 and 143 ------------------------
for signal in INT TERM; do
  # A background job of a script starts with Ctrl+C ignored, and the program keeps
  # it so: give it the default, as a terminal's foreground job has.
  env --default-signal=INT "$program" --count-ns 1000 --clock "$clock" >/dev/null \
    2>"$work/signal.err" &
  show_pid=$! show_err="$work/signal.err"
  wait_for_window "the $signal test"
  sleep 0.5
  kill -"$signal" "$show_pid"
  wait_for_end "SIG$signal"
  expect_status "$([ "$signal" = INT ] && echo 130 || echo 143)" "SIG$signal"
done

echo "window: picture, size, N, P, F12, close, Escape and stop signals as expected"
