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
# validators of the installed files and the Debian package (xmllint reads the
# scalable icon; file is what CPack finds the program's libraries with).
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  xvfb xauth xdotool x11-utils imagemagick tmux valgrind clang libclang-rt-14-dev giflib-tools
  libmpfr-dev desktop-file-utils appstream lintian file man-db libxml2-utils)
# The cross builds (presets aarch64, i386 and s390x): Debian's cross compiler and its
# C library, qemu for the processors this machine cannot run, and the target's libpng,
# zlib and MPFR (with GMP, for the tests) unpacked from Debian's archive into a folder
# of their own (see install_cross). They are not installed as :ARCH packages: dpkg wants
# every library it holds for two architectures at one version, and the archive's
# architectures do not always have the same one (security updates reach s390x later).
declare -gA CROSS_PACKAGES=(
  [aarch64]="g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user-static"
  [i386]="g++-i686-linux-gnu libc6-dev-i386-cross"
  [s390x]="g++-s390x-linux-gnu libc6-dev-s390x-cross qemu-user-static")
# The same for every target: GoogleTest's sources, and the tools the scripts use.
CROSS_COMMON_PACKAGES=(googletest pkg-config file)
# Debian's name of each target's architecture.
declare -gA CROSS_DEBIAN_ARCHITECTURES=([aarch64]=arm64 [i386]=i386 [s390x]=s390x)
CROSS_TARGET_LIBRARIES=(libpng16-16 libpng-dev zlib1g zlib1g-dev libmpfr6 libmpfr-dev libgmp10
  libgmp-dev)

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

# Installs what cross build $1 (aarch64, i386, s390x) needs and unpacks its target
# libraries into cross_libraries_folder.
install_cross() {
  local target="$1"
  [ -n "${CROSS_PACKAGES[$target]:-}" ] ||
    { echo "setup: no cross build named '$target' (aarch64, i386, s390x)" >&2; return 2; }
  # shellcheck disable=SC2086  # a list of package names
  install_missing ${CROSS_PACKAGES[$target]} "${CROSS_COMMON_PACKAGES[@]}"
  unpack_target_libraries "${CROSS_DEBIAN_ARCHITECTURES[$target]}"
}

# Where the target libraries of Debian architecture $1 are unpacked; the cross
# toolchains (cmake/cross-linux-gnu.cmake) look there.
cross_libraries_folder() { echo "$MATHGALLERY_ROOT/build-cross-libraries/$1"; }

# Downloads CROSS_TARGET_LIBRARIES for Debian architecture $1 and unpacks them, once
# for each list of packages.
unpack_target_libraries() {
  local arch="$1" folder wanted
  folder="$(cross_libraries_folder "$arch")"
  wanted="${CROSS_TARGET_LIBRARIES[*]/%/:$arch}"
  [ "$(cat "$folder/unpacked" 2>/dev/null)" = "$wanted" ] && return 0
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    echo "Adding $arch as a dpkg architecture for its package lists" >&2
    as_root dpkg --add-architecture "$arch"
    as_root apt-get update -qq >&2
  fi
  echo "Unpacking into $folder: $wanted" >&2
  rm -rf "$folder"
  mkdir -p "$folder/packages"
  # shellcheck disable=SC2086  # a list of package names
  (cd "$folder/packages" && { apt-get download -qq $wanted 2>/dev/null ||
    { as_root apt-get update -qq && apt-get download -qq $wanted; }; }) >&2
  local package link
  for package in "$folder"/packages/*.deb; do dpkg-deb -x "$package" "$folder"; done
  # A link to an absolute path (libz.so) means the same path in the folder.
  find "$folder" -type l -lname '/*' -print0 | while IFS= read -r -d '' link; do
    ln -sfn "$folder$(readlink "$link")" "$link"
  done
  echo "$wanted" >"$folder/unpacked"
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
