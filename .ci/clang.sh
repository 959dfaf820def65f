#!/usr/bin/env bash
# The core built with Clang instead of GCC (the clang preset, into build-clang/): the
# same unit tests and golden shows must pass, so the arithmetic gives the same bits
# whichever compiler built it.
#
#   .ci/clang.sh [CTEST ARGUMENTS]
set -euo pipefail

source "$(dirname "$0")/../tools/setup.sh"
install_missing clang
cd "$MATHGALLERY_ROOT"
cmake --preset clang >/dev/null
cmake --build --preset clang
ctest --preset clang --parallel "${MATHGALLERY_JOBS:-$(nproc)}" "$@"
