# What the script tests share; each one sources this first.
#   work        a folder of the test's own, removed when the script ends
#   at_exit     runs a command when the script ends (last added, first run)
#   fail        one line saying what went wrong, status 1
#   skip_without TOOL... -- PACKAGES
#               status 77 (a skip) naming the missing tools and Debian's packages
#   within N CMD...
#               polls CMD every tenth of a second for up to N seconds
#   running PID whether process PID (a child of the script) still runs
#   how_it_went PID ERRFILE
#               for a failure: whether program PID still runs or how it ended, and
#               what it wrote on standard error (ERRFILE)
#   serve_site FOLDER
#               the page's server on FOLDER, as `server` (its process) and `address`
#   start_xvfb WxHxD
#               a virtual X server of the test's own, as DISPLAY
#   x_server_state
#               for a failure: whether that server still runs, and what it printed

work=$(mktemp -d)
exit_steps=()
at_exit() { exit_steps=("$*" "${exit_steps[@]}"); }
run_exit_steps() {
  local step
  for step in "${exit_steps[@]}"; do eval "$step" || true; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap run_exit_steps EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

skip_without() {
  local missing=() tool
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    command -v "$1" >/dev/null 2>&1 || missing+=("$1")
    shift
  done
  shift
  if [ ${#missing[@]} -gt 0 ]; then
    echo "skipped: missing ${missing[*]} (Debian: $*)"
    exit 77
  fi
}

within() {
  local tenths=$(($1 * 10))
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

running() { kill -0 "$1" 2>/dev/null; }

how_it_went() {
  local pid="$1" err="$2" state status
  if running "$pid"; then
    state="the program is still running"
  else
    wait "$pid" 2>/dev/null
    status=$?
    # A child that was already waited for has no status left to tell (127).
    [ "$status" = 127 ] && state="the program has ended" || state="the program ended with status $status"
  fi
  if [ -s "$err" ]; then
    echo "$state; its standard error: $(cat "$err")"
  else
    echo "$state; it wrote nothing on standard error"
  fi
}

# Serves the folder $1 with the page's own server (web/serve.py of the source tree
# $source), its messages in $work/server.log: sets `server` to its process and
# `address` to the address it serves at, or fails the test when it does not start.
serve_site() {
  python3 "$source/web/serve.py" "$1" >"$work/server.log" 2>&1 &
  server=$!
  at_exit 'kill "$server" 2>/dev/null'
  address=
  within 60 eval 'serving_address || ! running "$server"'
  serving_address || fail "the page's server did not start: $(how_it_went "$server" "$work/server.log")"
}
serving_address() {
  address=$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$work/server.log" | head -n 1)
  [ -n "$address" ]
}

# The server names its display on descriptor 3 once it is ready. Its number is picked
# at random far above the low ones that servers looking for a free display take first,
# so that it is not one that another test's server has just given up (other runs on the
# machine start servers of their own); a number in use makes the server end at once,
# and another is tried.
# -noreset: by default an X server resets itself whenever its last client leaves (each
# poll of xdotool, a program that ends), and a client that connects during the reset is
# dropped; on a loaded machine the reset lasts long enough for a window test's program
# to find no display and play headless.
start_xvfb() {
  local attempt
  at_exit 'kill "$xvfb_pid" 2>/dev/null'
  for attempt in 1 2 3 4 5 6 7 8; do
    Xvfb ":$((1000 + RANDOM % 30000))" -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset \
      3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    within 60 eval 'test -s "$work/display" || ! running "$xvfb_pid"'
    if [ -s "$work/display" ]; then
      export DISPLAY=":$(head -n1 "$work/display")"
      unset WAYLAND_DISPLAY
      return 0
    fi
    running "$xvfb_pid" && fail "Xvfb did not start within 60 s: $(cat "$work/xvfb.log")"
  done
  fail "Xvfb did not start: $(cat "$work/xvfb.log")"
}

x_server_state() {
  local state="the X server on $DISPLAY is running"
  running "$xvfb_pid" || state="the X server on $DISPLAY has ended"
  echo "$state; its messages: $(cat "$work/xvfb.log"); X servers here: $(pgrep -a Xvfb | tr '\n' ';')"
}
