#!/usr/bin/env bash
# Makes the program's icons from a picture the program draws: the dotted sphere of
# its second demonstration (its second snapshot), cropped to the sphere as the 4:3
# screen shows it.
#   data/icons/scalable.svg   every lit pixel of the crop a block of its colour
#   data/icons/NxN.png        16, 24 and 32: a coarser sampling of the sphere's own
#                             dots (every few rings, every few dots of a ring), each
#                             dot one pixel, so that they stay dots; 48 to 256: the
#                             crop scaled, each dot first widened at the smaller sizes
#                             so that the sphere does not fade into the black
# Needs ImageMagick (Debian: imagemagick).
#   tools/make_icons.sh PROGRAM     (then commit data/icons/)
set -euo pipefail
program=$(realpath "$1")
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
icons="$root/data/icons"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$program" --headless --count-ns 0 --to 2 --trace "$work/trace" --snapshots "$work" >/dev/null
# 192 x 160 pixels of the 320 x 200 screen are a square on its 4:3 tube (a pixel is
# 1.2 times as tall as it is wide), with the sphere in the middle and the heading
# above it left out.
crop_width=192 crop_height=160 crop_left=64 crop_top=27
crop=${crop_width}x${crop_height}+${crop_left}+${crop_top}
mkdir -p "$icons"

# The pixels of a picture, one a line: "X Y #RRGGBB".
pixels() { convert "$@" -depth 8 txt:- | awk 'NR > 1 { split($1, at, "[,:]"); print at[1], at[2], $3 }'; }

# Every lit pixel of the crop a 5 x 6 block (the screen's pixel on the 4:3 tube), the
# runs of one colour in a row joined, one path for each colour in the order first
# met, on the black of the screen.
pixels "$work/02.png" -crop "$crop" +repage | awk -v width=$((crop_width * 5)) '
  function flush() {
    if (run == 0) return
    if (!(colour in path)) order[colours++] = colour
    path[colour] = path[colour] sprintf("M%d %dh%dv6h-%dz", start * 5, row * 6, run * 5, run * 5)
    run = 0
  }
  $2 != row || $1 != start + run || $3 != colour { flush(); row = $2; start = $1; colour = $3 }
  { if (colour == "#000000") start = $1 + 1; else run++ }
  END {
    flush()
    printf "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %d %d\">\n", width, width
    printf "<rect width=\"%d\" height=\"%d\"/>\n", width, width
    for (i = 0; i < colours; i++) printf "<path fill=\"%s\" d=\"%s\"/>\n", order[i], path[order[i]]
    print "</svg>"
  }' >"$icons/scalable.svg"

# The sphere's dots in the order drawn, 31 rings of 101, by their screen pixels.
awk '/^cls/ { demo++ } demo == 2 && /^point/ { print $4, $5 }' "$work/trace" >"$work/dots"
pixels "$work/02.png" >"$work/pixels"

# A small icon: every RINGS-th ring and every DOTS-th dot of a ring in the colour the
# snapshot shows at it, each the one pixel of the icon it falls in (a later dot over
# an earlier one, as drawn).
small_icon() {
  local size=$1 rings=$2 dots=$3 points
  points=$(awk -v size="$size" -v rings="$rings" -v dots="$dots" -v left=$crop_left -v top=$crop_top \
    -v width=$crop_width -v height=$crop_height '
    FNR == NR { shown[$1 " " $2] = $3; next }
    {
      dot = FNR - 1
      if (int(dot / 101) % rings || dot % 101 % dots) next
      colour = shown[$1 " " $2]
      if (colour == "#000000") next
      x = int(($1 - left + 0.5) * size / width); y = int(($2 - top + 0.5) * size / height)
      if (x < 0 || y < 0 || x >= size || y >= size) next
      if (!((x " " y) in at)) order[count++] = x " " y
      at[x " " y] = colour
    }
    END { for (i = 0; i < count; i++) { split(order[i], p, " "); printf "fill %s point %d,%d\n", at[order[i]], p[1], p[2] } }' \
    "$work/pixels" "$work/dots")
  convert -size "${size}x${size}" xc:black -draw "$points" -strip -define png:exclude-chunks=date,time \
    "PNG24:$icons/${size}x${size}.png"
}
small_icon 16 3 6
small_icon 24 3 5
small_icon 32 2 4

for size in 48 64 128 256; do
  widen=$(((crop_width / size + 1) / 3))
  dilate=()
  [ "$widen" -ge 1 ] && dilate=(-morphology Dilate "Disk:$widen")
  convert "$work/02.png" -crop "$crop" +repage "${dilate[@]}" -filter Box \
    -resize "${size}x${size}!" -strip -define png:exclude-chunks=date,time \
    "$icons/${size}x${size}.png"
done
echo "icons written to $icons"
