#!/usr/bin/env bash
# A cross build of the core and its unit tests (preset TARGET, into build-TARGET/) with
# Debian's cross compiler, then the unit tests and the golden shows run as that
# processor runs them: i386 on this machine itself, aarch64 and s390x under qemu-user
# (CTest runs every program through the toolchain's emulator).
#
#   .ci/cross.sh TARGET [CTEST ARGUMENTS]     TARGET: aarch64, i386 or s390x; e.g. -LE slow
set -euo pipefail

target="${1:-}"
declare -A machine=([aarch64]="ARM aarch64" [i386]="Intel 80386" [s390x]="S/390")
[ -n "${machine[$target]:-}" ] ||
  { echo "cross: which build? '$target' is none of aarch64, i386, s390x" >&2; exit 2; }
shift

source "$(dirname "$0")/../tools/setup.sh"
install_cross "$target"
cd "$MATHGALLERY_ROOT"
cmake --preset "$target" >/dev/null
cmake --build --preset "$target"

file -L "$(preset_folder "$target")/mathgallery" | grep -q "${machine[$target]}" ||
  { echo "cross: the program is not an $target program" >&2; exit 1; }
echo "== $target: unit tests and golden shows"
ctest --preset "$target" --parallel "${MATHGALLERY_JOBS:-$(nproc)}" "$@"
