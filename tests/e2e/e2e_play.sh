#!/usr/bin/env bash
# A player's game (DEBUG=0, NODAMAGE=1): the logo, the opening cut short with the shot key,
# the title's GAME START, then the stage with the ship swept from side to side until the
# boss has come down; the screen then shows the background, the boss, bullets and the HUD.
# The stage frame is read from the replay file that the game records. Played on with the
# shot held, the boss is destroyed, the stage clears and the title returns. The placement
# table is the sample's first enemy of each type and its boss, all in the first frames, the
# boss with less life: the sample stage's thousands of frames before the boss and its
# minutes of fighting would take most of an hour on a small loaded machine.
# The second argument is the SHADER setting (0 when not given); with shaders the effects
# load without a single error in the log, sound plays into ALSA's file device so that no
# missing sound device is logged either, and the screen shows them drawing every enemy
# type, each with its shader, and the boss; that run ends once the boss has been seen.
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
early_placement 20000
# The boss's frame, as the stage's placement table has it.
BOSS_FRAME=$(awk -F, '$4 == "enemy_boss" { print $2; exit }' "$GAME/data/placement01.txt")
[ -n "$BOSS_FRAME" ] || fail "no boss in the placement table"

# The boss: a large red body in the upper half of the play field. Closing fills the seams
# of its plating; bullets and the small red darts are too thin to survive the erosion.
boss_pixels() {
  convert "$1" -crop 500x330+100+0 +repage -depth 8 rgb:- |
    /usr/bin/python3 "$e2e_dir/pixels.py" --mask 500 '(r > 0.3) & (r > 1.6 * g) & (r > 1.6 * b)' |
    convert pgm:- -morphology Close Disk:2 -morphology Erode Disk:5 -format '%[fx:int(mean*w*h)]' info:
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

# The ship sweeps left and right, about 1.5 s each way; the shot is held from when the boss
# has been seen, so that it is not destroyed before.
dir=Left shoot=0
hold_keys() {
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
  [ $shoot = 1 ] && xdotool keydown z
  xdotool keydown $dir
}
sweep() {
  xdotool keyup $dir
  [ $dir = Left ] && dir=Right || dir=Left
  hold_keys
}
release_keys() { xdotool keyup $dir z; }
# sweep_until SECONDS TEST...: sweeps until TEST holds, at most SECONDS; the game's frames,
# not the clock, bring each state, so the limit is far above what an idle machine takes.
sweep_until() {
  local end=$((SECONDS + $1)) i=0
  shift
  hold_keys
  while ((SECONDS < end)); do
    "$@" && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended in the stage"
    sleep 0.5
    ((i++ % 3 == 2)) && sweep
  done
  "$@"
}
boss_due() { [ "$(replay_frames)" -ge $((BOSS_FRAME + 200)) ]; }
sweep_until 600 boss_due || fail "the stage never reached frame $BOSS_FRAME"
wait_screen "$GAME/boss.png" 120 is_boss || fail "no boss on screen ($(boss_pixels "$GAME/boss.png") red pixels)"
release_keys

# The background: the cables' teal and the lattice's green lines over the field.
teal=$(pixels "$GAME/boss.png" 500x600+100+0 '(g > 0.3) & (b > 0.3) & (r < 0.6 * g)')
[ "$teal" -ge 2000 ] || fail "no background behind the field ($teal teal pixels)"
# Bullets: strongly coloured pixels inside the play field.
bullets=$(field_bullets "$GAME/boss.png")
[ "$bullets" -ge 100 ] || fail "no bullets on screen ($bullets saturated pixels)"
# The HUD: the lock and sword gauges lit, and the score.
[ "$(max_level "$GAME/boss.png" 632 386 120 8)" -ge 150 ] || fail "no lock gauge"
[ "$(max_level "$GAME/boss.png" 632 426 120 8)" -ge 150 ] || fail "no sword gauge"
[ "$(max_level "$GAME/boss.png" 625 56 160 18)" -ge 200 ] || fail "no score on the HUD"

if [ "$SHADER" = 1 ]; then
  errors=$(log_text | grep -E '^(Err|Warn)')
  [ -z "$errors" ] || fail "errors in the log: $errors"
else
  # On to the stage clear: the boss is destroyed (or withdraws after its time), and the
  # stage script leads to the trial-end card and the card to the title.
  cleared() { log_has 'end_c78.png]の読込に成功しました'; }
  shoot=1
  sweep_until 900 cleared || fail "the stage never cleared"
  release_keys
  echo "stage cleared after $(replay_frames) frames"
  wait_log 'pushanykey.png]の読込に成功しました' 240 2
  wait_screen "$GAME/title_after.png" 120 is_title || fail "the title never showed after the stage clear"
fi

press Escape
wait_exit 30
errors=$(log_text | grep -E 'Err :.*(script_|enemy_)')
[ -z "$errors" ] || fail "script errors in the log: $errors"
echo "PASS"
