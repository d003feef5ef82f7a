#!/usr/bin/env bash
# DEBUG=1: the program opens on the test terminal; keys move the cursor, change the
# shot unit and the start scene and start it; F8 comes back; the logo started from the
# terminal goes on to scene 1.
source "$(dirname "$0")/lib.sh"
setup_game "$1" terminal
set_ini DEBUG 1
start_game

# The menu in white and grey over the green lattice, once the fade-in has ended.
wait_terminal_menu
lattice() { pixels "$1" 800x600+0+0 '(g > 0.5) & (r < 0.5)'; }
has_lattice() { [ "$(lattice "$1")" -ge 200 ]; }
wait_screen "$GAME/menu.png" 30 has_lattice || fail "no lattice on screen ($(lattice "$GAME/menu.png") green pixels)"

# Shot unit: "Charge" turns white once it is chosen.
charge_before=$(max_red "$GAME/menu.png" 360 148 50 16)
# White text against grey: about twice as bright.
charge_chosen() {
  local after
  after=$(max_red "$1" 360 148 50 16)
  [ $((after * 2)) -ge $((charge_before * 3)) ] && [ "$after" -ge 150 ]
}
press Down
press Down
press Right
wait_screen "$GAME/unit.png" 30 charge_chosen ||
  fail "shot unit not shown as chosen ($charge_before -> $(max_red "$GAME/unit.png" 360 148 50 16))"

# Start scene: five steps right from the logo is the trial-end card.
press Up
for i in 1 2 3 4 5; do press Right; done
press Up
press z
wait_log "即時シーン遷移：256→5"

# F8 back to a fresh terminal, whose start scene is the logo again.
press F8
wait_terminal_menu 2
press z
wait_log "即時シーン遷移：256→0"
wait_log "遷移先シーンID設定：1" 120
wait_log "即時シーン遷移：0→1"

press Escape
wait_exit 30
grep -q '^DEBUG=1' <(ini_text) || fail "DEBUG not kept in VRKT.ini"
echo "PASS"
