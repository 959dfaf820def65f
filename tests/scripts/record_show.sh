#!/usr/bin/env bash
# The whole show recorded headless at full speed: a complete GIF under 8 MB that
# the GIF tools decode; and a path that cannot be written is refused up front.
set -euo pipefail
program="$1"
source "$(dirname "${BASH_SOURCE[0]}")/support.sh"

start=$(date +%s%N)
"$program" --headless --count-ns 0 --record "$work/show.gif" </dev/null >/dev/null
end=$(date +%s%N)
size=$(stat -c %s "$work/show.gif")
echo "whole show: $size bytes in $(((end - start) / 1000000)) ms"
[ "$size" -lt $((8 * 1024 * 1024)) ] || { echo "recording is $size bytes, over 8 MB"; exit 1; }
[ "$(head -c 6 "$work/show.gif")" = "GIF89a" ] || { echo "not a GIF89a file"; exit 1; }
[ "$(ls -A "$work")" = "show.gif" ] || { echo "left behind: $(ls -A "$work")"; exit 1; }

status=0
"$program" --headless --count-ns 0 --record "$work/missing/show.gif" </dev/null \
  >/dev/null 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || { echo "unwritable path: status $status, expected 2"; exit 1; }
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -q -- "--record" "$work/err" ||
  { echo "unwritable path: unexpected message: $(cat "$work/err")"; exit 1; }

if ! command -v giftext >/dev/null; then
  echo "giftext (giflib-tools) is missing: not decoding here"
  exit 77
fi
frames=$(giftext "$work/show.gif" | grep -c '^Image #')
echo "$frames frames"
[ "$frames" -gt 0 ] || { echo "no frames decoded"; exit 1; }
