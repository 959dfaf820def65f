#!/usr/bin/env bash
# Installs what a build needs (Debian packages) and builds CMake presets
# (CMakePresets.json). Sourced by play.sh, test.sh and the scripts in .ci/; safe to
# run again and again. Every message goes to standard error, so that a program run
# after it owns standard output (./play.sh --trace -).
set -euo pipefail

MATHGALLERY_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The program: a compiler, CMake, and the libraries of its parts.
PLAY_PACKAGES=(build-essential cmake ninja-build pkg-config libpng-dev libcli11-dev
  libsdl2-dev libgif-dev)
# The tests and benchmarks besides: GoogleTest, Google Benchmark, zlib, a virtual X
# server and tools to look at it, a terminal multiplexer, a memory checker, clang for
# the fuzzer, MPFR as the reference of the trigonometric functions, and the
# validators of the installed files and the Debian package (file is what CPack finds
# the program's libraries with).
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  xvfb xauth xdotool x11-utils imagemagick tmux valgrind clang libclang-rt-14-dev giflib-tools
  libmpfr-dev desktop-file-utils appstream lintian file man-db)
# The aarch64 cross build (the aarch64 preset): the cross compiler, qemu, and the
# arm64 libpng, zlib and MPFR (for the tests) from Debian's multiarch archive (see
# install_cross_aarch64).
CROSS_AARCH64_PACKAGES=(g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user-static googletest
  pkg-config libpng-dev:arm64 zlib1g-dev:arm64 libmpfr-dev:arm64)

# The web page: emscripten builds it, Chromium (headless) and npm's playwright-core
# test it, python3 serves it. Asked for by command, not by package: a machine may
# have its node and npm from elsewhere than Debian, and Debian's npm would clash.
WEB_TEST_COMMANDS=(em++:emscripten chromium:chromium node:nodejs npm:npm python3:python3)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    as_root apt-get update -qq >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "${missing[@]}" >&2
  fi
}

# Installs the packages of the COMMAND:PACKAGE pairs whose command is missing.
install_missing_commands() {
  local packages=()
  for pair in "$@"; do
    command -v "${pair%%:*}" >/dev/null 2>&1 || packages+=("${pair#*:}")
  done
  if [ ${#packages[@]} -gt 0 ]; then install_missing "${packages[@]}"; fi
}

# The cross packages need arm64 as a second dpkg architecture.
install_cross_aarch64() {
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    echo "Adding arm64 as a dpkg architecture for the aarch64 libraries" >&2
    as_root dpkg --add-architecture arm64
  fi
  install_missing "${CROSS_AARCH64_PACKAGES[@]}"
}

# Configures preset $1 the first time and builds it; more arguments go to the build
# (--target NAME). Quiet when everything is up to date.
build_preset() {
  local preset="$1"
  shift
  local folder
  folder="$(preset_folder "$preset")"
  if [ ! -f "$folder/CMakeCache.txt" ]; then
    (cd "$MATHGALLERY_ROOT" && cmake --preset "$preset") >&2
  fi
  local status
  set +e
  (cd "$MATHGALLERY_ROOT" && cmake --build --preset "$preset" "$@") 2>&1 |
    grep --line-buffered -vx 'ninja: no work to do.' >&2
  status=${PIPESTATUS[0]}
  set -e
  return "$status"
}

# The build folder of a preset: build/ for release, build-NAME for the others.
preset_folder() {
  if [ "$1" = release ]; then echo "$MATHGALLERY_ROOT/build"; else echo "$MATHGALLERY_ROOT/build-$1"; fi
}

# Builds the web page and serves it on 127.0.0.1 at a free port, printing the address.
# The server serves a copy of the page taken under the build's lock: a finished build,
# which another ./play.sh --web building meanwhile does not change.
serve_web_page() {
  local build=${MATHGALLERY_WEB_BUILD:-$MATHGALLERY_ROOT/build-web} site
  site=$("$MATHGALLERY_ROOT/web/build.sh" "$build")
  exec python3 "$MATHGALLERY_ROOT/web/serve.py" "$site" --lock "$build/build.lock"
}
