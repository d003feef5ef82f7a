#!/usr/bin/env bash
# The player's VRKT.ini through the real game: every byte that the game did not change is
# written back as it was read.
# 1. CR LF lines with comments, a blank line, a line without "=", a 20-byte name and a
#    section after the settings: the game uses the player's DEBUG=1 (the test terminal
#    opens), the log tells the line it could not parse and the name it could not hold, and
#    after Esc the file is byte for byte as it was.
# 2. 200 items before the settings: the title's CONFIG, which shows the player's values,
#    raises the sound-effect volume, EXIT ends the game, and the file is the player's with
#    that one value changed.
source "$(dirname "$0")/lib.sh"

# The first settings row; the other screen tests are lib.sh's.
is_config_row0() { [ "$(blue_pixels "$1" 100 120 400 22)" -ge 1000 ]; }

# same_file EXPECTED: the copy's VRKT.ini holds exactly the bytes of EXPECTED.
same_file() {
  cmp -s "$1" "$GAME/VRKT.ini" || fail "VRKT.ini is not as expected: $(cmp "$1" "$GAME/VRKT.ini" 2>&1)"
}

saved_logged() {
  log_text | grep -q '^Info:設定ファイル\[.*\\VRKT\.ini\]を保存しました。' || fail "the save is not logged with VRKT.ini"
}

setup_game "$1" settings_comments
printf '%s\r\n' '; my settings' 'DEBUG=1' 'WIDTH=800' 'HEIGHT=600' '' '# tuned for pad' \
  'NAMEENTRY=ABCDEFGHIJKLMNOPQRST' SCREENMODE=0 FSAA=0 SHADER=0 SHOT=3 LASER=4 ZW=6 SWORD=5 PAUSE=7 \
  MUSIC=3 SE=5 COLOR=2 NODAMAGE=1 '[notes]' 'author=me' > "$GAME/VRKT.ini"
cp "$GAME/VRKT.ini" "$GAME/player.ini"
start_game
wait_log "を解析出来ません。。6行目:# tuned for pad"
wait_log "Err :アイテム[NAMEENTRY]は15バイトを超えています。"
wait_terminal_menu
shot "$GAME/terminal.png"
press Escape
wait_exit 30
saved_logged
same_file "$GAME/player.ini"

# A press can fall between two frames on a loaded machine. Each step below presses again
# only while the screen still shows that the press before it did not count.
# main_row_now FILE: the main menu's chosen row in FILE, or -1.
main_row_now() {
  local r
  for r in 0 1 2 3; do main_row "$r" "$1" && { echo "$r"; return; }; done
  echo -1
}
not_row() { ! main_row "$1" "$2"; }
# down_to ROW: Down on the main menu until ROW is chosen.
down_to() {
  local i row
  for ((i = 0; i < 10; i++)); do
    wait_screen "$GAME/menu_now.png" 5 drawn || fail "no frame of the main menu"
    row=$(main_row_now "$GAME/menu_now.png")
    [ "$row" = "$1" ] && return 0
    [ "$row" -gt "$1" ] && fail "the cursor went past row $1 to $row"
    if [ "$row" -ge 0 ]; then
      press Down
      wait_screen "$GAME/menu_next.png" 5 not_row "$row"
    fi
  done
  fail "the cursor did not reach row $1"
}
# press_until KEY STILL... -- TEST...: KEY until a screenshot shows TEST, again only while
# the screen shows STILL.
press_until() {
  local key=$1 i still=()
  shift
  while [ "$1" != -- ]; do still+=("$1"); shift; done
  shift
  for ((i = 0; i < 5; i++)); do
    press "$key"
    wait_screen "$GAME/step.png" 20 "$@" && return 0
    "${still[@]}" "$GAME/step.png" || return 1
  done
  return 1
}
# exit_by_menu: shot on the chosen EXIT until the exit's fade-out shows or the program ends.
exit_by_menu() {
  local i
  for ((i = 0; i < 5; i++)); do
    press z
    wait_screen "$GAME/leaving.png" 20 not_row 3 && return 0
    kill -0 "$GAME_PID" 2>/dev/null || return 0
  done
  return 1
}

setup_game "$1" settings_items
{
  for i in $(seq 0 199); do echo "ITEM$i=$i"; done
  printf '%s\n' DEBUG=0 WIDTH=800 HEIGHT=600 NAMEENTRY=ACE SCREENMODE=0 FSAA=0 SHADER=0 SHOT=3 LASER=4 \
    ZW=6 SWORD=5 PAUSE=7 MUSIC=3 SE=12 COLOR=2
} > "$GAME/VRKT.ini"
cp "$GAME/VRKT.ini" "$GAME/player.ini"
start_game
wait_screen "$GAME/opening.png" 90 is_opening || fail "the opening's lattice never showed"
skip_opening 1 || fail "the title never loaded"
wait_screen "$GAME/title.png" 120 is_title || fail "the title never showed"
leave_title "$GAME/main.png" || fail "the main menu never showed"
down_to 2
press_until z main_row 2 -- is_config_row0 || fail "the settings page never showed"
cp "$GAME/step.png" "$GAME/config.png"
# Three steps up from 12: the volume ends between 13 and 15 however many presses count.
press Right
press Right
press Right
shot "$GAME/config_changed.png"
press_until x is_config_row0 -- main_row 2 || fail "the settings page did not lead back to the menu"
down_to 3
exit_by_menu || fail "EXIT did not end the program"
wait_exit 30
saved_logged
se=$(grep -a '^SE=' "$GAME/VRKT.ini")
[[ $se =~ ^SE=1[345]$ ]] || fail "VRKT.ini holds $se after the volume was raised"
sed "s/^SE=12\$/$se/" "$GAME/player.ini" > "$GAME/expected.ini"
same_file "$GAME/expected.ini"
echo "PASS"
