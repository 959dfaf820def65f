#!/usr/bin/env bash
# Installs what the build needs (Debian packages), then configures and builds in
# release mode. Sourced by play.sh and test.sh; safe to run again and again.
set -euo pipefail

MATHGALLERY_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
MATHGALLERY_BUILD="${MATHGALLERY_BUILD:-$MATHGALLERY_ROOT/build}"

BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config libpng-dev libcli11-dev
  libsdl2-dev libgif-dev googletest libgtest-dev libgmock-dev libbenchmark-dev)
# What the tests use besides: a virtual X server and tools to look at it, a
# terminal multiplexer, a memory checker, clang for the fuzzer, MPFR as the reference
# of the trigonometric functions, and the validators of the installed files and the
# Debian package (file is what CPack finds the program's libraries with).
TEST_PACKAGES=(xvfb xauth xdotool x11-utils imagemagick tmux valgrind clang libclang-rt-14-dev
  giflib-tools libmpfr-dev desktop-file-utils appstream lintian file man-db)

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
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "${missing[@]}"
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

build_mathgallery() {
  cmake -S "$MATHGALLERY_ROOT" -B "$MATHGALLERY_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$MATHGALLERY_BUILD" --parallel
}

# Builds the web page and serves it on 127.0.0.1 at a free port, printing the address.
serve_web_page() {
  local site
  site=$("$MATHGALLERY_ROOT/web/build.sh" "${MATHGALLERY_WEB_BUILD:-$MATHGALLERY_ROOT/build-web}")
  exec python3 "$MATHGALLERY_ROOT/web/serve.py" "$site"
}
