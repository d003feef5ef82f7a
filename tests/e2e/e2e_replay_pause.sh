#!/usr/bin/env bash
# The pause key ends a replay as any key does: a game recorded from the title's GAME START
# (no damage, so that the ship never loses its last life), lengthened by frames without
# buttons so that only a key can end its playback within the test, then the title's
# REPLAY with F1 a few seconds in. The title comes back, and no pause menu holds the
# playback.
source "$(dirname "$0")/lib.sh"
setup_game "$1" replay_pause
set_ini DEBUG 0
set_ini NODAMAGE 1

TITLE_LOADED='pushanykey.png]の読込に成功しました'
STAGE_LOADED='Xファイル[item.x]の読込に成功しました。'

# The recording: the stage until the C runtime has written the file's first block of frames,
# then Esc.
start_game
skip_opening 1 || fail "the opening did not lead to the title"
title_choose 0 || fail "the title's menu never showed"
wait_log "$STAGE_LOADED"
wait_bright "$GAME/game.png" 630 40 50 12 30 || fail "no HUD while the game runs"
for ((i = 0; i < 1200 && $(replay_frames) == 0; i++)); do
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended in the stage"
  sleep 0.1
done
press Escape
wait_exit 30
frames=$(replay_frames)
[ "$frames" -ge 10 ] || fail "only $frames frames recorded"
# A million frames more without a button: far more than the test waits for.
head -c 8000000 /dev/zero >> "$(ls "$GAME"/replay/*.rep)"

# The playback, and the pause key in it.
start_game
skip_opening 1 || fail "the opening did not lead to the title"
title_choose 1 || fail "the title's menu never showed for the replay"
wait_log "$STAGE_LOADED"
wait_bright "$GAME/replay.png" 630 40 50 12 30 || fail "no HUD while the replay plays"
# The play field moves as the playback runs; then the pause key.
wait_screen "$GAME/replaying.png" 120 differs "$GAME/replay.png" 500x600+100+0 5000 ||
  fail "the playback's play field did not move"
press F1
wait_log "$TITLE_LOADED" 120 2
wait_screen "$GAME/title_after.png" 20 title_or_menu || fail "the title never showed after the replay"
[ "$(ls "$GAME"/replay/*.rep | wc -l)" = 1 ] || fail "the replay wrote a replay file"
press Escape
wait_exit 30
echo "a replay of $frames recorded frames ended by F1"
echo "PASS"
