# What the window's ending tests share: the show started in a window under Xvfb
# with a trace (and perhaps a recording), its window found, and a stop as on a
# hangup checked for what it leaves. Sourced after support.sh and start_xvfb.
show_pid=
at_exit '[ -n "$show_pid" ] && kill -KILL "$show_pid" 2>/dev/null'

# Starts the show with `$@` besides a trace in $work/trace.txt; returns once it
# draws, when the trace's temporary file has its first block (its X connection
# alone is not enough: the window is made after it). Sets show_pid.
start_drawing_show() {
  "$program" --count-ns 1000 --trace "$work/trace.txt" "$@" </dev/null >/dev/null 2>"$work/err" &
  show_pid=$!
  drawing() { [ -n "$(find "$work" -name 'trace.txt.*.part' -size +0c)" ]; }
  within 120 eval 'drawing || ! running "$show_pid"'
  drawing || fail "the show did not start drawing: $(how_it_went "$show_pid" "$work/err"); $(x_server_state)"
}

# Sets window to the show's window.
find_show_window() {
  window_of_show() { window=$(xdotool search --pid "$show_pid" 2>/dev/null | head -n1) && [ -n "$window" ]; }
  within 60 window_of_show || fail "no window of the show found: $(how_it_went "$show_pid" "$work/err")"
}

# Waits for the show's end (after $1, what ended it); sets status.
wait_for_show_end() {
  within 60 eval '! running "$show_pid"' ||
    fail "the program did not end $1: $(how_it_went "$show_pid" "$work/err")"
  wait "$show_pid"
  status=$?
  show_pid=
}

# The show stopped as on a hangup, status 129, with the one line $1 on standard
# error, its trace and recording ($work/show.gif) complete and no temporary file left.
expect_hangup_ending() {
  [ "$status" = 129 ] || fail "status $status, want 129; $(cat "$work/err")"
  [ "$(wc -l <"$work/err")" = 1 ] && grep -q "$1" "$work/err" ||
    fail "unexpected messages: $(cat "$work/err")"
  [ "$(head -c 6 "$work/show.gif")" = GIF89a ] &&
    [ "$(tail -c 1 "$work/show.gif" | od -An -tx1)" = " 3b" ] || fail "the recording is not complete"
  [ -z "$(tail -c 1 "$work/trace.txt")" ] || fail "the trace ends inside a line"
  leftovers=$(find "$work" -name '*.part')
  [ -z "$leftovers" ] || fail "left behind: $leftovers"
}
