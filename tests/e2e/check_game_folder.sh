#!/usr/bin/env bash
# Checks that an assembled game folder holds every file the game reads, in a form it loads:
# check_game_folder.sh [--list] GAME_DIR
# With --list it prints, once the checks pass, every file it checked, one a line: the path
# in the folder, then the file the game reads before it opens this one (the file that names
# it), or - for a file the program names itself. The checks' own lines go to stderr then.
set -uo pipefail
list_files=0
if [ "${1:-}" = --list ]; then
  list_files=1
  shift
  exec 3>&1 1>&2
fi
game=${1:?usage: check_game_folder.sh [--list] GAME_DIR}
cd "$game" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# seen FILE [NAMER]: a file the game reads, and what names it.
declare -A namer_of
listed=()
seen() {
  [ -n "${namer_of[$1]+x}" ] && return
  namer_of[$1]=${2:--}
  listed+=("$1")
}

# The first bytes of a file, as unsigned decimals in the array h (one process per file).
head_of() { read -r -a h <<<"$(od -A n -t u1 -N 128 -v "$1" | tr '\n' ' ')"; }
# Numbers and tags at offsets of h.
le() { local v=0 i; for ((i = $2 - 1; i >= 0; i--)); do v=$(((v << 8) + ${h[$1 + i]:-0})); done; echo $v; }
be() { local v=0 i; for ((i = 0; i < $2; i++)); do v=$(((v << 8) + ${h[$1 + i]:-0})); done; echo $v; }
tag() { echo "${h[$1]:-} ${h[$1 + 1]:-} ${h[$1 + 2]:-} ${h[$1 + 3]:-}"; }
RIFF="82 73 70 70" WAVE="87 65 86 69" FMT="102 109 116 32" DATA="100 97 116 97"
pow2() { [ "$1" -gt 0 ] && [ $(($1 & ($1 - 1))) = 0 ]; }

for d in data replay SShot; do
  [ -d "$d" ] || fail "folder $d missing"
done

# Settings: no sections (only the last one would be seen), every key the game reads.
ini=VRKT.ini
seen $ini
if [ -f $ini ]; then
  grep -q '^\[' $ini && fail "$ini has a section header"
  for key in WIDTH HEIGHT DEBUG SKINSHADER SHADERDEBUG ENEMY_NOSHOT NODAMAGE NAMEENTRY SCREENMODE \
             FSAA SHADER SHOT LASER SWORD ZW PAUSE MUSIC SE COLOR; do
    grep -q "^$key=" $ini || fail "$ini has no $key"
  done
  # The game writes the file back with CRLF line ends once it has run here.
  for kv in SCREENMODE=0 SHADER=0 FSAA=0 DEBUG=0; do
    tr -d '\r' < $ini | grep -qx "$kv" || fail "$ini should hold $kv"
  done
else
  fail "$ini missing"
fi

# Pictures: 8-bit RGBA PNG, sides powers of two.
png() { # file [width height [namer]]
  local f=$1
  seen "$f" "${4:-}"
  [ -f "$f" ] || { fail "$f missing"; return; }
  head_of "$f"
  [ "$(tag 0) $(tag 4)" = "137 80 78 71 13 10 26 10" ] || { fail "$f is not a PNG"; return; }
  local w ht
  w=$(be 16 4) ht=$(be 20 4)
  [ "${h[24]} ${h[25]}" = "8 6" ] || fail "$f is not 8-bit RGBA"
  pow2 "$w" && pow2 "$ht" || fail "$f is ${w}x$ht, not powers of two"
  [ -z "${2:-}" ] || [ "${w}x$ht" = "$2x$3" ] || fail "$f is ${w}x$ht, not $2x$3"
}
png graphics_org/letter.png
png graphics_org/white.png 2 2
for p in intro_logo1 intro_logo2 nowloading gameover end_c78 ui_frame_l ui_frame_r ui_bar_weapon ring_tex \
         ui_icon_life menu_continue; do
  png graphics_org/$p.png
done
# The title's pictures.
for p in title gmenu_bg_leona gmenu_bg light title_detail gmenu_btn_off gmenu_btn_on gmenu_scanline \
         pushanykey copyright gmenu_header_bg menu_config_off menu_config_on menu_config_detail_off \
         menu_config_detail_on; do
  png graphics_org/$p.png
done
# xmodel FILE [SET]: a text X file, with the animation set SET when one is named, whose
# textures are there too.
xmodel() { # file [set [namer]]
  local x=$1 t
  seen "$x" "${3:-}"
  [ -f "$x" ] || { fail "model $x missing"; return; }
  [ "$(head -c 16 "$x")" = "xof 0303txt 0032" ] || fail "$x is not a text X file"
  [ -z "${2:-}" ] || grep -q "^AnimationSet $2 " "$x" || fail "$x has no animation set named $2"
  for t in $(grep -o 'TextureFilename { "[^"]*"' "$x" | cut -d'"' -f2 | sort -u); do
    png "graphics_org/$t" "" "" "$x"
  done
}
# The ship: its weapons' sprites, and its models, the ship's with the animation set normal1.
for p in shot01a shot01g laser_b2 lockon3 sword_trace; do
  png graphics_org/$p.png
done
xmodel graphics_org/leona.x normal1
xmodel graphics_org/ken01.x
xmodel graphics_org/item.x
# The enemies: the bullet sheet of 4 x 8 cells, the erase picture, and every model and
# picture that a line of the enemy list names (count, model, shader, texture), each model
# with an animation set named "default".
png graphics_org/enemyshot_a.png 128 256
png graphics_org/enemyshot_erase.png
list=data/enemy01.txt
seen $list
if [ -f $list ]; then
  # A line's texture is read once its model has loaded.
  while IFS=, read -r count model shader texture; do
    [ -n "$count" ] || continue
    xmodel "graphics_org/$model" default $list
    png "graphics_org/${texture%$'\r'}" "" "" "graphics_org/$model"
  done <$list
else
  fail "$list missing"
fi

# The stage background's normal pictures; its models name their colour pictures (below).
for p in stage1_cable_normal stage1_struct1_normal; do
  png graphics_org/$p.png
done
# The font's 16 x 8 cells must be whole pixels.
if [ -f graphics_org/letter.png ]; then
  head_of graphics_org/letter.png
  [ $(($(be 16 4) % 16)) = 0 ] && [ $(($(be 20 4) % 8)) = 0 ] || fail "letter.png does not divide into 16 x 8 cells"
fi

# Sound effects: RIFF WAVE, the format chunk first, PCM, a data chunk after it.
for s in 00_decide 01_move 02_shot 03_shothit 06_lockon 07_homing 08_hominghit 10_cut 14_emshot \
         16_clush 17_bomb00 18_bomb01 19_bomb02 20_bomb03 23_warning 24_getitem 25_return \
         30_continue 31_extend 32_MissionAccomplished 33_MissionComplete; do
  f=se/$s.wav
  seen "$f"
  [ -f "$f" ] || { fail "$f missing"; continue; }
  head_of "$f"
  [ "$(tag 0) $(tag 8) $(tag 12)" = "$RIFF $WAVE $FMT" ] || { fail "$f: not RIFF WAVE with fmt first"; continue; }
  [ "$(le 20 2)" = 1 ] || fail "$f is not PCM"
  [ "$(le 34 2)" = 16 ] || fail "$f is not 16-bit"
  case $(le 24 4) in 22050 | 44100) ;; *) fail "$f has an unusual sample rate" ;; esac
  data=$((20 + $(le 16 4)))
  [ "$(tag $data)" = "$DATA" ] && [ "$(le $((data + 4)) 4)" -gt 0 ] || fail "$f has no data chunk after fmt"
done

# Music: Vorbis streams that decode.
for f in bgm/logo.ogg bgm/title.ogg bgm/Phase1.ogg; do
  seen $f
  if [ -f $f ]; then
    out=$(ogginfo $f 2>&1) || fail "$f does not decode: $out"
    grep -q 'Vorbis' <<<"$out" || fail "$f holds no Vorbis stream"
  else
    fail "$f missing"
  fi
done

# Scripts: every module the list names is there, in Shift-JIS (the list itself is plain).
list=data/script01.txt
seen $list
if [ -f $list ]; then
  while read -r m; do
    m=${m%$'\r'}
    [ -n "$m" ] || continue
    f=data/$m.xtal
    seen "$f" $list
    [ -f "$f" ] || { fail "script $f missing"; continue; }
    iconv -f CP932 -t UTF-8 "$f" >/dev/null 2>&1 || fail "$f is not Shift-JIS"
  done <$list
else
  fail "$list missing"
fi

# Stage tables: comma fields without spaces, sixteen a placement line (frames distinct,
# one spawn a frame), thirteen a light key (frames rising).
table() { # file, fields
  seen "$1"
  [ -f "$1" ] || { fail "$1 missing"; return; }
  awk -F, -v f="$1" -v n="$2" '
    / / { print "FAIL: " f " line " NR " holds a space"; bad = 1 }
    NF < n { print "FAIL: " f " line " NR " has " NF " fields"; bad = 1 }
    END { if (NR == 0) { print "FAIL: " f " is empty"; bad = 1 } exit bad }' "$1" || failures=$((failures + 1))
}
table data/placement01.txt 16
table data/light01.txt 13
if [ -f data/placement01.txt ]; then
  dup=$(cut -d, -f2 data/placement01.txt | sort | uniq -d)
  [ -z "$dup" ] || fail "placement01.txt has two records in frame $dup"
fi
if [ -f data/light01.txt ]; then
  sort -c -t, -k1,1n data/light01.txt 2>/dev/null || fail "light01.txt keys are not in frame order"
fi
grep -qx script_stage01 data/script01.txt 2>/dev/null || fail "script01.txt does not name script_stage01"
# Background models: text X files whose textures are in the folder.
for i in 1 2 3 4 5; do
  f=graphics_org/stage1_cable$i.x
  seen "$f"
  [ -f "$f" ] || { fail "$f missing"; continue; }
  [ "$(head -c 16 "$f")" = "xof 0303txt 0032" ] || fail "$f is not a text X file"
  grep -q '^ *Mesh ' "$f" || fail "$f holds no mesh"
  for t in $(grep -o 'TextureFilename { "[^"]*"' "$f" | sed 's/.*"\(.*\)"/\1/' | sort -u); do
    png "graphics_org/$t" "" "" "$f"
  done
done

# Camera track: one key of ten numbers a line, about 3 to 5 minutes at 60 frames a second.
cam=data/camera01.txt
seen $cam
if [ -f $cam ]; then
  awk -F, 'NF != 10 { print "FAIL: " FILENAME " line " NR " has " NF " fields"; bad = 1 }
    END { if (NR < 10800 || NR > 18000) { print "FAIL: " FILENAME " has " NR " keys"; bad = 1 } exit bad }' $cam ||
    failures=$((failures + 1))
else
  fail "$cam missing"
fi

# Effects: compiled (the version tag of a compiled effect first), naming the technique and
# every parameter the program binds by name.
params="g_world g_world_inv g_bones g_bones_inv g_bone_count g_view g_proj g_texture g_light_dir1 g_light_dir2
        g_diffuse_clr g_ambient_clr g_specular_clr g_power g_camera_pos"
for fx in model:BasicTech normalmap_model:BasicTech normalmap_bg:BasicTech 1boss3:BaseTech; do
  f=fx/${fx%%:*}.fx
  seen "$f"
  [ -f "$f" ] || { fail "$f missing"; continue; }
  [ "$(head -c 4 "$f" | od -An -tx4 | tr -d ' ')" = feff0901 ] || fail "$f is not a compiled effect"
  # Names are stored whole between zero bytes.
  names=$(tr '\0' '\n' < "$f")
  grep -qx "${fx#*:}" <<<"$names" || fail "$f has no technique ${fx#*:}"
  want=$params
  case $f in fx/normalmap_* | fx/1boss3.fx) want="$want g_texture_env" ;; esac
  [ "$f" = fx/1boss3.fx ] && want="$want g_Time"
  for p in $want; do
    grep -qx "$p" <<<"$names" || fail "$f does not name $p"
  done
done

# Particle effects: the control file names the two lists; every name in them exists; every
# emitter line has 45 fields.
ctrl=effect/effect.ctrl
seen $ctrl
if [ -f $ctrl ]; then
  textures=effect/$(sed -n 1p $ctrl) effects=effect/$(sed -n 2p $ctrl)
  seen "$textures" $ctrl
  # Without its pictures the effect system loads nothing: the effect list is read after them.
  seen "$effects" "$textures"
  [ "$(wc -l <$ctrl)" = 2 ] || fail "$ctrl should be two lines"
  if [ -f "$textures" ]; then
    while read -r t; do png "effect/$t" "" "" "$textures"; done <"$textures"
  else
    fail "$textures missing"
  fi
  if [ -f "$effects" ]; then
    n=0 seen_effects=" "
    while IFS=, read -r e _; do
      [ -n "$e" ] || break
      n=$((n + 1))
      case $seen_effects in *" $e "*) continue ;; esac
      seen_effects+="$e "
      seen "effect/$e" "$effects"
      [ -f "effect/$e" ] || { fail "effect file $e missing"; continue; }
      awk -F, -v f="$e" 'NF != 45 { print "FAIL: " f " line " NR " has " NF " fields"; bad = 1 }
        END { if (NR == 0) { print "FAIL: " f " is empty"; bad = 1 } exit bad }' "effect/$e" ||
        failures=$((failures + 1))
    done <"$effects"
    [ $n -gt 0 ] || fail "$effects names no effect"
    # The ship, its weapons and the items start effects up to number 32.
    [ $n -ge 33 ] || fail "$effects names $n effects, fewer than the 33 the game starts"
  else
    fail "$effects missing"
  fi
else
  fail "$ctrl missing"
fi

if [ $failures -gt 0 ]; then
  echo "$failures problem(s) in $game"
  exit 1
fi
echo "game folder complete: $game"
if [ $list_files = 1 ]; then
  for f in "${listed[@]}"; do
    echo "$f ${namer_of[$f]}" >&3
  done
fi
