#!/usr/bin/env bash
# Draws one named picture of the game folder: make_picture.sh NAME OUT.PNG
# Cards are white and blue on transparent, sized in powers of two to sit centred on the
# 800 x 600 screen at scale 1; particle pictures are white so that effects can tint them.
set -euo pipefail
name=$1
out=$2
fonts=/usr/share/fonts/truetype/dejavu
bold=$fonts/DejaVuSans-Bold.ttf
book=$fonts/DejaVuSans.ttf
blue='#4080ff'

# Fixed output: no time stamps, 8-bit RGBA.
save() { convert "$@" +set date:create +set date:modify -define png:exclude-chunk=date,time PNG32:"$out"; }

case $name in
  white)
    save -size 2x2 xc:white ;;
  intro_logo1)
    # Team emblem: a ring around an arrowhead, the team's name below.
    save -size 512x256 xc:none \
      -fill none -stroke "$blue" -strokewidth 6 -draw "circle 256,92 256,28" \
      -stroke white -strokewidth 2 -draw "circle 256,92 256,40" \
      -stroke none -fill white -draw "polygon 256,50 290,128 256,110 222,128" \
      -font "$bold" -pointsize 28 -fill white -gravity north -annotate +0+176 'ZORVANE TEAM' \
      -font "$book" -pointsize 14 -fill "$blue" -annotate +0+214 'PRESENTS' ;;
  intro_logo2)
    # Title: the game's name over a blue bar.
    save -size 512x256 xc:none \
      -fill "$blue" -draw "rectangle 40,150 472,156" -draw "polygon 40,150 20,166 40,166" \
      -draw "polygon 472,150 492,134 472,134" \
      -font "$bold" -pointsize 76 -fill white -stroke "$blue" -strokewidth 2 \
      -gravity north -annotate +0+62 'ZORVANE' \
      -stroke none -font "$book" -pointsize 18 -fill white -annotate +0+176 '3D SHOOTING' ;;
  nowloading)
    save -size 256x64 xc:none -font "$bold" -pointsize 26 -fill white -stroke "$blue" \
      -strokewidth 1 -gravity center -annotate +0+0 'NOW LOADING' ;;
  gameover)
    save -size 512x128 xc:none -fill "$blue" -draw "rectangle 60,96 452,100" \
      -font "$bold" -pointsize 64 -fill white -stroke "$blue" -strokewidth 2 \
      -gravity center -annotate +0-6 'GAME OVER' ;;
  end_c78)
    # Trial-end card.
    save -size 512x256 xc:none -fill none -stroke "$blue" -strokewidth 3 \
      -draw "roundrectangle 16,40 496,216 16,16" -stroke none \
      -font "$bold" -pointsize 40 -fill white -gravity north -annotate +0+70 'THANK YOU' \
      -annotate +0+116 'FOR PLAYING' \
      -font "$book" -pointsize 16 -fill "$blue" -annotate +0+174 'ZORVANE TRIAL VERSION' ;;
  spark)
    # Soft round glow: alpha falls off from the centre.
    save -size 64x64 xc:white \( radial-gradient:white-black -evaluate pow 2 \) \
      -alpha off -compose copy_opacity -composite ;;
  streak)
    # The glow squeezed into a thin line, for streaks aligned with their travel.
    save -size 64x64 xc:white \( radial-gradient:white-black -evaluate pow 2 \) \
      -alpha off -compose copy_opacity -composite -resize 64x16! ;;
  band)
    # Cross-section of a ring: transparent at both edges, brightest a quarter in.
    save -size 32x32 xc:white \
      \( \( -size 32x8 gradient:black-white \) \( -size 32x24 gradient:white-black \) -append \) \
      -alpha off -compose copy_opacity -composite ;;
  *)
    echo "make_picture.sh: no picture named $name" >&2
    exit 1 ;;
esac
