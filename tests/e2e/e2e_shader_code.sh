#!/usr/bin/env bash
# With shaders on, fx/model.fx is the game's own with crafted vertex shader code in its
# place, the effect around it whole: a vs_1_1 def without its five parameters, and a vs_2_0
# def whose length says 0. Each would make the device read past the code (the first faulted
# in wined3d and hung the program). The program logs model.fx as not loaded and why, loads
# the other effects, and reaches the test terminal, which Esc ends.
# usage: e2e_shader_code.sh GAME CRAFTED (the crafted effects the build writes)
source "$(dirname "$0")/lib.sh"
crafted=$2
check() { # case, why
  [ -f "$crafted/$1.fx" ] || fail "no crafted effect $crafted/$1.fx"
  setup_game "$GAME_SOURCE" "shader_code_$1"
  set_ini SHADER 1
  set_ini DEBUG 1
  cp "$crafted/$1.fx" "$GAME/fx/model.fx"
  start_game
  wait_log "シェーダーファイルの中身が正しくありません。[.\\model.fx][$2]"
  wait_log "シェーダーファイルの読み込みに失敗しました。[.\\model.fx]" 30 2
  wait_terminal_menu
  for f in normalmap_model.fx normalmap_bg.fx; do
    log_text | grep -qF "シェーダーファイルの読み込みに成功しました。[.\\$f]" || fail "$f was not loaded"
  done
  ! log_text | grep -qF "シェーダーファイルの読み込みに成功しました。[.\\model.fx]" || fail "model.fx was logged as loaded"
  press Escape
  wait_exit 30
  ! grep -qi "page fault" "$GAME/wine.out" || fail "Wine reported a page fault"
}
GAME_SOURCE=$1
check vs_1_1_def_without_its_parameters "vs_1_1 code: the instruction 'def' at token 1 runs past the end token"
check vs_2_0_def_of_length_0 \
  "vs_2_0 code: the instruction 'def' at token 1 has length 0, where its parameters run past the end token"
echo "PASS"
