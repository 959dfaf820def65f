#!/usr/bin/env bash
# Makes the web page's pictures from what the program draws at a fixed clock: a
# small picture of each demonstration's last screen for the page's chooser
# (web/page/demo-N.png, 160 x 120) and the preview of a shared link
# (web/page/preview.png, 640 x 480, the Lorenz attractor), each the 320 x 200 screen
# at the 4:3 shape the displays show. Needs ImageMagick (Debian: imagemagick).
#   tools/make_page_pictures.sh PROGRAM     (then commit web/page/*.png)
set -euo pipefail
program=$(realpath "$1")
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
page="$root/web/page"

# The clock of the tests' shows, so the pictures are those the tests see.
clock=12:34:56.78
png=(-strip -define png:exclude-chunks=date,time)
for demo in 1 2 3 4 5 6 7; do
  "$program" --headless --count-ns 0 --clock "$clock" --from "$demo" --to "$demo" \
    --snapshots "$work/$demo" >/dev/null
  last=$(ls "$work/$demo"/*.png | sort | tail -n 1)
  # Each dot is widened first, so that the small picture keeps its colours.
  convert "$last" -morphology Dilate Square:1 -filter Box -resize '160x120!' -colors 16 \
    "${png[@]}" "$page/demo-$demo.png"
  [ "$demo" = 6 ] && convert "$last" -filter Box -resize '640x480!' "${png[@]}" "$page/preview.png"
done
echo "pictures written to $page"
