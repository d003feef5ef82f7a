#!/usr/bin/env bash
# The ship in the stage, started from the test terminal (DEBUG=1, NODAMAGE=1): held arrow
# keys move it (the position read-out and the picture change), Z fires shots that show
# above it, and, where the game folder has enemies, the laser key locks on to them and the
# score on the HUD rises.
source "$(dirname "$0")/lib.sh"
setup_game "$1" ship
set_ini DEBUG 1
set_ini NODAMAGE 1
start_game
# The start scene 3, the recorded game.
terminal_start 3
log_has "Xファイル[leona.x]の読込に成功しました。" || fail "the ship's model was not loaded"

# lit FILE X Y W H LEVEL: pixels of a region brighter than LEVEL percent.
lit() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -threshold "$6%" -format '%[fx:int(mean*w*h)]' info:
}
# The play field on the screen, above the debug lines at its foot.
field() { lit "$1" 100 40 500 480 10; }
has_field() { [ "$(field "$1")" -ge 200 ]; }
# The DEBUG count of live shots ("Shot:  0/600").
count() { convert "$1" -crop 300x25+500+525 +repage -colorspace Gray -threshold 50% "$2"; }

# The ship shows once the fade-in has passed, and the HUD is lit.
wait_screen "$GAME/start.png" 60 has_field || fail "no ship on the screen"
wait_bright "$GAME/start.png" 630 40 50 12 60 || fail "no HUD on screen"
shows_position "$GAME/start.png" || fail "no position line in the stage"
position_line "$GAME/start.png" "$GAME/line0.png"
count "$GAME/start.png" "$GAME/count0.png"

# Left, held until the white text of the position line changes; the picture of the field
# changes with it.
hold Left
wait_screen "$GAME/left.png" 60 moved_from "$GAME/line0.png"
release Left
moved_from "$GAME/line0.png" "$GAME/left.png" || fail "the position line did not change while Left was held"
[ "$(changed "$GAME/start.png" "$GAME/left.png" 500x480+100+40)" -ge 200 ] || fail "the ship did not move"

# Z: shots while the key is held. The background moves under them, so the count of live
# shots tells, and the frame must show the field.
shooting() { count "$1" "$GAME/count1.png" && differs "$GAME/count0.png" 300x25+0+0 1 "$GAME/count1.png"; }
hold z
wait_screen "$GAME/shots.png" 60 shooting
release z
shooting "$GAME/shots.png" || fail "no live shots while Z was held"
has_field "$GAME/shots.png" || fail "the frame with shots shows no field"

# Locks, lasers and the score, where the stage places enemies: the laser key held until the
# red lock-on sight shows and the DEBUG count of locks ("LaserLock =   0") has changed (red
# alone is not a lock: an enemy's model can be red), then released, which fires the lasers.
# A kill scores only by an enemy's life, and a laser's kill that times the bullets and items
# taken, none yet, so the shot is held after each release until the score's digits change,
# with the stage still on the screen. A digit turns white as the score grows; the DEBUG
# camera lines over the score are grey. Short rounds go on until the score rises or their
# time is out, as enemies come and go.
if grep -q '[0-9]' "$GAME/data/placement01.txt" 2>/dev/null && [ -s "$GAME/data/enemy01.txt" ]; then
  red() { pixels "$1" 500x480+100+40 '(r > 0.8) & (g < 0.45) & (b < 0.4)'; }
  locks() { convert "$1" -crop 140x16+660+144 +repage -colorspace Gray -threshold 50% "$2"; }
  score() {
    convert "$1" -crop 170x22+622+52 +repage -depth 8 rgb:- |
      /usr/bin/python3 "$e2e_dir/pixels.py" --mask 170 'lo > 0.78' | convert pgm:- "$2"
  }
  locks "$GAME/shots.png" "$GAME/locks0.png"
  score "$GAME/shots.png" "$GAME/score0.png"
  is_locked() {
    [ "$(red "$1")" -ge 20 ] && locks "$1" "$GAME/locks1.png" && differs "$GAME/locks0.png" 140x16+0+0 1 "$GAME/locks1.png"
  }
  scored_more() {
    shows_position "$1" && score "$1" "$GAME/score1.png" && differs "$GAME/score0.png" 170x22+0+0 5 "$GAME/score1.png"
  }
  locked=0 scored=0 end=$((SECONDS + 240))
  while ((scored == 0 && SECONDS < end)); do
    hold x
    wait_screen "$GAME/lock.png" 20 is_locked && { locked=1; cp "$GAME/lock.png" "$GAME/locked.png"; }
    release x
    hold z
    [ $locked = 1 ] && wait_screen "$GAME/score.png" 8 scored_more && scored=1
    release z
  done
  [ $locked = 1 ] || fail "the laser key never locked on to an enemy"
  [ $scored = 1 ] || fail "the score on the HUD never rose"
else
  echo "no enemies in this game folder: locks, lasers and the score not checked"
fi

press Escape
wait_exit 30
echo "PASS"
