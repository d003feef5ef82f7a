#!/usr/bin/env bash
# A lost game (DEBUG=0, damage on): from the title's GAME START the ship is left where it
# starts, so the enemies' aimed bullets take every life; the continue prompt counts down
# untouched, the game-over card follows, then the logo, the opening and the title. The
# title's REPLAY then plays the one recorded game back until the ship loses its last life
# again, and the title returns. The placement table is the sample's first enemy of each
# type and its boss, all in the first frames, so that the lives go within a few hundred
# frames rather than the sample stage's thousands.
source "$(dirname "$0")/lib.sh"
setup_game "$1" gameover
set_ini DEBUG 0
set_ini NODAMAGE 0
early_placement

# bright FILE GEOMETRY: the pixels of a region at least 90% white.
bright() {
  convert "$1" -crop "$2" +repage -colorspace Gray -threshold 90% -format '%[fx:int(mean*w*h)]' info:
}
# The continue prompt: the blue top edge of its box and its white heading, drawn over the
# darkened field; and the game-over card alone on a black screen.
is_continue() { [ "$(blue_pixels "$1" 250 197 200 7)" -ge 300 ] && [ "$(bright "$1" 240x36+230+208)" -ge 150 ]; }
is_game_over() { [ "$(bright "$1" 420x90+190+245)" -ge 1500 ] && [ "$(max_level "$1" 0 0 800 200)" -lt 60 ]; }
# lives FILE: the life icons lit on the HUD, counted from the left.
lives() {
  local i n=0
  for ((i = 0; i < 8; i++)); do
    [ "$(max_level "$1" $((636 + 24 * i)) 236 10 10)" -ge 150 ] || break
    n=$((n + 1))
  done
  echo "$n"
}

start_game
wait_log 'Info:画像ファイル[.\graphics_org\title.png]の読込に成功しました。'
skip_opening 1 || fail "the opening did not lead to the title"
title_choose 0 || fail "the title's menu never showed"
wait_log 'Xファイル[item.x]の読込に成功しました。'
began=$SECONDS

# No key while the game runs: the ship stays in the enemies' aim.
wait_screen "$GAME/continue.png" 900 is_continue || fail "no continue prompt"
lost=$((SECONDS - began))
# The prompt counts down its 1200 frames.
wait_log 'gameover.png]の読込に成功しました' 300
wait_screen "$GAME/gameover.png" 20 is_game_over || fail "no game-over card"
# The card gives way to the logo, which leads to the opening (the opening and the title
# load the title picture each).
wait_log 'intro_logo1.png]の読込に成功しました' 120 2
wait_log 'Info:画像ファイル[.\graphics_org\title.png]の読込に成功しました。' 120 3
skip_opening 2 || fail "the opening after the game over did not lead to the title"
wait_screen "$GAME/title_again.png" 30 title_or_menu || fail "the title never showed after the game over"

# The replay: the same stage again from the one file, ending where the last life went.
files=("$GAME"/replay/*.rep)
[ ${#files[@]} = 1 ] && [ -f "${files[0]}" ] || fail "not exactly one replay file: ${files[*]}"
size=$(stat -c %s "${files[0]}")
frames=$(replay_frames)
title_choose 1 || fail "the title's menu never showed for the replay"
wait_log 'Xファイル[item.x]の読込に成功しました。' 120 2
began=$SECONDS
wait_bright "$GAME/replay.png" 630 40 50 12 30 || fail "no HUD while the replay plays"
# A replay that ended at once would not play the lives away: the HUD shows them going.
lives0=$(lives "$GAME/replay.png")
[ "$lives0" -ge 2 ] || fail "the replay's HUD shows $lives0 lives at its start"
fewer_lives() { [ "$(max_level "$1" 632 386 120 8)" -ge 150 ] && [ "$(lives "$1")" -lt "$lives0" ]; }
wait_screen "$GAME/replay_lost.png" $((lost * 2 + 120)) fewer_lives || fail "the replay never lost a life"
wait_log 'pushanykey.png]の読込に成功しました' $((lost * 2 + 120)) 3
took=$((SECONDS - began))
[ "$(ls "$GAME"/replay/*.rep | wc -l)" = 1 ] || fail "the replay wrote a replay file"
[ "$(stat -c %s "${files[0]}")" = "$size" ] || fail "the replay changed its file"

press Escape
wait_exit 30
errors=$(log_text | grep -E 'Err :.*(script_|enemy_)')
[ -z "$errors" ] || fail "script errors in the log: $errors"
echo "lives lost in $lost s; the replay took $took s"
echo "PASS"
