#!/usr/bin/env bash
# DEBUG=1: the terminal starts the stage (scene 3), which loads behind the loading screen
# and shows its HUD; held keys are recorded into one replay file of 4 + 8n bytes; a second
# run starts the replay (scene 4), which plays the file to its end and asks for the title.
source "$(dirname "$0")/lib.sh"
setup_game "$1" stage
set_ini DEBUG 1

# tap KEY: a press short enough to be over before the stage has loaded, so that the
# stage's first frames see no live key (a live key ends a playback).
tap() {
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
  xdotool keydown "$1"
  sleep 0.03
  xdotool keyup "$1"
}

# start_scene STEPS: from the terminal's first item, the start scene STEPS to the right.
start_scene() {
  local i
  wait_terminal_menu
  press Down
  for ((i = 0; i < $1; i++)); do press Right; done
  press Up
  # A tap this short can fall between two frames: tap again until the load starts.
  for ((i = 0; i < 5; i++)); do
    tap z
    sleep 1
    log_text | grep -qF "動的ローディング開始" && break
  done
  wait_log "動的ローディング開始" 5
  wait_log "ローディングクラス破棄" 60
}

start_game
start_scene 3
wait_bright "$GAME/stage.png" 630 40 50 12 || fail "no HUD on screen"
drawn "$GAME/stage.png" || fail "the stage frame was not drawn"
# The HUD: the lock and sword gauges lit, the blue edge of the panel, and no play field
# drawn over the frames.
[ "$(max_level "$GAME/stage.png" 632 386 120 8)" -ge 150 ] || fail "no lock gauge"
[ "$(max_level "$GAME/stage.png" 632 426 120 8)" -ge 150 ] || fail "no sword gauge"
[ "$(max_red "$GAME/stage.png" 604 300 1 1)" -lt 120 ] || fail "the panel edge is not blue"
[ "$(convert "$GAME/stage.png" -crop 1x1+601+300 +repage -format '%[fx:int(255*b)]' info:)" -ge 150 ] ||
  fail "no blue edge between the play field and the HUD"

# Held keys: the direction and shot bits go into the recording.
xdotool windowfocus --sync "$WID" 2>/dev/null || true
xdotool keydown Left
sleep 0.6
xdotool keydown z
sleep 0.6
xdotool keyup z
xdotool keyup Left
sleep 0.3

# The stage script's pause menu over the play field, and back to the game.
press F1
wait_bright "$GAME/pause.png" 290 215 120 30 10 || fail "no pause menu"
press F1
sleep 0.5
press Escape
wait_exit 30

files=("$GAME"/replay/*.rep)
[ ${#files[@]} = 1 ] && [ -f "${files[0]}" ] || fail "not exactly one replay file: ${files[*]}"
size=$(stat -c %s "${files[0]}")
[ "$size" -gt 4 ] && [ $(((size - 4) % 8)) = 0 ] || fail "replay file of $size bytes is not 4 + 8n"
words=$(od -A n -t x4 -v -j 4 "${files[0]}")
grep -qw 00000004 <<<"$words" || fail "the held Left is not in the replay"
grep -qw 00000014 <<<"$words" || fail "Left with the shot is not in the replay"
frames=$(((size - 4) / 8))

# Playback: it runs through the recorded frames, then the title is asked for.
start_game
start_scene 4
began=$(date +%s%N)
wait_bright "$GAME/replay.png" 630 40 50 12 10 || fail "no HUD while the replay plays"
wait_log "遷移先シーンID設定：2" 120
took=$((($(date +%s%N) - began) / 1000000))
wait_log "即時シーン遷移：4→2" 30
# A playback ended by a live key asks for the title at once; this one played its frames.
[ "$took" -gt 1000 ] || fail "playback of $frames frames ended after $took ms"
[ "$(ls "$GAME"/replay/*.rep | wc -l)" = 1 ] || fail "playback wrote a replay file"
press Escape
wait_exit 30
echo "replay of $frames frames played back in $took ms"
echo "PASS"
