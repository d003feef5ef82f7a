#!/usr/bin/env bash
# DEBUG=1: the program opens on the test terminal; keys move the cursor, change the
# shot unit and the start scene and start it; F8 comes back; the logo started from the
# terminal goes on to scene 1.
source "$(dirname "$0")/lib.sh"
setup_game "$1" terminal
set_ini DEBUG 1
start_game
wait_log "即時シーン遷移：-1→256"

# The menu in white and grey over the green lattice, once the fade-in has ended.
wait_bright "$GAME/menu.png" 100 100 60 18 || fail "no white menu text for the first item"
sleep 0.5
shot "$GAME/menu.png"
drawn "$GAME/menu.png" || fail "the menu frame was not drawn"
green=$(convert "$GAME/menu.png" -fx 'g>0.5 && r<0.5 ? 1 : 0' -format '%[fx:int(mean*w*h)]' info:)
[ "$green" -ge 200 ] || fail "no lattice on screen ($green green pixels)"

# Shot unit: "Charge" turns white once it is chosen.
charge_before=$(max_red "$GAME/menu.png" 360 148 50 16)
press Down
press Down
press Right
sleep 0.5
shot "$GAME/unit.png"
charge_after=$(max_red "$GAME/unit.png" 360 148 50 16)
# White text against grey: about twice as bright.
[ $((charge_after * 2)) -ge $((charge_before * 3)) ] && [ "$charge_after" -ge 150 ] || fail "shot unit not shown as chosen ($charge_before -> $charge_after)"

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
wait_log "即時シーン遷移：0→1" 30

press Escape
wait_exit 30
grep -q '^DEBUG=1' <(ini_text) || fail "DEBUG not kept in VRKT.ini"
echo "PASS"
