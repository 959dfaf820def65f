#!/usr/bin/env bash
# Outputs whose names the system cannot look up: in a folder another user cannot
# search, and a name longer than a file system takes. Each is refused with the
# system's reason, status 2, nothing created; never as two outputs on one file.
#   $1: the program   $2: the source folder
set -u
program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/support.sh"

# One line on standard error, with `reason` in it, status 2, and nothing new in `folder`.
expect_refused() {
  local reason=$1 folder=$2
  shift 2
  "$@" </dev/null >"$work/out" 2>"$work/err"
  local status=$?
  [ "$status" = 2 ] || fail "status $status, want 2: $*; $(cat "$work/err")"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "not one line: $(cat "$work/err")"
  grep -q -- "$reason" "$work/err" || fail "the reason is not '$reason': $(cat "$work/err")"
  grep -q "other than" "$work/err" && fail "refused as one file: $(cat "$work/err")"
  [ -z "$(ls -A "$folder")" ] || fail "left in $folder: $(ls -A "$folder")"
}

long=$(printf 'n%.0s' $(seq 300))
mkdir "$work/long"
expect_refused "File name too long" "$work/long" \
  "$program" --headless --count-ns 0 --trace "$work/long/$long" --record "$work/long/$long.gif"
expect_refused "File name too long" "$work/long" \
  "$program" --headless --count-ns 0 --trace "$work/long/$long" --snapshots "$work/long/${long}s"

# Another user, where the system allows it (the tests run as root here).
if [ "$(id -u)" != 0 ] || ! command -v runuser >/dev/null; then
  echo "names too long refused; skipped the unsearchable folder: not root, or no runuser"
  exit 0
fi
shared=$(mktemp -d /tmp/mathgallery-shared.XXXXXX)
at_exit 'rm -rf "$shared"'
chmod 755 "$shared"
mkdir -m 700 "$shared/private"
cp "$program" "$shared/mathgallery" && chmod 755 "$shared/mathgallery"
runuser -u nobody -- true || fail "runuser cannot run as nobody"
expect_refused "Permission denied" "$shared/private" runuser -u nobody -- \
  "$shared/mathgallery" --headless --count-ns 0 --trace "$shared/private/t.txt" \
  --record "$shared/private/t.gif"
expect_refused "Permission denied" "$shared/private" runuser -u nobody -- \
  "$shared/mathgallery" --headless --count-ns 0 --record "$shared/private/t.gif" \
  --snapshots "$shared/private/shots"
echo "unreachable outputs refused with the system's reason"
