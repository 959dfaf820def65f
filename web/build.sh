#!/usr/bin/env bash
# Builds the show's web page with emscripten (the `web` CMake preset) and prints the
# folder to publish: index.html, page.js, mathgallery.js and mathgallery.wasm.
#
#   web/build.sh [BUILD_FOLDER]     default: build-web in the source tree
#
# One build at a time in a folder: a second one (another ./play.sh --web) waits for
# the first, holding BUILD_FOLDER/build.lock, which `serve.py --lock` also takes to
# copy a finished page.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-web}"

mkdir -p "$build"
exec 9>>"$build/build.lock"
flock 9
cmake --preset web -S "$root" -B "$build" >/dev/null 9>&-
cmake --build "$build" --parallel "${MATHGALLERY_JOBS:-$(nproc)}" >&2 9>&-
echo "$build/web/site"
