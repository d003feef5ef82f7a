#!/usr/bin/env bash
# Bitmap font picture: the glyphs of codes 32 to 126 on a 16 x 8 grid of 16 x 16 cells,
# white on transparent. Each glyph's advance and line box is centred in its cell, so all
# glyphs share one baseline.
set -euo pipefail
out=$1
font=${2:-/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf}
cell=16
prims=""
for code in $(seq 32 126); do
  i=$((code - 32))
  # Offsets from the picture's centre (gravity center).
  x=$(((i % 16) * cell + cell / 2 - 8 * cell))
  y=$(((i / 16) * cell + cell / 2 - 4 * cell))
  printf -v oct '%03o' "$code"
  printf -v ch "\\$oct"
  case "$ch" in
    "'") ch="\\'" ;;
    \\) ch='\\' ;;
  esac
  prims+="text $x,$y '$ch' "
done
convert -size $((16 * cell))x$((8 * cell)) xc:none -font "$font" -pointsize 13 -fill white \
  -gravity center -draw "$prims" \
  +set date:create +set date:modify -define png:exclude-chunk=date,time PNG32:"$out"
