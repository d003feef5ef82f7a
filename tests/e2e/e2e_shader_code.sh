#!/usr/bin/env bash
# With shaders on, fx/model.fx is the game's own with crafted shader code in its place, the
# effect around it whole. Two would make the device read past the code (the first faulted
# in wined3d and hung the program): a vs_1_1 def without its five parameters, and a vs_2_0
# def whose length says 0. Two read soundly but break the shader model's rules: 40 000
# dependent mads in vs_2_0, whose 256 slots froze the first frame of the stage for minutes,
# and a ps_3_0 input declared as a position, which the device refuses while D3DX creates
# the effect anyway. The program logs model.fx as not loaded and why, loads the other
# effects, and reaches the test terminal; for the last two it goes on into the stage, whose
# play field moves, and Esc ends it.
# usage: e2e_shader_code.sh GAME CRAFTED (the crafted effects the build writes)
source "$(dirname "$0")/lib.sh"
crafted=$2

check() { # case, why, [stage]
  [ -f "$crafted/$1.fx" ] || fail "no crafted effect $crafted/$1.fx"
  setup_game "$GAME_SOURCE" "shader_code_$1"
  set_ini SHADER 1
  set_ini DEBUG 1
  cp "$crafted/$1.fx" "$GAME/fx/model.fx"
  start_game
  wait_log "シェーダーファイルの中身が正しくありません。[.\\model.fx][$2]"
  wait_log "シェーダーファイルの読み込みに失敗しました。[.\\model.fx]" 120 2
  wait_terminal_menu
  for f in normalmap_model.fx normalmap_bg.fx; do
    log_text | grep -qF "シェーダーファイルの読み込みに成功しました。[.\\$f]" || fail "$f was not loaded"
  done
  ! log_text | grep -qF "シェーダーファイルの読み込みに成功しました。[.\\model.fx]" || fail "model.fx was logged as loaded"
  if [ "${3:-}" = stage ]; then
    terminal_start 3
    log_text | grep -qF "シェーダーファイルの読み込みに成功しました。[.\\1boss3.fx]" || fail "1boss3.fx was not loaded"
    wait_bright "$GAME/stage.png" 630 40 50 12 || fail "no HUD on screen"
    # The background and the camera move the play field.
    wait_screen "$GAME/field.png" 120 differs "$GAME/stage.png" 500x600+100+0 5000 ||
      fail "the stage's play field did not move"
  fi
  press Escape
  wait_exit 30
  ! grep -qi "page fault" "$GAME/wine.out" || fail "Wine reported a page fault"
}
GAME_SOURCE=$1
check vs_1_1_def_without_its_parameters "vs_1_1 code: the instruction 'def' at token 1 runs past the end token"
check vs_2_0_def_of_length_0 \
  "vs_2_0 code: the instruction 'def' at token 1 has length 0, where its parameters run past the end token"
check vs_2_0_40000_dependent_mads \
  "vs_2_0 code: the instruction 'mad' at token 1281 is past the 256 instruction slots of vs_2_0" stage
check ps_3_0_dcl_position_v9 \
  "ps_3_0 code: the instruction 'dcl' at token 1 declares v9 as position, which ps_3_0 cannot" stage
echo "PASS"
