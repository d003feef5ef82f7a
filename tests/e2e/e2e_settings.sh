#!/usr/bin/env bash
# A damaged VRKT.ini: the player's settings with a stray section line at the end, and the
# same with CR-only line ends. Each time the game starts with them (DEBUG=1 opens the test
# terminal), Esc ends it, and the file written back holds every line of the player's in its
# order; the log names VRKT.ini at the load and at the save.
source "$(dirname "$0")/lib.sh"

player=(DEBUG=1 WIDTH=800 HEIGHT=600 NAMEENTRY=ACE SCREENMODE=0 FSAA=0 SHADER=0 SHOT=3 LASER=4
  ZW=6 SWORD=5 PAUSE=7 MUSIC=3 SE=5 COLOR=2 NODAMAGE=1)

# The copy's VRKT.ini, one line a line, whatever its line ends.
ini_lines() {
  tr '\r' '\n' < "$GAME/VRKT.ini" | grep -av '^$'
}

# keeps_lines LINE...: the file holds every LINE, in their order.
keeps_lines() {
  local want=("$@") i=0 line
  while IFS= read -r line; do
    [ "$i" -lt "${#want[@]}" ] && [ "$line" = "${want[$i]}" ] && i=$((i + 1))
  done < <(ini_lines)
  [ "$i" = "${#want[@]}" ] || fail "VRKT.ini lost ${want[$i]} and what follows it: $(ini_lines | tr '\n' ' ')"
}

# run_with NAME: starts the game on the copy's VRKT.ini, sees the terminal, ends it with Esc.
run_with() {
  start_game
  wait_log "設定ファイル[" 30
  log_text | grep -q '^Info:設定ファイル\[.*\\VRKT\.ini\]を読み込みました。' || fail "$1: the load is not logged with VRKT.ini"
  wait_log "即時シーン遷移：-1→256"
  wait_bright "$GAME/$1.png" 100 100 60 18 || fail "$1: no test terminal on screen"
  press Escape
  wait_exit 30
  log_text | grep -q '^Info:設定ファイル\[.*\\VRKT\.ini\]を保存しました。' || fail "$1: the save is not logged with VRKT.ini"
}

setup_game "$1" settings_stray
printf '%s\n' "${player[@]}" '[x]' > "$GAME/VRKT.ini"
run_with stray
keeps_lines "${player[@]}" '[x]'

setup_game "$1" settings_cr
printf '%s\r' "${player[@]}" > "$GAME/VRKT.ini"
run_with cr
keeps_lines "${player[@]}"
echo "PASS"
