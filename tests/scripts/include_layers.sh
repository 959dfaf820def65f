#!/usr/bin/env bash
# The include graph keeps the layers: nothing includes from a layer above its own,
# and each outside library's headers appear only in the part built with it.
#
#   numbers/                                 the numbers only
#   screen/                                  the numbers and the screen model
#   frame/                                   those and the runtime: "the frame"
#   attractors/ curves/ fit/ eigen/          the frame and the demonstrations; of the
#                                            runtime only frame/show.h
#   demos/                                   those and the list of them
#   outputs/                                 the frame and the outputs
#   display/                                 the frame, the outputs, the displays and
#                                            the catalogue of the demonstrations
#   fuzz/                                    the numbers and the screen model
#   web/                                     the frame, the demonstrations, the outputs,
#                                            display/ and app/
#   app/, tests/, bench/                     anything
#
# Usage: include_layers.sh PROGRAM SOURCE_DIR (the program is not used)
set -euo pipefail
cd "$2"

demonstrations="numbers screen frame attractors curves fit eigen"
declare -A allowed=(
  [numbers]="numbers"
  [screen]="numbers screen"
  [frame]="numbers screen frame"
  [demos]="$demonstrations demos" [attractors]="$demonstrations" [curves]="$demonstrations"
  [fit]="$demonstrations" [eigen]="$demonstrations"
  [outputs]="numbers screen frame outputs"
  [display]="numbers screen frame outputs display demos"
  [fuzz]="numbers screen"
  [web]="$demonstrations demos outputs display app web"
)
# Outside headers and the one folder each may be included from.
declare -A library_home=([SDL2/]="display/window" [gif_lib.h]="outputs" [png.h]="outputs"
  [emscripten]="web")

faults=0
checked=0
for layer in "${!allowed[@]}"; do
  [ -d "$layer" ] || continue
  while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    while IFS= read -r included; do
      top="${included%%/*}"
      if [[ " ${allowed[$layer]} " != *" $top "* ]]; then
        echo "$file includes \"$included\": $layer/ may include only from ${allowed[$layer]}"
        faults=$((faults + 1))
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done < <(find "$layer" \( -name '*.cpp' -o -name '*.h' \) -print0)
done

# A demonstration sees of the runtime only the Show (its screen, numerics, carried
# values and Pause).
for folder in attractors curves fit eigen; do
  [ -d "$folder" ] || continue
  while IFS= read -r hit; do
    echo "$hit: a demonstration includes of frame/ only frame/show.h"
    faults=$((faults + 1))
  done < <(grep -rn --include="*.cpp" --include="*.h" "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"frame/" "$folder" |
    grep -v "\"frame/show.h\"" || true)
done

for header in "${!library_home[@]}"; do
  home="${library_home[$header]}"
  while IFS= read -r hit; do
    file="${hit%%:*}"
    case "$file" in "$home"/* | tests/* | bench/*) continue ;; esac
    echo "$file includes <$header...>: only $home/ is built with that library"
    faults=$((faults + 1))
  done < <(grep -rn --include='*.cpp' --include='*.h' "^[[:space:]]*#[[:space:]]*include[[:space:]]*<$header" \
    numbers screen frame demos attractors curves fit eigen outputs display app fuzz web 2>/dev/null || true)
done

if [ "$faults" -gt 0 ]; then
  echo "include_layers: $faults includes against the layers"
  exit 1
fi
echo "include_layers: $checked files, every include within its layer"
