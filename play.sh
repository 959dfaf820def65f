#!/usr/bin/env bash
# Sets up, builds and plays the show. Options are passed on: ./play.sh --help
source "$(dirname "$0")/tools/setup.sh"
install_missing "${BUILD_PACKAGES[@]}"
build_mathgallery
exec "$MATHGALLERY_BUILD/mathgallery" "$@"
