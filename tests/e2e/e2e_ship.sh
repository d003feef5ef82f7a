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
wait_terminal_menu

# Start scene 3, the recorded game, from the terminal: the start scene is the second item.
press Down
for i in 1 2 3; do press Right; done
press Up
press z
wait_log "遷移先シーンID設定：3"
wait_log "Xファイル[leona.x]の読込に成功しました。" 60
wait_log "ローディングクラス破棄" 120

# lit FILE X Y W H LEVEL: pixels of a region brighter than LEVEL percent.
lit() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -threshold "$6%" -format '%[fx:int(mean*w*h)]' info:
}
# The play field on the screen, above the debug lines at its foot.
field() { lit "$1" 100 40 500 480 10; }

# The ship shows once the fade-in has passed.
for ((i = 0; i < 40; i++)); do
  shot "$GAME/start.png"
  drawn "$GAME/start.png" && [ "$(field "$GAME/start.png")" -ge 200 ] && break
  sleep 0.25
done
drawn "$GAME/start.png" || fail "the stage was not drawn"
[ "$(field "$GAME/start.png")" -ge 200 ] || fail "no ship on the screen"
sleep 0.5
shot "$GAME/start.png"

# Left: the picture of the field and the white text of the position line change.
xdotool windowfocus --sync "$WID" 2>/dev/null || true
xdotool keydown Left
sleep 1.5
xdotool keyup Left
sleep 0.3
shot "$GAME/left.png"
changed() { # FILE FILE GEOMETRY: pixels of a region that differ between two pictures
  convert "$1" -crop "$3" +repage "$GAME/a.png"
  convert "$2" -crop "$3" +repage "$GAME/b.png"
  compare -metric AE -fuzz 10% "$GAME/a.png" "$GAME/b.png" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1
}
[ "$(changed "$GAME/start.png" "$GAME/left.png" 500x480+100+40)" -ge 200 ] || fail "the ship did not move"
text() { convert "$1" -crop 388x50+12+550 +repage -colorspace Gray -threshold 50% "$2"; }
text "$GAME/start.png" "$GAME/line0.png"
text "$GAME/left.png" "$GAME/line1.png"
[ "$(changed "$GAME/line0.png" "$GAME/line1.png" 388x50+0+0)" -gt 0 ] || fail "the position line did not change"

# Z: shots while the key is held. The background moves under them, so the DEBUG count of
# live shots ("Shot:  0/600") tells, and the frame must show the field.
xdotool windowfocus --sync "$WID" 2>/dev/null || true
xdotool keydown z
sleep 0.6
shot "$GAME/shots.png"
xdotool keyup z
count() { convert "$1" -crop 300x25+500+525 +repage -colorspace Gray -threshold 50% "$2"; }
count "$GAME/left.png" "$GAME/count0.png"
count "$GAME/shots.png" "$GAME/count1.png"
[ "$(changed "$GAME/count0.png" "$GAME/count1.png" 300x25+0+0)" -gt 0 ] || fail "no live shots while Z was held"
drawn "$GAME/shots.png" || fail "the frame with shots was not drawn"

# Locks, lasers and the score, where the stage places enemies.
if grep -q '[0-9]' "$GAME/data/placement01.txt" 2>/dev/null && [ -s "$GAME/data/enemy01.txt" ]; then
  # The lock-on sight is red; the score's digits turn white as it grows.
  red() { convert "$1" -crop 500x480+100+40 +repage -fx 'r>0.8 && g<0.45 && b<0.4 ? 1 : 0' -format '%[fx:int(mean*w*h)]' info:; }
  white() { convert "$1" -crop 160x18+625+56 +repage -colorspace Gray -threshold 90% -format '%[fx:int(mean*w*h)]' info:; }
  score0=$(white "$GAME/shots.png")
  locked=0 scored=0
  for ((i = 0; i < 20 && (locked == 0 || scored == 0); i++)); do
    xdotool windowfocus --sync "$WID" 2>/dev/null || true
    xdotool keydown x
    sleep 1.2
    shot "$GAME/lock.png"
    xdotool keyup x
    [ "$(red "$GAME/lock.png")" -ge 20 ] && { locked=1; cp "$GAME/lock.png" "$GAME/locked.png"; }
    sleep 0.6
    shot "$GAME/score.png"
    [ "$(white "$GAME/score.png")" -gt "$score0" ] && scored=1
  done
  [ $locked = 1 ] || fail "the laser key never locked on to an enemy"
  [ $scored = 1 ] || fail "the score on the HUD never rose"
else
  echo "no enemies in this game folder: locks, lasers and the score not checked"
fi

press Escape
wait_exit 30
echo "PASS"
