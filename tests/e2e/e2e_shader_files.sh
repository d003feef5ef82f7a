#!/usr/bin/env bash
# With shaders on and compiled effects cut short (model.fx to 64 bytes, which the model and
# the background shader both load; normalmap_bg.fx to half; normalmap_model.fx by its last
# 4 bytes) the program logs each as not loaded, goes on without them and reaches the title.
source "$(dirname "$0")/lib.sh"
setup_game "$1" shader_files
set_ini SHADER 1
cut_file() { head -c "$2" "$GAME/fx/$1" > "$GAME/fx/$1.cut" && mv "$GAME/fx/$1.cut" "$GAME/fx/$1"; }
cut_file model.fx 64
cut_file normalmap_bg.fx $(($(stat -c %s "$GAME/fx/normalmap_bg.fx") / 2))
cut_file normalmap_model.fx $(($(stat -c %s "$GAME/fx/normalmap_model.fx") - 4))
start_game
for f in normalmap_model.fx model.fx normalmap_bg.fx; do
  wait_log "シェーダーファイルの読み込みに失敗しました。[.\\$f]"
done
wait_log "シェーダーファイルの読み込みに失敗しました。[.\\model.fx]" 120 2
wait_screen "$GAME/opening.png" 90 is_opening || fail "the opening's lattice never showed"
press z
wait_screen "$GAME/title.png" 30 is_title || fail "the title never showed"
[ "$(log_text | grep -cF 'シェーダーファイルの読み込みに成功しました。')" = 0 ] || fail "a cut effect was logged as loaded"
xdotool windowfocus --sync "$WID" 2>/dev/null
xdotool key --window "$WID" alt+F4
wait_exit 30
echo "PASS"
