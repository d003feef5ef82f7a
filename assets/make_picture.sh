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
    # Ring bands: the upper half for the lock-on ring, the lower for the item ring; each a
    # thin bright rim at its outer edge (v at the band's top), nearly clear within, since
    # both rings grow to half the play field round the ship.
    band() { echo "( -size 64x32 xc:$1 ( -size 64x32 gradient:white-black -evaluate pow 10 -evaluate multiply 0.75 ) -alpha off -compose copy_opacity -composite )"; }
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
  title)
    # The game's name in white with a blue edge over a thin double rule, for the title
    # screen and the end of the opening.
    save -size 512x256 xc:none \
      -fill "$blue" -draw "rectangle 24,178 488,181" -draw "rectangle 120,188 392,189" \
      -font "$bold" -pointsize 92 -fill white -stroke "$blue" -strokewidth 3 \
      -gravity north -annotate +0+64 'ZORVANE' -stroke none ;;
  title_detail)
    save -size 512x32 xc:none -font "$book" -pointsize 16 -fill "$blue" -gravity center \
      -annotate +0+0 '-  HIGH SPEED LATTICE SHOOTING  -' ;;
  light)
    # A wide soft glow behind the title, drawn additively: the colour itself falls to black.
    save -size 256x256 radial-gradient:white-black -evaluate pow 3 \( +clone \) \
      -alpha off -compose copy_opacity -composite ;;
  pushanykey)
    save -size 256x32 xc:none -font "$bold" -pointsize 20 -fill white -stroke "$blue" \
      -strokewidth 1 -gravity center -annotate +0+0 'PUSH ANY KEY' ;;
  copyright)
    save -size 256x16 xc:none -font "$book" -pointsize 11 -fill '#a0b8ff' -gravity center \
      -annotate +0+0 '(C) 2026 ZORVANE TEAM' ;;
  gmenu_bg)
    # Menu backdrop: dark blue with a faint grid, drawn stretched over the whole screen.
    save -size 256x256 gradient:'#06122a-#000000' -fill none -stroke '#14305c' -strokewidth 1 \
      -draw "path 'M 0,32 L 256,32 M 0,96 L 256,96 M 0,160 L 256,160 M 0,224 L 256,224'" \
      -draw "path 'M 32,0 L 32,256 M 96,0 L 96,256 M 160,0 L 160,256 M 224,0 L 224,256'" ;;
  gmenu_bg_leona)
    # The player's ship seen from above, in outline, for the right side of the menus.
    save -size 256x256 xc:none -fill '#0c2450' -stroke "$blue" -strokewidth 3 \
      -draw "polygon 128,20 150,110 236,170 236,190 150,170 140,228 116,228 106,170 20,190 20,170 106,110" \
      -fill none -stroke white -strokewidth 1 -draw "line 128,40 128,200" \
      -draw "polygon 128,60 138,110 118,110" ;;
  gmenu_header_bg)
    # A band that fades out to the right, under a page's heading.
    save -size 512x64 gradient:'#4080ff-#4080ff' \( -size 64x512 gradient:white-black -rotate -90 \) \
      -alpha off -compose copy_opacity -composite -fill white -draw "rectangle 0,60 511,61" ;;
  gmenu_scanline)
    # Dark lines every fourth row, laid over the menus at low alpha.
    save -size 512x512 pattern:gray100 \( -size 512x512 xc:black -fill white \
      -draw "$(for y in $(seq 0 4 508); do printf 'rectangle 0,%d 511,%d ' "$y" "$((y + 1))"; done)" \) \
      -alpha off -compose copy_opacity -composite -fill black -colorize 100 ;;
  gmenu_btn_off|gmenu_btn_on|menu_config_off|menu_config_on|menu_config_detail_off|menu_config_detail_on)
    # Menu buttons: a dim frame when not chosen, a lit blue plate when chosen.
    case $name in
      gmenu_btn_*) size=256x32 ;;
      menu_config_detail_*) size=128x32 ;;
      *) size=512x32 ;;
    esac
    w=${size%x*}
    if [ "${name%_on}" != "$name" ]; then
      save -size $size xc:none -fill '#4080ffc0' -stroke white -strokewidth 2 \
        -draw "roundrectangle 1,1 $((w - 2)),30 6,6"
    else
      save -size $size xc:none -fill '#0a1a3880' -stroke '#4080ff' -strokewidth 1 \
        -draw "roundrectangle 1,1 $((w - 2)),30 6,6"
    fi ;;
  shot01a)
    # The ship's shot: a white core in a blue glow, pointing up; normal shots draw it at half
    # size, charged shots whole.
    save -size 32x32 xc:none \
      -fill '#2060ff60' -draw "ellipse 16,16 7,15 0,360" \
      -fill '#60b0ffc0' -draw "ellipse 16,16 4,12 0,360" \
      -fill white -draw "ellipse 16,15 2,8 0,360" -blur 0x0.6 ;;
  shot01g)
    # One segment of the laser unit's column, drawn added every 10 pixels: a soft vertical
    # bar, white in the middle and cyan at its edges.
    save \( -size 32x16 gradient:'#40c0ff'-white \( +clone -flip \) -append -rotate 90 \) \
      \( -size 32x16 gradient:black-white \( +clone -flip \) -append -rotate 90 -evaluate pow 1.5 \) \
      -alpha off -compose copy_opacity -composite +repage ;;
  laser_b2)
    # The homing laser's ribbon: across, white in the middle (u 0.5), violet and clear at
    # both edges; along, bright at the head (v 0) and fading towards the tail.
    save \( -size 64x32 gradient:'#8060ff'-white \( +clone -flip \) -append -rotate 90 \) \
      \( \( -size 64x32 gradient:black-white \( +clone -flip \) -append -rotate 90 -evaluate pow 1.5 \) \
      \( -size 64x64 gradient:white-'#303030' \) -compose multiply -composite \) \
      -alpha off -compose copy_opacity -composite +repage ;;
  lockon3)
    # The lock-on sight: a red ring with four ticks and a dot, drawn where a locked enemy is.
    save -size 64x64 xc:none -fill none -stroke '#ff4030' -strokewidth 3 -draw "circle 32,32 32,8" \
      -strokewidth 2 -draw "line 32,2 32,14" -draw "line 32,50 32,62" -draw "line 2,32 14,32" \
      -draw "line 50,32 62,32" -stroke none -fill '#ffd0c0' -draw "circle 32,32 32,29" ;;
  sword_trace)
    # The sword's ribbon: bright at the blade's tip (u 0), fading towards its base and
    # along the trace from the newest place (v 0).
    save -size 64x64 xc:'#a0e8ff' \( \( -size 64x64 gradient:white-black -rotate 90 -flop \) \
      \( -size 64x64 gradient:white-'#303030' \) -compose multiply -composite \) \
      -alpha off -compose copy_opacity -composite ;;
  leona)
    # The ship model's texture: light panels with blue stripes and dark seams.
    save -size 64x64 xc:'#d8dce8' -fill '#3060d0' -draw "rectangle 0,26 63,37" \
      -fill '#203880' -draw "rectangle 0,30 63,33" -stroke '#8088a0' -strokewidth 1 \
      -draw "line 0,12 63,12" -draw "line 0,51 63,51" -draw "line 20,0 20,63" -draw "line 44,0 44,63" ;;
  ken01)
    # The blade's texture: polished metal, light along the middle.
    save -size 32x32 gradient:'#6080a0'-white \( +clone -flip \) -append -resize 32x32! +repage ;;
  item)
    # The item's texture: near white with light facets, so that the game's tint shows.
    save -size 32x32 xc:'#f0f0f0' -fill '#c8c8c8' -draw "polygon 0,0 32,0 16,16" \
      -draw "polygon 0,32 32,32 16,16" -fill white -draw "circle 12,10 12,6" ;;
  enemyshot_a)
    # Enemy bullets: 4 columns of a pulsing glow (animation frames) by 8 colour rows, cells
    # of 32 x 32. Drawn flattened along their flight, so each glow becomes a streak.
    rows=('#ff3030' '#ff9020' '#ff40c0' '#ffe040' '#40ff60' '#40a0ff' '#a060ff' '#e0e0e0')
    cells=()
    for color in "${rows[@]}"; do
      row=()
      for core in 4 6 8 6; do
        row+=("(" -size 32x32 xc:none -fill "$color" -draw "circle 16,16 16,3" -blur 0x1.5
              -fill white -draw "circle 16,16 16,$((16 - core))" ")")
      done
      cells+=("(" "${row[@]}" +append ")")
    done
    save "${cells[@]}" -append +repage ;;
  enemyshot_erase)
    # A fading ring that an erased bullet turns into.
    save -size 64x64 xc:none -fill none -stroke '#a0d0ff' -strokewidth 5 -draw "circle 32,32 32,8" \
      -blur 0x2 -stroke white -strokewidth 2 -draw "circle 32,32 32,10" ;;
  enemy_mid_normal|enemy_boss_normal)
    # Normals of the two normal-mapped hulls. Every side and box face maps the whole
    # picture; every triangle of a cap maps its upper-left half, from the corner at (0, 0)
    # to the cap's outer edge along the diagonal. Each pixel sums tilts along u (red) and
    # v (green) and is normalised, so flat is (128, 128, 255) and B stays high.
    case $name in
      enemy_mid_normal)
        # The mid enemy's hull caps are fans from its nose: four plates a tile with seams
        # between them, eight rivets round each plate, and a rounded rim on the diagonal.
        tilt='fu = 2 * pu - floor(2 * pu); fv = 2 * pv - floor(2 * pv);
              tx = fu < 0.05 ? -0.9 : (fu > 0.95 ? 0.9 : 0);
              ty = fv < 0.05 ? -0.9 : (fv > 0.95 ? 0.9 : 0);
              pe = pu + pv - 1; rim = abs(pe) < 0.07;
              tx = rim ? -1.3 * pe / 0.07 : tx; ty = rim ? -1.3 * pe / 0.07 : ty;
              cu = fu < 0.32 ? 0.14 : (fu < 0.68 ? 0.5 : 0.86);
              cv = fv < 0.32 ? 0.14 : (fv < 0.68 ? 0.5 : 0.86);
              du = fu - cu; dv = fv - cv;
              rivet = hypot(du, dv) < 0.05 && (cu != 0.5 || cv != 0.5) && abs(pe) > 0.1;
              tx = rivet ? 40 * du : tx; ty = rivet ? 40 * dv : ty;' ;;
      enemy_boss_normal)
        # The boss's star is twelve such triangles round its centre, so lines across the
        # diagonal ring it: four armour bands stepping down outwards, a row of rivets on
        # each, seams between the triangles and a round hub in the middle.
        tilt='pt = pu + pv; ft = 4 * pt - floor(4 * pt);
              tx = ft > 0.8 ? 1.4 * (ft - 0.8) / 0.2 : 0; ty = tx;
              tx = pu < 0.04 ? -0.9 : (pu > 0.96 ? 0.9 : tx);
              ty = pv < 0.04 ? -0.9 : (pv > 0.96 ? 0.9 : ty);
              pr = hypot(pu, pv);
              tx = pr < 0.16 ? (pr > 0.12 ? 1.2 * pu / pr : 0) : tx;
              ty = pr < 0.16 ? (pr > 0.12 ? 1.2 * pv / pr : 0) : ty;
              pa = pu - pv; ac = 0.125 * (floor(pa / 0.125) + 0.5); tc = 0.25 * floor(4 * pt) + 0.1;
              du = (pt - tc + pa - ac) / 2; dv = (pt - tc - pa + ac) / 2;
              rivet = hypot(du, dv) < 0.022 && pr > 0.2 && min(pu, pv) > 0.06 && max(pu, pv) < 0.94;
              tx = rivet ? 80 * du : tx; ty = rivet ? 80 * dv : ty;' ;;
    esac
    tilt="pu = (i + 0.5) / w; pv = (j + 0.5) / h; $tilt nl = sqrt(tx * tx + ty * ty + 1);"
    save -size 128x128 xc:'rgb(128,128,255)' -colorspace sRGB \
      -channel R -fx "$tilt 0.5 + 0.5 * tx / nl" \
      -channel G -fx "$tilt 0.5 + 0.5 * ty / nl" \
      -channel B -fx "$tilt 0.5 + 0.5 / nl" +channel ;;
  enemy_*)
    # Hull plating: light panels with dark seams, tinted by each model's material. Every
    # enemy model wears the picture of its own name; this draws those without a case above.
    case $name in
      enemy_dart) seam=16 ;;
      enemy_sweep|enemy_pod) seam=32 ;;
      *) seam=8 ;;
    esac
    save -size 64x64 gradient:'#ffffff-#9098a8' -fill none -stroke '#404858' -strokewidth 1 \
      -draw "$(for ((v = 0; v < 64; v += seam)); do printf 'line 0,%d 63,%d line %d,0 %d,63 ' "$v" "$v" "$v" "$v"; done)" ;;
  stage1_cable_normal)
    # Normals of a braided cable: ridges across the cable, twisted a little, four a tile.
    # Flat is (128, 128, 255); red and green lean the normal along u and v.
    save -size 128x128 xc:'rgb(128,128,255)' -colorspace sRGB \
      -channel R -fx '0.5 + 0.10 * sin(2 * pi * (4 * j / h + i / w))' \
      -channel G -fx '0.5 + 0.38 * sin(2 * pi * (4 * j / h + i / w))' \
      -channel B -fx '0.80 + 0.20 * abs(cos(2 * pi * (4 * j / h + i / w)))' +channel ;;
  stage1_struct1_normal)
    # Normals of riveted plates: a bevel round each of four plates a tile, a rivet in
    # each corner of a plate.
    save -size 128x128 xc:'rgb(128,128,255)' -colorspace sRGB \
      -channel R -fx 'pu = (i % 64) / 63; 0.5 + (pu < 0.08 ? -0.4 : (pu > 0.92 ? 0.4 : 0))' \
      -channel G -fx 'pv = (j % 64) / 63; 0.5 + (pv < 0.08 ? -0.4 : (pv > 0.92 ? 0.4 : 0))' \
      -channel B -fx 'pu = (i % 64) / 63; pv = (j % 64) / 63;
                     pd = hypot(min(pu, 1 - pu) - 0.18, min(pv, 1 - pv) - 0.18);
                     (pu < 0.08 || pu > 0.92 || pv < 0.08 || pv > 0.92) ? 0.82 : (pd < 0.05 ? 0.6 + 6 * pd : 1.0)' \
      +channel ;;
  stage1_cable|stage1_cable_warm)
    # Colour of the cables, drawn unlit without shaders: a dark braid with a lit strand.
    case $name in
      stage1_cable) tint='#1a6a80' strand='#a0f0ff' ;;
      *) tint='#80501a' strand='#ffd090' ;;
    esac
    save -size 64x64 xc:black -fill "$tint" -colorize 100 \
      \( -size 64x64 xc: -fx '0.35 + 0.35 * sin(2 * pi * (4 * j / h + i / w)) ^ 2' \) \
      -compose multiply -composite \
      -fill "$strand" -draw 'rectangle 0,30 63,33' ;;
  stage1_struct1)
    # Colour of the structure: dark steel plates with lit seams, four a tile.
    save -size 64x64 xc:'#20242c' -fill '#303844' -draw 'rectangle 3,3 28,28' -draw 'rectangle 35,3 60,28' \
      -draw 'rectangle 3,35 28,60' -draw 'rectangle 35,35 60,60' \
      -fill '#58c8d0' -draw 'rectangle 0,0 63,0' -draw 'rectangle 0,0 0,63' ;;
  *)
    echo "make_picture.sh: no picture named $name" >&2
    exit 1 ;;
esac
