#!/usr/bin/env bash
# The whole headless show, with its trace and snapshots (and a recording where the
# build records), under valgrind's memcheck: no invalid access, no use of an
# uninitialised value, nothing definitely or indirectly lost at the end.
#
#   valgrind_show.sh PROGRAM SOURCE_DIR
set -uo pipefail

program="$1"

if ! command -v valgrind >/dev/null 2>&1; then
  echo "valgrind_show: skipped: valgrind is not installed"
  exit 77
fi
# A program built with AddressSanitizer reserves the address space valgrind needs.
if grep -q "__asan_init" "$program"; then
  echo "valgrind_show: skipped: the program is built with AddressSanitizer"
  exit 77
fi

source "$(dirname "${BASH_SOURCE[0]}")/support.sh"
mkdir "$work/snapshots"

show=("$program" --headless --count-ns 0 --clock 12:34:56.78
  --trace "$work/trace" --snapshots "$work/snapshots")
# Builds without a recorder refuse --record with status 2; record where it can.
if "$program" --headless --count-ns 0 --clock 00:00:00.00 --record "$work/probe.gif" \
  >/dev/null 2>"$work/probe.err" || ! grep -q "cannot record" "$work/probe.err"; then
  show+=(--record "$work/show.gif")
fi
rm -f "$work/probe.gif"

valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
  --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
  --track-origins=yes --log-file="$work/memcheck.log" "${show[@]}"
status=$?

if [ "$status" -ne 0 ]; then
  cat "$work/memcheck.log"
  if [ "$status" -eq 99 ]; then
    echo "valgrind_show: memcheck found errors"
  else
    echo "valgrind_show: the show ended with status $status"
  fi
  exit 1
fi
if [ "$(tail -n 1 "$work/trace")" != "end" ]; then
  echo "valgrind_show: the trace does not end with 'end'"
  exit 1
fi
grep -E "ERROR SUMMARY|in use at exit" "$work/memcheck.log" | sed 's/^==[0-9]*== //'
echo "valgrind_show: clean ($(wc -l <"$work/trace") trace lines," \
  "$(find "$work/snapshots" -name '*.png' | wc -l) snapshots)"
