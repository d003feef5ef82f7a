#!/usr/bin/env bash
# The stage background: DEBUG=1 starts the stage from the test terminal; the cables and
# the lattice are drawn behind the play field and move with the camera track, whose
# debug text counts the frames.
source "$(dirname "$0")/lib.sh"
setup_game "$1" background
set_ini DEBUG 1
start_game
terminal_start 3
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
has_background() { [ "$(coloured "$1")" -ge 2000 ]; }
wait_screen "$GAME/bg1.png" 120 has_background || fail "no background in the play field"
wait_screen "$GAME/bg2.png" 120 differs "$GAME/bg1.png" 500x600+100+0 5000 ||
  fail "the background did not move ($(changed "$GAME/bg1.png" "$GAME/bg2.png" 500x600+100+0) pixels changed)"
# The camera's debug text at (12, 150) on the left of the screen.
[ "$(max_level "$GAME/bg2.png" 12 150 100 16)" -ge 150 ] || fail "no background camera text"

press Escape
wait_exit 30
echo "PASS"
