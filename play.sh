#!/usr/bin/env bash
# Sets up, builds and plays the show. Options are passed on: ./play.sh --help
#   ./play.sh --web    builds the web page and serves it on 127.0.0.1 (Ctrl+C ends)
source "$(dirname "$0")/tools/setup.sh"
install_missing "${BUILD_PACKAGES[@]}"
if [ "${1:-}" = "--web" ]; then
  install_missing_commands em++:emscripten python3:python3
  serve_web_page
fi
build_mathgallery
exec "$MATHGALLERY_BUILD/mathgallery" "$@"
