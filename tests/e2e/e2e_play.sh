#!/usr/bin/env bash
# A player's game with the sample stage (DEBUG=0, NODAMAGE=1): the logo, the opening cut
# short with the shot key, the title's GAME START, then the stage played with the shot
# held and the ship swept from side to side until the boss comes down; the screen then
# shows the background, the boss, bullets and the HUD. The stage frame is read from the
# replay file that the game records. Played on, the stage clears and the title returns.
# The second argument is the SHADER setting (0 when not given); with shaders the effects
# load without a single error in the log, sound plays into ALSA's file device so that no
# missing sound device is logged either, and the screen shows them drawing.
source "$(dirname "$0")/lib.sh"
SHADER=${2:-0}
setup_game "$1" "play$([ "$SHADER" = 1 ] && echo _shaders)"
set_ini DEBUG 0
set_ini NODAMAGE 1
set_ini SHADER "$SHADER"
if [ "$SHADER" = 1 ]; then
  mkdir -p "$GAME/home"
  echo 'pcm.!default { type file slave.pcm "null" file "/dev/null" format "raw" }' > "$GAME/home/.asoundrc"
  export HOME=$GAME/home
fi
# The boss's frame, as the stage's placement table has it.
BOSS_FRAME=$(awk -F, '$4 == "enemy_boss" { print $2; exit }' "$GAME/data/placement01.txt")
[ -n "$BOSS_FRAME" ] || fail "no boss in the placement table"

# The boss: a large red body in the upper half of the play field. Closing fills the seams
# of its plating; bullets and the small red darts are too thin to survive the erosion.
boss_pixels() {
  convert "$1" -crop 500x330+100+0 +repage -fx 'r>0.3 && r>1.6*g && r>1.6*b ? 1 : 0' \
    -morphology Close Disk:2 -morphology Erode Disk:5 -format '%[fx:int(mean*w*h)]' info:
}
is_boss() { [ "$(boss_pixels "$1")" -ge 1500 ]; }

start_game
wait_log 'Info:画像ファイル[.\graphics_org\title.png]の読込に成功しました。' 60
skip_opening 1 || fail "the opening did not lead to the title"
title_choose 0 || fail "the title's menu never showed"
wait_log 'Xファイル[leona.x]の読込に成功しました。' 60
wait_log 'Xファイル[item.x]の読込に成功しました。' 60
if [ "$SHADER" = 1 ]; then
  for effect in normalmap_model model normalmap_bg 1boss3; do
    log_text | grep -qF "Info:シェーダーファイルの読み込みに成功しました。[.\\$effect.fx]" ||
      fail "the effect $effect.fx did not load"
  done
  errors=$(log_text | grep -E '^(Err|Warn)')
  [ -z "$errors" ] || fail "errors in the log: $errors"
fi

# Shot held all the way; the ship sweeps left and right, about 1.5 s each way.
dir=Left
hold_keys() {
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
  xdotool keydown z
  xdotool keydown $dir
}
sweep() {
  xdotool keyup $dir
  [ $dir = Left ] && dir=Right || dir=Left
  hold_keys
}
release_keys() { xdotool keyup $dir; xdotool keyup z; }
hold_keys
for ((i = 0; i < 600; i++)); do
  [ "$(replay_frames)" -ge $((BOSS_FRAME + 200)) ] && break
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended in the stage"
  sleep 0.5
  ((i % 3 == 2)) && sweep
done
xdotool keyup $dir
[ "$(replay_frames)" -ge $((BOSS_FRAME + 200)) ] || fail "the stage never reached frame $BOSS_FRAME"
wait_screen "$GAME/boss.png" 30 is_boss || fail "no boss on screen ($(boss_pixels "$GAME/boss.png") red pixels)"
xdotool keyup z

# The background: the cables' teal and the lattice's green lines over the field.
teal=$(convert "$GAME/boss.png" -crop 500x600+100+0 +repage -fx 'g>0.3 && b>0.3 && r<0.6*g ? 1 : 0' \
  -format '%[fx:int(mean*w*h)]' info:)
[ "$teal" -ge 2000 ] || fail "no background behind the field ($teal teal pixels)"
# Bullets: strongly coloured pixels inside the play field.
bullets=$(field_bullets "$GAME/boss.png")
[ "$bullets" -ge 100 ] || fail "no bullets on screen ($bullets saturated pixels)"
# The HUD: the lock and sword gauges lit, and the score.
[ "$(max_level "$GAME/boss.png" 632 386 120 8)" -ge 150 ] || fail "no lock gauge"
[ "$(max_level "$GAME/boss.png" 632 426 120 8)" -ge 150 ] || fail "no sword gauge"
[ "$(max_level "$GAME/boss.png" 625 56 160 18)" -ge 200 ] || fail "no score on the HUD"

# On to the stage clear: the boss is destroyed, or withdraws after its time, and the stage
# script leads to the trial-end card and the card to the title.
hold_keys
for ((i = 0; i < 600; i++)); do
  [ "$(log_text | grep -cF 'end_c78.png]の読込に成功しました')" -ge 1 ] && break
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended in the stage"
  sleep 0.5
  ((i % 3 == 2)) && sweep
done
release_keys
wait_log 'end_c78.png]の読込に成功しました' 1
echo "stage cleared after $(replay_frames) frames"
wait_log 'pushanykey.png]の読込に成功しました' 60 2
wait_screen "$GAME/title_after.png" 30 is_title || fail "the title never showed after the stage clear"

press Escape
wait_exit 30
errors=$(log_text | grep -E 'Err :.*(script_|enemy_)')
[ -z "$errors" ] || fail "script errors in the log: $errors"
echo "PASS"
