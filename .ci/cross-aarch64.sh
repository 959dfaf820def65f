#!/usr/bin/env bash
# The aarch64 cross build (the aarch64 preset, into build-aarch64/): the core
# program and its unit tests built with Debian's cross compiler, then the unit
# tests and the golden shows run under qemu-user (CTest runs every program through
# qemu-aarch64-static; binfmt need not be registered).
#
#   .ci/cross-aarch64.sh [CTEST ARGUMENTS]     e.g. -LE slow
set -euo pipefail

source "$(dirname "$0")/../tools/setup.sh"
install_cross_aarch64
cd "$MATHGALLERY_ROOT"
cmake --preset aarch64 >/dev/null
cmake --build --preset aarch64

file "$(preset_folder aarch64)/mathgallery" | grep -q "ARM aarch64" ||
  { echo "cross-aarch64: the program is not an aarch64 program" >&2; exit 1; }
echo "== unit tests and golden shows under qemu"
ctest --preset aarch64 --parallel "${MATHGALLERY_JOBS:-$(nproc)}" "$@"
