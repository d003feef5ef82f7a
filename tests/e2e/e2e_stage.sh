#!/usr/bin/env bash
# DEBUG=1: the terminal starts the stage (scene 3), which loads behind the loading screen
# and shows its HUD; held keys are recorded into one replay file of 4 + 8n bytes; a second
# run starts the replay (scene 4), which plays the file to its end and asks for the title.
source "$(dirname "$0")/lib.sh"
setup_game "$1" stage
set_ini DEBUG 1

start_game
terminal_start 3
wait_bright "$GAME/stage.png" 630 40 50 12 || fail "no HUD on screen"
drawn "$GAME/stage.png" || fail "the stage frame was not drawn"
# The HUD: the lock and sword gauges lit, the blue edge of the panel, and no play field
# drawn over the frames.
[ "$(max_level "$GAME/stage.png" 632 386 120 8)" -ge 150 ] || fail "no lock gauge"
[ "$(max_level "$GAME/stage.png" 632 426 120 8)" -ge 150 ] || fail "no sword gauge"
[ "$(max_red "$GAME/stage.png" 604 300 1 1)" -lt 120 ] || fail "the panel edge is not blue"
[ "$(convert "$GAME/stage.png" -crop 1x1+601+300 +repage -format '%[fx:int(255*b)]' info:)" -ge 150 ] ||
  fail "no blue edge between the play field and the HUD"

shows_position "$GAME/stage.png" || fail "no position line in the stage"
position_line "$GAME/stage.png" "$GAME/start_line.png"

# Held keys: the direction and shot bits go into the recording. Left is held until the
# position line shows the ship moved, then the shot with it until the DEBUG count of live
# shots ("Shot:  0/600") changes.
shots() { convert "$1" -crop 300x25+500+525 +repage -colorspace Gray -threshold 50% "$2"; }
shooting() { shots "$1" "$GAME/shots1.png" && differs "$GAME/shots0.png" 300x25+0+0 1 "$GAME/shots1.png"; }
hold Left
wait_screen "$GAME/left.png" 60 moved_from "$GAME/start_line.png" || fail "the position line did not change while Left was held"
shots "$GAME/left.png" "$GAME/shots0.png"
hold z
wait_screen "$GAME/shooting.png" 60 shooting || fail "no live shots while Z was held"
release z Left

# The stage script's pause menu over the play field, and back to the game, whose frame is
# drawn again without it.
press F1
wait_bright "$GAME/pause.png" 290 215 120 30 60 || fail "no pause menu"
press F1
no_pause() { [ "$(max_level "$1" 290 215 120 30)" -lt 200 ]; }
wait_screen "$GAME/resumed.png" 60 no_pause || fail "the pause menu stayed"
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

# Playback: it runs through the recorded frames, then the title is asked for. A playback
# ended by a live key asks for the title at once, before the ship has moved; this one moves
# the ship from where the recording started, as the recorded Left did.
start_game
terminal_start 4
wait_screen "$GAME/replay_moved.png" 120 moved_from "$GAME/start_line.png" || fail "the playback did not move the ship as the recording did"
wait_log "遷移先シーンID設定：2" 240
wait_log "即時シーン遷移：4→2"
[ "$(ls "$GAME"/replay/*.rep | wc -l)" = 1 ] || fail "playback wrote a replay file"
press Escape
wait_exit 30
echo "replay of $frames frames played back"
echo "PASS"
