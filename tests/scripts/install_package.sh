#!/usr/bin/env bash
# Installing and packaging, as a user or a distribution would:
#   1. `cmake --install` into a temporary prefix puts the program in bin/ (its
#      window module in lib/mathgallery/modules/, where the installed program finds it), the
#      desktop entry, the AppStream metadata, the manual page and the icons at
#      their sizes where desktops look for them; the validators accept them, and
#      the installed program writes the show's 13 snapshots.
#   2. `cpack` makes a Debian package whose dependencies are the runtime libraries
#      (SDL2, libpng, giflib), never development packages; lintian finds no error;
#      the program unpacked from it runs.
# Usage: install_package.sh PROGRAM SOURCE_DIR   (PROGRAM in its build folder)
set -euo pipefail
program=$(realpath "$1")
build=$(dirname "$program")

source "$(dirname "${BASH_SOURCE[0]}")/support.sh"
skip_without desktop-file-validate appstreamcli lintian dpkg-deb dpkg-shlibdeps file man cpack -- \
  desktop-file-utils appstream lintian dpkg-dev file man-db cmake
id=$(sed -n 's/^MATHGALLERY_APP_ID:STRING=//p' "$build/CMakeCache.txt")
[ -n "$id" ] || fail "no MATHGALLERY_APP_ID in $build/CMakeCache.txt"

# A PNG's width and height, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'; }

# Runs `PROGRAM` headless at a fixed clock and checks its 13 snapshots.
writes_snapshots() {
  "$1" --headless --count-ns 0 --clock 12:34:56.78 --snapshots "$2" >/dev/null ||
    fail "$1 did not run"
  local pictures
  pictures=$(ls "$2"/*.png | wc -l)
  [ "$pictures" = 13 ] || fail "$1 wrote $pictures snapshots, not 13"
}

# Runs `PROGRAM` where no window can open: it loads its window module, and SDL
# then finds no desktop (were the module missing, it would say so instead).
finds_window_module() {
  local err
  err=$(env -u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=mathgallery-nowhere \
    "$1" --count-ns 0 --to 1 2>&1 >/dev/null </dev/null) || fail "$1 did not run: $err"
  grep -q "cannot reach the Wayland display" <<<"$err" || fail "$1 did not load its window module: $err"
}

# --- 1. cmake --install ---------------------------------------------------------
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"
[ -x "$prefix/bin/mathgallery" ] || fail "no bin/mathgallery"
desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
manual="$prefix/share/man/man1/mathgallery.1.gz"
for file in "$desktop" "$metainfo" "$manual" "$prefix/share/doc/mathgallery/copyright"; do
  [ -f "$file" ] || fail "not installed: ${file#"$prefix"/}"
done
for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $(png_size "$icon")"
done
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry names another icon"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page does not format cleanly: $warnings"
writes_snapshots "$prefix/bin/mathgallery" "$work/shots-installed"
finds_window_module "$prefix/bin/mathgallery"
echo "ok: installed into a prefix, desktop entry, metadata and manual page valid"

# --- 2. The Debian package ------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
deb=$(ls "$work"/package/mathgallery_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libsdl2-2.0-0 libpng16-16 libgif7; do
  grep -q "\b$library\b" <<<"$depends" || fail "the package does not depend on $library"
done
! grep -q -- "-dev\b" <<<"$depends" || fail "the package depends on a development package"
listing=$(dpkg-deb -c "$deb")
for path in ./usr/bin/mathgallery ./usr/lib/mathgallery/modules/mathgallery-window.so "./usr/share/applications/$id.desktop" \
  ./usr/share/man/man1/mathgallery.1.gz "./usr/share/icons/hicolor/48x48/apps/$id.png"; do
  grep -qF " $path" <<<"$listing" || fail "the package lacks $path"
done
lintian --fail-on error --suppress-tags binary-has-unneeded-section "$deb" 2>&1 |
  grep -v "running with root privileges" || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports errors"
dpkg-deb -x "$deb" "$work/unpacked"
writes_snapshots "$work/unpacked/usr/bin/mathgallery" "$work/shots-packaged"
finds_window_module "$work/unpacked/usr/bin/mathgallery"
echo "ok: $(basename "$deb") depends on the runtime libraries only; lintian finds no error"
