#!/usr/bin/env bash
# Builds the show's web page with emscripten (the `web` CMake preset) and prints the
# folder to publish: index.html, page.js, mathgallery.js and mathgallery.wasm.
#
#   web/build.sh [BUILD_FOLDER]     default: build-web in the source tree
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-web}"

cmake --preset web -S "$root" -B "$build" >/dev/null
cmake --build "$build" --parallel "${MATHGALLERY_JOBS:-$(nproc)}" >&2
echo "$build/web/site"
