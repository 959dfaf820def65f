#!/usr/bin/env bash
# Sets up, builds everything (the release preset, into build/) and runs the whole
# test suite through CTest. Arguments go to ctest, for instance: ./test.sh -LE slow
# MATHGALLERY_JOBS: how many tests at once (default: one per processor).
source "$(dirname "$0")/tools/setup.sh"
install_missing "${PLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
install_missing_commands "${WEB_TEST_COMMANDS[@]}"
build_preset release
cd "$MATHGALLERY_ROOT"
ctest --preset release --parallel "${MATHGALLERY_JOBS:-$(nproc)}" "$@"
