#!/usr/bin/env bash
# The include graph keeps the layers: nothing includes from a layer above its own,
# and each outside library's headers appear only in the part built with it.
#
#   frame/                                   the frame only
#   demos/ attractors/ curves/ fit/ eigen/   the frame and the demonstrations
#   outputs/                                 the frame and the outputs
#   display/                                 the frame, the outputs, the displays and
#                                            the catalogue of the demonstrations
#   fuzz/                                    the frame
#   web/                                     the frame, the demonstrations, the outputs,
#                                            display/ and app/
#   app/, tests/, bench/                     anything
#
# Usage: include_layers.sh PROGRAM SOURCE_DIR (the program is not used)
set -euo pipefail
cd "$2"

demonstrations="frame demos attractors curves fit eigen"
declare -A allowed=(
  [frame]="frame"
  [demos]="$demonstrations" [attractors]="$demonstrations" [curves]="$demonstrations"
  [fit]="$demonstrations" [eigen]="$demonstrations"
  [outputs]="frame outputs"
  [display]="frame outputs display demos"
  [fuzz]="frame"
  [web]="$demonstrations outputs display app web"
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

for header in "${!library_home[@]}"; do
  home="${library_home[$header]}"
  while IFS= read -r hit; do
    file="${hit%%:*}"
    case "$file" in "$home"/* | tests/* | bench/*) continue ;; esac
    echo "$file includes <$header...>: only $home/ is built with that library"
    faults=$((faults + 1))
  done < <(grep -rn --include='*.cpp' --include='*.h' "^[[:space:]]*#[[:space:]]*include[[:space:]]*<$header" \
    frame demos attractors curves fit eigen outputs display app fuzz web 2>/dev/null || true)
done

if [ "$faults" -gt 0 ]; then
  echo "include_layers: $faults includes against the layers"
  exit 1
fi
echo "include_layers: $checked files, every include within its layer"
