#!/usr/bin/env bash
# Without its data, pictures, sounds, music, effects or scripts the program still
# starts, logs what is missing, runs, and ends when its window is closed.
source "$(dirname "$0")/lib.sh"
setup_game "$1" missing
rm -rf "$GAME/data" "$GAME/graphics_org" "$GAME/se" "$GAME/bgm" "$GAME/effect" "$GAME/VRKT.ini"
start_game
wait_log "Info:フォント2を読み込みました。"
wait_log 'Err :画像ファイルの読込に失敗しました。'
sleep 2
kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended by itself"
xdotool windowfocus --sync "$WID" 2>/dev/null
xdotool key --window "$WID" alt+F4
wait_exit 30
expected=$'WIDTH=0\nHEIGHT=0\nNAMEENTRY=\nSCREENMODE=0\nFSAA=0\nSHADER=0\nSHOT=0\nLASER=0\nZW=0\nSWORD=0\nPAUSE=0\nMUSIC=0\nSE=0\nCOLOR=0'
[ "$(ini_text)" = "$expected" ] || fail "VRKT.ini written back as: $(ini_text)"
echo "PASS"
