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
  ui_frame_l)
    # Left frame: the screen's strip from x 0 to 99.5, drawn centred at (49.5, 299.5);
    # the rest of the 128 x 1024 picture stays transparent.
    save -size 128x1024 xc:none \
      -fill '#0a1430' -draw "rectangle 14,212 113,811" \
      -fill '#142850' -draw "rectangle 14,212 40,811" \
      -fill "$blue" -draw "rectangle 108,212 113,811" \
      -fill '#2a4a90' -draw "rectangle 44,240 100,242" -draw "rectangle 44,780 100,782" \
      -font "$bold" -pointsize 22 -fill '#6090ff' -gravity northwest \
      -annotate 90x90+88+330 'ZORVANE' ;;
  ui_frame_r)
    # HUD panel: the screen's strip from x 599.5 to 800, drawn centred at (703.5, 299.5);
    # screen (x, y) is picture (x - 575.5, y + 212.5). The gauge windows are cut out,
    # since the gauges are drawn before the frame.
    save -size 256x1024 xc:none \
      -fill '#0a1430' -draw "rectangle 24,212 224,811" \
      -fill "$blue" -draw "rectangle 24,212 28,811" \
      -fill '#16244a' -draw "rectangle 47,267 217,288" -draw "rectangle 113,317 181,346" \
      -font "$bold" -pointsize 12 -fill white -gravity northwest \
      -annotate +56+250 'SCORE' -annotate +46+320 'BULLET' -annotate +46+334 'ITEM' \
      -annotate +46+420 'LIFE' -annotate +46+488 'EXTEND' -annotate +46+577 'LOCK' \
      -annotate +46+617 'SWORD' \
      -fill none -stroke "$blue" -strokewidth 1 \
      -draw "rectangle 45,464 212,488" -draw "rectangle 51,592 208,613" -draw "rectangle 51,632 208,653" \
      \( +clone -alpha extract -fill black -stroke none \
         -draw "rectangle 46,465 211,487" -draw "rectangle 52,593 207,612" -draw "rectangle 52,633 207,652" \) \
      -alpha off -compose copy_opacity -composite ;;
  ui_bar_weapon)
    # Gauge bands, 16 rows each: lock, sword, extend; the left half is the bar body,
    # the right half its end cap.
    save -size 32x64 xc:none \
      \( -size 16x8 gradient:'#104060'-'#60e0ff' \( -size 16x8 gradient:'#60e0ff'-'#104060' \) -append \) \
      -geometry +0+0 -composite \
      \( -size 16x8 gradient:'#603000'-'#ffb040' \( -size 16x8 gradient:'#ffb040'-'#603000' \) -append \) \
      -geometry +0+16 -composite \
      \( -size 16x8 gradient:'#105020'-'#70ff90' \( -size 16x8 gradient:'#70ff90'-'#105020' \) -append \) \
      -geometry +0+32 -composite \
      -fill '#c0f4ff' -draw "polygon 16,8 22,2 28,8 22,14" \
      -fill '#ffe0a0' -draw "polygon 16,24 22,18 28,24 22,30" \
      -fill '#c0ffd0' -draw "polygon 16,40 22,34 28,40 22,46" ;;
  ring_tex)
    # Ring bands: the upper half for the lock-on ring, the lower for the item ring; each
    # bright at its outer edge (v at the band's top) and fading inwards.
    band() { echo "( -size 64x32 xc:$1 ( -size 64x32 gradient:white-black ) -alpha off -compose copy_opacity -composite )"; }
    save $(band '#70e0ff') $(band '#70ff90') -append +repage ;;
  ui_icon_life)
    save -size 16x16 xc:none -fill white -stroke "$blue" -strokewidth 1 \
      -draw "polygon 8,1 14,14 8,11 2,14" ;;
  menu_continue)
    save -size 256x128 xc:none -fill '#0a1430c0' -stroke "$blue" -strokewidth 3 \
      -draw "roundrectangle 4,4 251,123 12,12" -stroke none \
      -font "$bold" -pointsize 34 -fill white -gravity north -annotate +0+18 'CONTINUE?' \
      -font "$book" -pointsize 14 -fill "$blue" -annotate +0+96 'SHOT: CONTINUE' ;;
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
