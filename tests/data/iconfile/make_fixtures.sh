#!/usr/bin/env bash
# Regenerates the icon files written by independent tools that the iconfile tests read.
# Run by hand when the fixtures must change (the tests never run these tools); needs
# icnsutils, icoutils, imagemagick and python3-pil. The source PNGs are what the files
# must decode to.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
convert=/usr/bin/convert

# Four flat areas without antialiasing: opaque red, half-transparent blue, opaque green,
# and fully transparent.
for s in 16 32 48 128 256 1024; do
  h=$((s / 2))
  "$convert" -size ${s}x${s} xc:none +antialias \
    -fill 'rgba(255,0,0,1)' -draw "rectangle 0,0 $((h - 1)),$((h - 1))" \
    -fill 'rgba(0,128,255,0.5)' -draw "rectangle $h,0 $((s - 1)),$((h - 1))" \
    -fill 'rgba(20,200,40,1)' -draw "rectangle 0,$h $((h - 1)),$((s - 1))" \
    PNG32:src-$s.png
done
# Palette sources: four opaque colours and a transparent quarter; black and white only.
for s in 16 32; do
  h=$((s / 2))
  "$convert" -size ${s}x${s} xc:none +antialias \
    -fill '#ff0000' -draw "rectangle 0,0 $((h - 1)),$((h - 1))" \
    -fill '#0000ff' -draw "rectangle $h,0 $((s - 1)),$((h - 1))" \
    -fill '#00c800' -draw "rectangle 0,$h $((h - 1)),$((s - 1))" \
    PNG32:pal-$s.png
  "$convert" -size ${s}x${s} xc:black +antialias -fill white \
    -draw "rectangle 0,0 $((h - 1)),$((s - 1))" PNG32:mono-$s.png
done

png2icns png2icns.icns src-16.png src-32.png src-48.png src-128.png src-256.png
png2icns png2icns-1024.icns src-1024.png
icotool -c -o icotool-32bit.ico src-16.png src-32.png src-48.png -r src-256.png
icotool -c -b 8 -o icotool-8bit.ico pal-16.png pal-32.png
icotool -c -b 4 -o icotool-4bit.ico pal-16.png pal-32.png
icotool -c -b 1 -o icotool-1bit.ico mono-16.png mono-32.png
"$convert" src-16.png src-32.png src-48.png src-256.png magick.ico
/usr/bin/python3 - <<'PY'
from PIL import Image
big = Image.open("src-256.png")
big.save("pillow.ico", sizes=[(16, 16), (32, 32), (256, 256)])
Image.open("src-1024.png").save("pillow.icns")
PY
