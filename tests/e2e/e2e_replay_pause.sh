#!/usr/bin/env bash
# The pause key ends a replay as any key does: a recorded game (no damage, so that the ship
# never loses its last life), lengthened by frames without buttons so that only a key can
# end its playback within the test, then its replay with F1 once it plays. The title comes
# back, and no pause menu holds the playback. Both start from the test terminal (DEBUG=1),
# which starts the stage and the replay as the title's GAME START and REPLAY do, without
# the logo and the opening before them; e2e_gameover goes through the title's REPLAY.
source "$(dirname "$0")/lib.sh"
setup_game "$1" replay_pause
set_ini DEBUG 1
set_ini NODAMAGE 1

# The recording: the stage until the C runtime has written the file's first block of frames,
# then Esc.
start_game
terminal_start 3
wait_bright "$GAME/game.png" 630 40 50 12 30 || fail "no HUD while the game runs"
recorded() { [ "$(replay_frames)" -gt 0 ]; }
for ((end = SECONDS + 240; SECONDS < end; )); do
  recorded && break
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended in the stage"
  sleep 0.2
done
recorded || fail "no frames written to the replay file"
press Escape
wait_exit 30
frames=$(replay_frames)
# A million frames more without a button: far more than the test waits for.
head -c 8000000 /dev/zero >> "$(ls "$GAME"/replay/*.rep)"

# The playback, and the pause key in it.
start_game
terminal_start 4
wait_bright "$GAME/replay.png" 630 40 50 12 30 || fail "no HUD while the replay plays"
# The play field moves as the playback runs; then the pause key.
wait_screen "$GAME/replaying.png" 120 differs "$GAME/replay.png" 500x600+100+0 5000 ||
  fail "the playback's play field did not move"
press F1
wait_log "遷移先シーンID設定：2"
wait_log "即時シーン遷移：4→2"
wait_screen "$GAME/title_after.png" 60 title_or_menu || fail "the title never showed after the replay"
[ "$(ls "$GAME"/replay/*.rep | wc -l)" = 1 ] || fail "the replay wrote a replay file"
press Escape
wait_exit 30
echo "a replay of $frames recorded frames ended by F1"
echo "PASS"
