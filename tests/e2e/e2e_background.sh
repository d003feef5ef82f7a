#!/usr/bin/env bash
# The stage background: DEBUG=1 starts the stage from the test terminal; the cables and
# the lattice are drawn behind the play field and move with the camera track, whose
# debug text counts the frames.
source "$(dirname "$0")/lib.sh"
setup_game "$1" background
set_ini DEBUG 1
start_game
wait_log "即時シーン遷移：-1→256"
wait_bright "$GAME/menu.png" 100 100 60 18 || fail "no terminal menu"

# Start scene: three steps right from the logo is the game.
press Down
for i in 1 2 3; do press Right; done
press Up
press z
wait_log "動的ローディング開始"
wait_log "ローディングクラス破棄" 60
log_text | grep -qF 'stage1_cable5.x' || fail "the cable models were not loaded"
log_text | grep -qF 'stage1_struct1_normal.png' || fail "the normal pictures were not loaded"
# SHADER=0 (the folder's setting) reads no effect file, so fx/ changes nothing here.
grep -qx 'SHADER=0' <(ini_text) || fail "the folder should run without shaders"
log_text | grep -qF '.fx]' && fail "an effect file was read with SHADER=0"

# The play field shows the background once the fade-in has run: the lattice green, the
# cables and structure in their glow colours, on black.
coloured() { # FILE: pixels of the play field (x 100 to 600 on screen) that are not grey
  convert "$1" -crop 500x600+100+0 +repage -colorspace HCL -channel G -separate +channel -threshold 8% \
    -format '%[fx:int(mean * w * h)]' info:
}
for ((i = 0; i < 40; i++)); do
  sleep 0.5
  shot "$GAME/bg1.png"
  [ "$(coloured "$GAME/bg1.png")" -ge 2000 ] && break
done
[ "$(coloured "$GAME/bg1.png")" -ge 2000 ] || fail "no background in the play field"
sleep 2
shot "$GAME/bg2.png"
changed=$(compare -metric AE -fuzz 10% -crop 500x600+100+0 "$GAME/bg1.png" "$GAME/bg2.png" null: 2>&1)
[ "${changed%% *}" -ge 5000 ] 2>/dev/null || fail "the background did not move ($changed pixels changed)"
# The camera's debug text at (12, 150) on the left of the screen.
[ "$(max_level "$GAME/bg2.png" 12 150 100 16)" -ge 150 ] || fail "no background camera text"

press Escape
wait_exit 30
echo "PASS"
