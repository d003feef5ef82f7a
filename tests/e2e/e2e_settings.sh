#!/usr/bin/env bash
# The player's VRKT.ini through the real game: every byte that the game did not change is
# written back as it was read.
# 1. CR LF lines with comments, a blank line, a line without "=", a 20-byte name and a
#    section after the settings: the game uses the player's DEBUG=1 (the test terminal
#    opens), the log tells the line it could not parse and the name it could not hold, and
#    after Esc the file is byte for byte as it was.
# 2. 200 items before the settings: the title's CONFIG raises the sound-effect volume, EXIT
#    ends the game, and the file is the player's with that one value changed.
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
wait_log "を解析出来ません。。6行目:# tuned for pad" 30
wait_log "Err :アイテム[NAMEENTRY]は15バイトを超えています。"
wait_terminal_menu
shot "$GAME/terminal.png"
press Escape
wait_exit 30
saved_logged
same_file "$GAME/player.ini"

setup_game "$1" settings_items
{
  for i in $(seq 0 199); do echo "ITEM$i=$i"; done
  printf '%s\n' DEBUG=1 WIDTH=800 HEIGHT=600 NAMEENTRY=ACE SCREENMODE=0 FSAA=0 SHADER=0 SHOT=3 LASER=4 \
    ZW=6 SWORD=5 PAUSE=7 MUSIC=3 SE=12 COLOR=2
} > "$GAME/VRKT.ini"
sed 's/^SE=12$/SE=13/' "$GAME/VRKT.ini" > "$GAME/expected.ini"
start_game
wait_terminal_menu
# The terminal's start scene, two steps right of the logo, is the title.
press Down
press Right
press Right
press Up
press z
wait_log "即時シーン遷移：256→2"
wait_screen "$GAME/title.png" 30 is_title || fail "the title never showed"
leave_title "$GAME/main.png" || fail "the main menu never showed"
press Down
press Down
wait_screen "$GAME/main_config.png" 10 main_row 2 || fail "the cursor did not reach CONFIG"
press z
wait_screen "$GAME/config.png" 20 is_config_row0 || fail "the settings page never showed"
press Right
wait_screen "$GAME/config_changed.png" 10 is_config_row0 || fail "the settings page went away"
press x
wait_screen "$GAME/main_back.png" 20 main_row 2 || fail "the settings page did not lead back to the menu"
press Down
wait_screen "$GAME/main_exit.png" 10 main_row 3 || fail "the cursor did not reach EXIT"
press z
wait_exit 30
saved_logged
same_file "$GAME/expected.ini"
echo "PASS"
