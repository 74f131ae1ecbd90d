#!/usr/bin/env bash
# Makes the sample's pictures once (they are committed): three 200 x 200 PNGs with alpha and the
# multi-size program icon. Needs ImageMagick 6 (Debian package imagemagick).
set -euo pipefail
cd "$(dirname "$0")/pictures"
IM=/usr/bin/convert
PNG_OUT=(-strip -depth 8 -define png:compression-level=9 -define png:color-type=6)

# A rounded tile with the product's gradient; the rest of the picture is transparent.
tile() {  # tile FROM TO OUT
  $IM -size 300x300 "gradient:$1-$2" -rotate -45 -gravity center -extent 200x200 \
    \( -size 200x200 xc:black -fill white -draw 'roundrectangle 12,12 187,187 40,40' \) \
    -alpha off -compose CopyOpacity -composite -compose Over "$3"
}

# Welcome: a microphone.
tile '#7C3AED' '#F6C84A' welcome.tmp.png
$IM welcome.tmp.png -fill white -stroke none -draw 'roundrectangle 82,46 118,118 18,18' \
  -fill none -stroke white -strokewidth 8 -draw 'arc 62,72 138,140 0,180' \
  -draw 'line 100,140 100,158' -draw 'line 80,160 120,160' "${PNG_OUT[@]}" welcome.png

# Slide 1: a sound wave.
tile '#5B21B6' '#A78BFA' slide1.tmp.png
$IM slide1.tmp.png -fill white -stroke none \
  -draw 'roundrectangle 46,86 56,114 5,5' -draw 'roundrectangle 66,66 76,134 5,5' \
  -draw 'roundrectangle 86,50 96,150 5,5' -draw 'roundrectangle 106,72 116,128 5,5' \
  -draw 'roundrectangle 126,60 136,140 5,5' -draw 'roundrectangle 146,88 156,112 5,5' \
  "${PNG_OUT[@]}" slide1.png

# Slide 2: five functions as five dots around a centre.
tile '#F59E0B' '#7C3AED' slide2.tmp.png
$IM slide2.tmp.png -fill white -stroke none -draw 'circle 100,100 100,122' \
  -fill '#FFFFFFC0' -draw 'circle 100,46 100,58' -draw 'circle 151,83 151,95' \
  -draw 'circle 132,144 132,156' -draw 'circle 68,144 68,156' -draw 'circle 49,83 49,95' \
  "${PNG_OUT[@]}" slide2.png

rm -f ./*.tmp.png

# The icon: the welcome picture at the sizes Windows asks for.
$IM welcome.png -define icon:auto-resize=64,48,32,24,16 icon.ico
