#!/usr/bin/env bash
# Makes the program's icons, data/icons/NxN.png, from a picture the program draws:
# the dotted sphere of its second demonstration (its second snapshot), cropped to
# the sphere as the 4:3 screen shows it and scaled to each size. For the small sizes
# each dot is first widened, so that the sphere stays a sphere of colours and does
# not fade into the black. Needs ImageMagick (Debian: imagemagick).
#   tools/make_icons.sh PROGRAM     (then commit data/icons/)
set -euo pipefail
program=$(realpath "$1")
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$program" --headless --count-ns 0 --to 2 --snapshots "$work" >/dev/null
# 192 x 160 pixels of the 320 x 200 screen are a square on its 4:3 tube (a pixel is
# 1.2 times as tall as it is wide), with the sphere in the middle and the heading
# above it left out.
crop=192x160+64+27
mkdir -p "$root/data/icons"
for size in 16 32 48 64 128 256; do
  widen=$(((192 / size + 1) / 3))
  dilate=()
  [ "$widen" -ge 1 ] && dilate=(-morphology Dilate "Disk:$widen")
  convert "$work/02.png" -crop "$crop" +repage "${dilate[@]}" -filter Box \
    -resize "${size}x${size}!" -strip -define png:exclude-chunks=date,time \
    "$root/data/icons/${size}x${size}.png"
done
echo "icons written to $root/data/icons"
