#!/bin/sh
# Regenerates the codec fixtures with ImageMagick (an independent writer). Every file holds
# the same 3 x 2 picture: top row red, green, blue; bottom row white, black and yellow at
# half opacity (formats without alpha lose the last one's transparency; grey ones the hue).
set -e
cd "$(dirname "$0")"
IM=${IM:-convert-im6.q16}
cat > picture.txt <<'TXT'
# ImageMagick pixel enumeration: 3,2,255,srgba
0,0: (255,0,0,255)
1,0: (0,255,0,255)
2,0: (0,0,255,255)
0,1: (255,255,255,255)
1,1: (0,0,0,255)
2,1: (255,255,0,128)
TXT
$IM picture.txt -strip PNG32:rgba8.png
$IM picture.txt -strip PNG64:rgba16.png
$IM picture.txt -strip PNG8:palette.png
$IM picture.txt -strip -interlace PNG PNG32:interlaced.png
$IM picture.txt -strip -alpha off -colorspace Gray -depth 8 PNG:grey8.png
$IM picture.txt -strip -alpha off -colorspace Gray -depth 16 PNG:grey16.png
$IM picture.txt -strip -depth 16 -compress lzw rgba16.tif
$IM picture.txt \( picture.txt -rotate 180 \) -strip -alpha off -units PixelsPerInch -density 300 -compress zip pages2.tif
$IM picture.txt -strip -alpha off -units PixelsPerInch -density 96 -quality 100 rgb.jpg
$IM picture.txt -strip -alpha off -colorspace CMYK -quality 100 cmyk.jpg
$IM picture.txt -strip -alpha off -interlace JPEG -quality 100 progressive.jpg
rm picture.txt
