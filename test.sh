#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
source "$(dirname "$0")/tools/setup.sh"
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
install_missing_commands "${WEB_TEST_COMMANDS[@]}"
build_mathgallery
ctest --test-dir "$MATHGALLERY_BUILD" --output-on-failure --parallel "$(nproc)"
