#!/usr/bin/env bash
# Installs what the build needs (Debian packages), then configures and builds in
# release mode. Sourced by play.sh and test.sh; safe to run again and again.
set -euo pipefail

MATHGALLERY_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
MATHGALLERY_BUILD="${MATHGALLERY_BUILD:-$MATHGALLERY_ROOT/build}"

BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config libpng-dev libcli11-dev
  libsdl2-dev libgif-dev googletest libgtest-dev libgmock-dev libbenchmark-dev)
# What the tests use besides: a virtual X server and tools to look at it, a
# terminal multiplexer, a memory checker, clang for the fuzzer, and MPFR as the
# reference of the trigonometric functions.
TEST_PACKAGES=(xvfb xauth xdotool x11-utils imagemagick tmux valgrind clang libclang-rt-14-dev
  giflib-tools libmpfr-dev)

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

build_mathgallery() {
  cmake -S "$MATHGALLERY_ROOT" -B "$MATHGALLERY_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$MATHGALLERY_BUILD" --parallel
}
