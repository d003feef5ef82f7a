#!/usr/bin/env bash
# Without its data, pictures, sounds, music, effects or scripts the program still
# starts, logs what is missing, runs, and ends when its window is closed. Then a whole
# game folder but for a damaged tune, a missing script list and replays that cannot be
# played: each is logged with its file, and the game goes on.
source "$(dirname "$0")/lib.sh"
setup_game "$1" missing
rm -rf "$GAME/data" "$GAME/graphics_org" "$GAME/se" "$GAME/bgm" "$GAME/effect" "$GAME/VRKT.ini"
start_game
wait_log "Info:フォント2を読み込みました。"
wait_log 'Err :画像ファイルの読込に失敗しました。'
wait_log 'Err :スクリプトリスト[.\data\script01.txt]が開けません。ErrorCode[00110006]'
wait_log ']が読み込めません。ErrorCode[0003000B]'
sleep 2
kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended by itself"
xdotool windowfocus --sync "$WID" 2>/dev/null
xdotool key --window "$WID" alt+F4
wait_exit 30
expected=$'WIDTH=0\nHEIGHT=0\nNAMEENTRY=\nSCREENMODE=0\nFSAA=0\nSHADER=0\nSHOT=0\nLASER=0\nZW=0\nSWORD=0\nPAUSE=0\nMUSIC=0\nSE=0\nCOLOR=0'
[ "$(ini_text)" = "$expected" ] || fail "VRKT.ini written back as: $(ini_text)"

setup_game "$1" damaged
set_ini DEBUG 1
rm "$GAME/data/script01.txt"
head -c 300 "$1/bgm/Phase1.ogg" > "$GAME/bgm/Phase1.ogg"  # cut inside its headers
head -c 20000 /dev/urandom > "$GAME/bgm/title.ogg"
printf '\x01\x02' > "$GAME/replay/VRKT_20240101000000.rep"
# Music is only read with a sound device: ALSA's default one writing to a file, as a
# player's machine has one (Wine's PulseAudio driver off, so that no sound server plays).
export HOME=$GAME/home
mkdir -p "$HOME"
cat > "$HOME/.asoundrc" <<EOF
pcm.!default { type file slave.pcm "null" file "$HOME/out.raw" format "raw" }
EOF
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winepulse.drv=d"

STAGE_MUSIC='Err :曲ファイル[.\bgm\Phase1.ogg]が読み込めません。ErrorCode[000B0001]'
TITLE_MUSIC='Err :曲ファイル[.\bgm\title.ogg]が読み込めません。ErrorCode[000B0001]'
# title_runs FILE: the title, which without its script draws only its particles, runs:
# two frames shot after FILE, with no stage panel on the right, differ.
title_runs() {
  sleep 0.5
  import -window "$WID" "$1.a.png" 2>/dev/null && drawn "$1.a.png" || return 1
  sleep 0.5
  import -window "$WID" "$1.b.png" 2>/dev/null || return 1
  [ "$(max_level "$1.a.png" 620 40 170 400)" -lt 100 ] &&
    [ "$(compare -metric AE "$1.a.png" "$1.b.png" null: 2>&1)" != 0 ]
}
start_game
wait_log 'Err :スクリプトリスト[script01.txt]が開けません。ErrorCode[00110006]'
terminal_start 4 1
wait_log "$STAGE_MUSIC"
wait_log 'Err :リプレイファイル[.\replay\VRKT_20240101000000.rep]に再生できるフレームがありません。ErrorCode[FFFFFFF0]'
wait_log "即時シーン遷移：4→2"
wait_log "$TITLE_MUSIC"
wait_screen "$GAME/title.png" 30 title_runs || fail "the title never ran after the short replay"

# A folder with a replay's name, from a fresh terminal.
rm "$GAME/replay/VRKT_20240101000000.rep"
mkdir "$GAME/replay/VRKT_20240101000000.rep"
press F8
terminal_start 4 2
wait_log 'Err :リプレイファイル[.\replay\VRKT_20240101000000.rep]を開けません。ErrorCode[FFFFFFF0]'
wait_log "即時シーン遷移：4→2" 120 2
wait_screen "$GAME/title_again.png" 30 title_runs || fail "the title never ran after the folder"

# The game still answers: F8 leads to the terminal once more. Each attempt logged once, after
# all those frames: two stages and two titles asked for their tunes.
press F8
wait_terminal_menu 3
[ "$(log_text | grep -cF -- "$STAGE_MUSIC")" = 2 ] || fail "the stage's tune not logged once for each stage"
[ "$(log_text | grep -cF -- "$TITLE_MUSIC")" = 2 ] || fail "the title's tune not logged once for each title"
[ "$(log_text | grep -cF -- 'Err :スクリプトリスト[')" = 1 ] || fail "the script list logged more than once"
[ "$(log_text | grep -cF -- 'Err :リプレイファイル[')" = 2 ] || fail "a replay logged more than once"
press Escape
wait_exit 30
rm -f "$HOME/out.raw"
echo "PASS"
