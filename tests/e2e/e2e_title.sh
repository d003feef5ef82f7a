#!/usr/bin/env bash
# From the logo to the opening (the green lattice), a key to the title, the menu driven to
# the settings page, the sound-effect volume raised and the program ended by the menu's
# EXIT: VRKT.ini then holds the new volume. A second run (DEBUG=1) starts the title from
# the terminal, reloads the scripts with F5 (the title's Initialize runs again) and
# chooses GAME START: the log shows the switch to scene 3.
source "$(dirname "$0")/lib.sh"
setup_game "$1" title
set_ini DEBUG 0
set_ini SE 12

# The first settings row; the other screen tests are lib.sh's.
is_config_row0() { [ "$(blue_pixels "$1" 100 120 400 22)" -ge 1000 ]; }

start_game
wait_screen "$GAME/opening.png" 90 is_opening || fail "the opening's lattice never showed"
press z
wait_screen "$GAME/title.png" 30 is_title || fail "the title never showed"
leave_title "$GAME/main.png" || fail "the main menu never showed"
press Down
press Down
wait_screen "$GAME/main_config.png" 10 main_row 2 || fail "the cursor did not reach CONFIG"
press z
wait_screen "$GAME/config.png" 20 is_config_row0 || fail "the settings page never showed"
press Right
press Right
press x
wait_screen "$GAME/main_back.png" 20 main_row 2 || fail "the settings page did not lead back to the menu"
press Down
press z
wait_exit 30
[ "$(ini_text | grep '^SE=')" = "SE=14" ] || fail "VRKT.ini holds $(ini_text | grep '^SE=') after raising the volume twice"

setup_game "$1" title_start
set_ini DEBUG 1
start_game
terminal_start 2
wait_log "即時シーン遷移：256→2"
wait_screen "$GAME/debug_title.png" 30 is_title || fail "the title never showed"
# With DEBUG=1 the page's cursor is drawn near the top left.
[ "$(max_level "$GAME/debug_title.png" 0 32 24 16)" -ge 150 ] || fail "no cursor number at the top left"
press F5
leave_title "$GAME/debug_main.png" || fail "the main menu never showed after the reload"
press z
wait_log "遷移先シーンID設定：3  遷移前時間：60"
wait_log "シーン遷移準備：2→3"
wait_log "動的ローディング開始"
errors=$(log_text | grep -E 'Err :.*(script_title|script_op00|script_sys)')
[ -z "$errors" ] || fail "script errors in the log: $errors"
press Escape
wait_exit 30
# The title's Initialize prints a line; the program's output is flushed at its end. Once at
# the start and once at the page change to the main menu; F5 reloads in every frame it is
# held, and each reload runs it again.
inits=$(grep -c 'script_title: Initialize' "$GAME/wine.out")
[ "$inits" -ge 3 ] || fail "the title's Initialize ran $inits times: F5 did not run it again"
echo "PASS"
