#!/usr/bin/env bash
# Makes the screenshots the AppStream metadata names, docs/screenshots/NN.png, from
# the program's own snapshots at a fixed clock, so that they come out the same each
# time. Each is shown as the 4:3 screen shows it, 640 x 480: a 320 x 200 picture has
# its columns doubled and a 640 x 200 one keeps them, and the 200 rows are repeated
# 2, 3, 2, 3, 2 times in each five (480 / 200 = 2.4), every pixel a whole block of
# its colour, never a blend. Needs ImageMagick (Debian: imagemagick).
#   tools/make_screenshots.sh PROGRAM [FOLDER]   (into docs/screenshots/ by default,
#                                                 then commit them)
set -euo pipefail
program=$(realpath "$1")
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
folder=${2:-$root/docs/screenshots}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The snapshots the metadata shows, by their numbers in the show.
names=$(grep -o '@MATHGALLERY_SCREENSHOT_URL@/[0-9]*\.png' "$root/data/mathgallery.metainfo.xml.in" |
  sed 's|.*/||')
[ -n "$names" ] || { echo "make_screenshots.sh: the metadata names no screenshot" >&2; exit 1; }

"$program" --headless --count-ns 0 --clock 12:34:56.78 --snapshots "$work" >/dev/null
mkdir -p "$folder"
for name in $names; do
  # A point filter takes for each new pixel the old one under its centre: at 2.4
  # rows a row, rows 0 and 1 of each twelve come from the first, 2 to 4 from the
  # second, and so on.
  convert "$work/$name" -filter point -resize '640x480!' -strip \
    -define png:exclude-chunks=date,time "$folder/$name"
done
echo "screenshots written to $folder:" $names
