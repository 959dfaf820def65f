#!/usr/bin/env bash
# Installing and packaging, as a user or a distribution would:
#   1. `cmake --install` into a temporary prefix puts the program in bin/ (its
#      window module in lib/mathgallery/modules/, where the installed program
#      finds it), the desktop entry, the AppStream metadata, the manual page, the
#      copyright file with the licence and the icons at their sizes and scalable
#      where desktops look for them; the validators accept them with no warning (AppStream's at
#      its strictest, offline), the screenshots the metadata names are the
#      program's own snapshots at 4:3, and the installed program writes the
#      show's 13 snapshots.
#   2. `cpack` makes a Debian package, revision 1, whose dependencies are the
#      runtime libraries (SDL2, libpng, giflib), never development packages;
#      lintian finds no warning and the program is hardened as Debian's own are;
#      the program unpacked from it runs.
#   3. A hardened configuration refuses dpkg-buildflags' values that would change
#      the arithmetic (-ffast-math).
# Usage: install_package.sh PROGRAM SOURCE_DIR   (PROGRAM in its build folder)
set -euo pipefail
program=$(realpath "$1")
build=$(dirname "$program")

source "$(dirname "${BASH_SOURCE[0]}")/support.sh"
source=$(realpath "$2")
skip_without desktop-file-validate appstreamcli lintian dpkg-deb dpkg-shlibdeps file man cpack \
  convert compare xmllint -- desktop-file-utils appstream lintian dpkg-dev file man-db cmake \
  imagemagick libxml2-utils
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
copyright="$prefix/share/doc/mathgallery/copyright"
for file in "$desktop" "$metainfo" "$manual" "$copyright"; do
  [ -f "$file" ] || fail "not installed: ${file#"$prefix"/}"
done
for size in 16 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $(png_size "$icon")"
done
scalable="$prefix/share/icons/hicolor/scalable/apps/$id.svg"
[ -f "$scalable" ] || fail "no scalable icon"
xmllint --noout "$scalable" || fail "the scalable icon is not well-formed"
grep -q '<svg xmlns="http://www.w3.org/2000/svg"' "$scalable" || fail "the scalable icon is no SVG"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry names another icon"
grep -qx "StartupWMClass=$id" "$desktop" || fail "the desktop entry names another window class"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --pedantic --strict --no-net "$metainfo" || fail "appstreamcli validate"
grep -q "<project_license>MIT</project_license>" "$metainfo" || fail "the metadata names no licence"
grep -q "^License: MIT$" "$copyright" || fail "the copyright file names no licence"
cmp -s <(sed -n '/^ Permission/,$p' "$copyright" | sed 's/^ //; s/^\.$//') \
  <(sed -n '/^Permission/,$p' "$source/LICENSE") ||
  fail "the copyright file's licence text is not that of LICENSE"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page does not format cleanly: $warnings"
writes_snapshots "$prefix/bin/mathgallery" "$work/shots-installed"

# The screenshots: each one the metadata names is in docs/screenshots/ at the size
# it gives, 4:3, and is what the installed program draws, scaled again.
"$source/tools/make_screenshots.sh" "$prefix/bin/mathgallery" "$work/screenshots" >/dev/null ||
  fail "tools/make_screenshots.sh did not run"
shots=$(grep -o '<image type="source" width="[0-9]*" height="[0-9]*">[^<]*' "$metainfo")
[ -n "$shots" ] || fail "the metadata names no screenshot"
while read -r _ _ width height url; do
  width=${width//[^0-9]/} height=${height//[^0-9]/} name=${url##*/}
  shot="$source/docs/screenshots/$name"
  [ -f "$shot" ] || fail "no docs/screenshots/$name"
  [ "$(png_size "$shot")" = "${width}x${height}" ] ||
    fail "docs/screenshots/$name is $(png_size "$shot"), the metadata says ${width}x${height}"
  [ $((width * 3)) = $((height * 4)) ] || fail "docs/screenshots/$name is not 4:3"
  differing=$(compare -metric AE "$shot" "$work/screenshots/$name" null: 2>&1) || true
  [ "$differing" = 0 ] || fail "docs/screenshots/$name is not what the program draws ($differing pixels differ)"
done <<<"${shots//>/ }"
finds_window_module "$prefix/bin/mathgallery"
echo "ok: installed into a prefix, desktop entry, metadata, screenshots and manual page valid"

# --- 2. The Debian package ------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
deb=$(ls "$work"/package/mathgallery_*.deb)
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "mathgallery_${version%-1}-1_$(dpkg --print-architecture).deb" ] ||
  fail "the package is $(basename "$deb"), version $version: not revision 1"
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
tags=$(lintian --display-info "$deb" 2>&1 |
  grep -v "running with root privileges" || true)
[ -z "$tags" ] || echo "$tags"
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian reports errors or warnings"
! grep -q "hardening-" <<<"$tags" || fail "the program is not hardened as Debian's programs are"
dpkg-deb -x "$deb" "$work/unpacked"
writes_snapshots "$work/unpacked/usr/bin/mathgallery" "$work/shots-packaged"
finds_window_module "$work/unpacked/usr/bin/mathgallery"
echo "ok: $(basename "$deb") depends on the runtime libraries only; lintian finds no warning"

# --- 3. Hardening never changes the arithmetic -----------------------------------
# A packager's own flags reach dpkg-buildflags; one that would change how a number
# is computed stops the configuration, naming it.
if DEB_CXXFLAGS_APPEND=-ffast-math cmake -S "$source" -B "$work/fast-math" -DMATHGALLERY_HARDENING=ON \
  -DBUILD_TESTING=OFF -DMATHGALLERY_BENCHMARKS=OFF >"$work/fast-math.log" 2>&1; then
  fail "a hardened build took -ffast-math from dpkg-buildflags"
fi
grep -q "has -ffast-math" "$work/fast-math.log" || fail "the refusal of -ffast-math: $(cat "$work/fast-math.log")"
echo "ok: a hardened build refuses dpkg-buildflags' -ffast-math"
