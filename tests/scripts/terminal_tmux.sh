#!/usr/bin/env bash
# The show in a real terminal: runs `mathgallery --terminal` in tmux panes and reads
# them back as a person would see them.
#   1. During the Rossler attractor: its equations are readable text and the picture
#      is 4:3 in half-block cells with lit points; N skips to the sphere.
#   2. During the sphere's hold: its formula is readable; a resize re-fits the picture.
#   3. Q ends the program with status 0 and the pane is back to its normal screen,
#      cursor and terminal modes.
#   4. Ctrl+C ends it with 130 and SIGTERM with 143, the terminal given back too.
#   5. P freezes the show: the last line says so, the pane and the trace stay as
#      they are, and the show goes on after P again, longer by the time frozen.
# Usage: terminal_tmux.sh PROGRAM SOURCE_DIR
set -euo pipefail

program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/support.sh"
skip_without tmux -- tmux

run=0
socket="mathgallery-terminal-test-$$-$run"
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
at_exit 'tmx kill-server 2>/dev/null'

fail() {
  echo "FAIL: $*"
  echo "--- pane:"
  tmx capture-pane -p -t show 2>/dev/null || true
  exit 1
}

# The pane runs a small script: it notes the terminal's modes, marks the normal
# screen, runs the program in the foreground, and reports its status and whether
# the modes came back.
cat >"$work/pane.sh" <<'EOF'
work=$1; shift
before=$(stty -g)
echo "normal screen before the show"
started=$(date +%s.%N)
bash -c 'echo $$ >"$0/pid"; exec "$@"' "$work" "$@"
status=$?
ended=$(date +%s.%N)
after=$(stty -g)
[ "$before" = "$after" ] && same=yes || same=no
echo "status=$status modes-restored=$same"
echo "$status $same $(awk -v s="$started" -v e="$ended" 'BEGIN { printf "%.2f", e - s }')" >"$work/done"
exec sleep 600
EOF

# Cell picture of a capture made with -e: the bounding box of the cells with a
# background colour of their own (the picture; the bars keep the terminal's), and
# the number of lit samples (any colour but black) in it.
cat >"$work/cells.pl" <<'EOF'
use strict; use warnings;
binmode STDIN, ':utf8';  # perl-base alone: no Encode module needed
my ($fg, $bg) = ('', '');
my ($left, $top, $right, $bottom) = (1e9, 1e9, -1, -1);
my $lit = 0;
my $y = 0;
while (my $line = <STDIN>) {
  chomp $line;
  my $x = 0;
  while (length $line) {
    if ($line =~ s/^\e\[([0-9;]*)m//) {
      my @p = split /;/, ($1 eq '' ? '0' : $1);
      while (@p) {
        my $c = shift @p;
        if ($c == 0) { ($fg, $bg) = ('', ''); }
        elsif ($c == 39) { $fg = ''; }
        elsif ($c == 49) { $bg = ''; }
        elsif ($c == 38 || $c == 48) {
          my $kind = shift @p;
          my $v = $kind == 2 ? join(',', splice(@p, 0, 3)) : 'p' . shift(@p);
          if ($c == 38) { $fg = $v } else { $bg = $v }
        }
      }
      next;
    }
    if ($line =~ s/^\e[^a-zA-Z]*[a-zA-Z]//) { next; }
    my $ch = substr($line, 0, 1, '');
    if ($bg ne '') {
      $left = $x if $x < $left; $right = $x if $x > $right;
      $top = $y if $y < $top; $bottom = $y if $y > $bottom;
      my $black = $bg eq '0,0,0' || $bg eq 'p16';
      $lit++ if !$black;
      $lit++ if $ch eq "\x{2584}" && $fg ne '' && $fg ne '0,0,0' && $fg ne 'p16';
    }
    $x++;
  }
  $y++;
}
if ($right < 0) { print "none\n"; exit; }
printf "%d %d %d %d %d\n", $left, $top, $right - $left + 1, $bottom - $top + 1, $lit;
EOF

start_show() {  # start_show COLUMNS ROWS PROGRAM-ARGS...
  local columns=$1 rows=$2
  shift 2
  rm -f "$work/done" "$work/pid"
  # Each run on a server of its own: a server still shutting down keeps its socket.
  tmx kill-server 2>/dev/null || true
  run=$((run + 1))
  socket="mathgallery-terminal-test-$$-$run"
  tmx new-session -d -s show -x "$columns" -y "$rows" \
    "COLORTERM=truecolor LC_ALL=C.UTF-8 bash $work/pane.sh $work $program $*"
  tmx set-option -g window-size manual
}

# The waits are generous (a loaded machine with two processors can take many seconds
# to start a program) and say how the program is doing when they give up; what it
# printed is in the pane, which fail shows.
how_it_is() {
  if [ -s "$work/done" ]; then
    echo "the program ended with status $(cut -d' ' -f1 "$work/done")"
  elif [ -s "$work/pid" ] && running "$(cat "$work/pid")"; then
    echo "the program is still running"
  else
    echo "the program has not started"
  fi
}

# wait_for TEXT: until the pane shows TEXT; fails at once when the program ends first.
pane_shows() { tmx capture-pane -p -t show | grep -qF -- "$1"; }
wait_for() {
  local text="$1"
  within 60 eval 'pane_shows "$text" || [ -s "$work/done" ]' || true
  pane_shows "$text" || fail "no '$text' in the pane: $(how_it_is)"
}

wait_done() {
  within 60 test -s "$work/done" || fail "the program did not end: $(how_it_is)"
}

picture() { tmx capture-pane -p -e -t show | perl "$work/cells.pl"; }
# Whether the picture has some points drawn.
points_drawn() {
  local _left _top _width _height lit
  read -r _left _top _width _height lit <<<"$(picture)" && ((lit > 20))
}
wait_for_points() { within 60 points_drawn || fail "no points drawn: $(how_it_is)"; }

# expect_picture COLUMNS ROWS: the picture fills the pane's height at 4:3, centred.
expect_picture() {
  local columns=$1 rows=$2 shape
  shape=$(picture)
  read -r left top width height lit <<<"$shape" || fail "no picture in the pane"
  local want_height=$rows want_width=$(((8 * rows + 1) / 3))
  ((want_height * 8 <= columns * 3)) || fail "test sizes must be limited by height"
  [ "$width $height" = "$want_width $want_height" ] ||
    fail "picture $width x $height cells in $columns x $rows, want $want_width x $want_height"
  [ "$left $top" = "$(((columns - want_width) / 2)) 0" ] || fail "picture at $left,$top: not centred"
  ((lit > 20)) || fail "only $lit lit samples in the picture"
  echo "ok: picture $width x $height cells ($((width)) x $((2 * height)) samples) at $left,$top, $lit lit samples in a $columns x $rows pane"
}

expect_given_back() {  # expect_given_back STATUS
  read -r status same _ <"$work/done"
  [ "$status" = "$1" ] || fail "exit status $status, want $1"
  [ "$same" = yes ] || fail "terminal modes not restored"
  [ "$(tmx display -p -t show '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
  [ "$(tmx display -p -t show '#{cursor_flag}')" = 1 ] || fail "cursor still hidden"
  tmx capture-pane -p -t show | grep -qF "normal screen before the show" ||
    fail "the normal screen did not come back"
  echo "ok: status $1, normal screen, cursor and modes back"
}

# 1 and 2: the attractor, N, the sphere's hold, a resize, Q.
start_show 100 30 --terminal --count-ns 1000 --clock 12:00:00.00
wait_for "D1 = -Y - Z"
tmx capture-pane -p -t show | tail -n 1 | grep -qF "1/7 The R" ||
  fail "the last line does not name the first demonstration: $(tmx capture-pane -p -t show | tail -n 1)"
wait_for "D3 = 1 / 5 + Z * (x - 5.7)"
wait_for_points
tmx capture-pane -p -t show | grep -qF "D2 = x + Y / 5" || fail "second equation"
[ "$(tmx display -p -t show '#{alternate_on}')" = 1 ] || fail "not on the alternate screen"
[ "$(tmx display -p -t show '#{cursor_flag}')" = 0 ] || fail "cursor shown during the show"
expect_picture 100 30
echo "ok: the Rossler equations are readable"

tmx send-keys -t show n
wait_for "x = SIN(m) * COS(N)"
wait_for "2/7 A sphere of dots"
# The sphere is drawn in about 3 s, then held for 10 s: the checks below come early
# in its drawing, well before the hold ends.
wait_for_points
expect_picture 100 30
echo "ok: N skipped to the sphere; its formula is readable"

tmx resize-window -t show -x 160 -y 50
refitted() { [ "$(picture | cut -d' ' -f3,4)" = "$(((8 * 50 + 1) / 3)) 50" ]; }
within 60 refitted || fail "the picture did not re-fit the resized pane: $(how_it_is)"
expect_picture 160 50
tmx capture-pane -p -t show | grep -qF "x = SIN(m) * COS(N)" || fail "formula after the resize"
echo "ok: the picture re-fits a resized pane"

tmx send-keys -t show q
wait_done
expect_given_back 0

# 3: Ctrl+C.
start_show 100 30 --terminal --count-ns 1000
wait_for "D1 = -Y - Z"
tmx send-keys -t show C-c
wait_done
expect_given_back 130

# 4: SIGTERM.
start_show 100 30 --terminal --count-ns 1000
wait_for "D1 = -Y - Z"
kill -TERM "$(cat "$work/pid")"
wait_done
expect_given_back 143

# 5: P, and P again.
start_show 100 30 --terminal --count-ns 200 --clock 12:00:00.00 --to 1 --trace "$work/trace"
wait_for "D1 = -Y - Z"
tmx send-keys -t show p
frozen_at=$(date +%s.%N)
wait_for "frozen"
tmx capture-pane -p -t show | tail -n 1 | grep -qE "1/7 The R.*frozen" ||
  fail "the last line does not say the show is frozen: $(tmx capture-pane -p -t show | tail -n 1)"
sleep 0.3
# The trace is written under a temporary name beside it until the show ends.
trace_size() { stat -c %s "$work"/trace.*.part; }
trace_before=$(trace_size) || fail "no trace is being written while frozen"
pane_before=$(tmx capture-pane -p -e -t show)
sleep 2
[ "$(trace_size)" = "$trace_before" ] || fail "the trace grew while frozen"
[ "$(tmx capture-pane -p -e -t show)" = "$pane_before" ] || fail "the pane changed while frozen"
tmx send-keys -t show p
resumed_at=$(date +%s.%N)
within 60 eval '! pane_shows frozen || [ -s "$work/done" ]' || true
pane_shows frozen && fail "still frozen after P again: $(how_it_is)"
wait_done
expect_given_back 0
read -r _ _ took <"$work/done"
frozen=$(awk -v f="$frozen_at" -v r="$resumed_at" 'BEGIN { printf "%.2f", r - f }')
awk -v t="$took" -v f="$frozen" 'BEGIN { exit !(t >= 6 + f - 0.3) }' ||
  fail "the show took ${took}s: it did not make up for ${frozen}s frozen"
tail -n 1 "$work/trace" | grep -qx end || fail "the frozen show's trace did not end"
echo "ok: frozen for ${frozen}s with the pane and trace held; the 6 s show took ${took}s"

echo "all terminal checks passed"
