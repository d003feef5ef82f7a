#!/usr/bin/env bash
# The pause key ends a replay as any key does: a game recorded from the title's GAME START
# (no damage, so that only its end or a key ends the playback), then the title's REPLAY
# with F1 a few seconds in. The title comes back at once, long before the recording's end,
# and no pause menu holds the playback.
source "$(dirname "$0")/lib.sh"
setup_game "$1" replay_pause
set_ini DEBUG 0
set_ini NODAMAGE 1

TITLE_LOADED='pushanykey.png]の読込に成功しました'
STAGE_LOADED='Xファイル[item.x]の読込に成功しました。'

# The recording: twenty seconds or more of the stage, then Esc.
start_game
skip_opening 1 || fail "the opening did not lead to the title"
title_choose 0 || fail "the title's menu never showed"
wait_log "$STAGE_LOADED" 60
wait_bright "$GAME/game.png" 630 40 50 12 30 || fail "no HUD while the game runs"
began=$SECONDS
for ((i = 0; i < 120; i++)); do
  [ $((SECONDS - began)) -ge 20 ] && [ "$(replay_frames)" -ge 3000 ] && break
  sleep 0.5
done
press Escape
wait_exit 30
recorded=$((SECONDS - began))
frames=$(replay_frames)
[ "$frames" -ge 3000 ] || fail "only $frames frames recorded in $recorded s"

# The playback, and the pause key in it.
start_game
skip_opening 1 || fail "the opening did not lead to the title"
title_choose 1 || fail "the title's menu never showed for the replay"
wait_log "$STAGE_LOADED" 60
wait_bright "$GAME/replay.png" 630 40 50 12 30 || fail "no HUD while the replay plays"
began=$SECONDS
sleep 3
press F1
wait_log "$TITLE_LOADED" 20 2
took=$((SECONDS - began))
[ "$took" -lt $((recorded / 2 + 2)) ] || fail "the title came after $took s of a $recorded s recording"
wait_screen "$GAME/title_after.png" 20 title_or_menu || fail "the title never showed after the replay"
[ "$(ls "$GAME"/replay/*.rep | wc -l)" = 1 ] || fail "the replay wrote a replay file"
press Escape
wait_exit 30
echo "a replay of $frames frames ($recorded s) ended by F1 after $took s"
echo "PASS"
