#!/usr/bin/env bash
# Start-up: the log's start-up lines, the logo card on screen, the opening after the logo's
# frames, Esc, and the settings written back in their order.
source "$(dirname "$0")/lib.sh"
setup_game "$1" start
printf 'DEBUG=0\r\nMUSIC=5\r\nNODAMAGE=1\r\n' > "$GAME/VRKT.ini"
start_game
wait_log "Info:フォント1を読み込みました。"
wait_log "Info:フォント2を読み込みました。"
wait_log 'Info:画像ファイル[.\graphics_org\letter.png]の読込に成功しました。'
wait_log 'Info:画像ファイル[.\graphics_org\intro_logo1.png]の読込に成功しました。'

# The logo fades in and stays; then the opening starts, which loads the title picture.
seen=0
for ((i = 0; i < 300; i++)); do
  shot "$GAME/shot.png"
  level=$(max_level "$GAME/shot.png" 144 172 512 256)
  if [ "$level" -ge 200 ] && drawn "$GAME/shot.png"; then
    seen=1
    cp "$GAME/shot.png" "$GAME/logo.png"
    break
  fi
  sleep 0.1
done
[ "$seen" = 1 ] || fail "the logo never showed"
wait_log 'Info:画像ファイル[.\graphics_org\title.png]の読込に成功しました。'

press Escape
wait_exit 30
expected=$'DEBUG=0\nMUSIC=5\nNODAMAGE=1\nWIDTH=0\nHEIGHT=0\nNAMEENTRY=\nSCREENMODE=0\nFSAA=0\nSHADER=0\nSHOT=0\nLASER=0\nZW=0\nSWORD=0\nPAUSE=0\nSE=0\nCOLOR=0'
[ "$(ini_text)" = "$expected" ] || fail "VRKT.ini written back as: $(ini_text)"
echo "PASS"
