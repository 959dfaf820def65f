#!/usr/bin/env bash
# Sets up, builds and plays the show. Options are passed on: ./play.sh --help
# Builds only the program (the play preset, into build-play/), without the tests'
# and benchmarks' dependencies; set-up and build messages go to standard error.
source "$(dirname "$0")/tools/setup.sh"
install_missing "${PLAY_PACKAGES[@]}"
build_preset play
exec "$(preset_folder play)/mathgallery" "$@"
