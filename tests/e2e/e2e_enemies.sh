#!/usr/bin/env bash
# DEBUG=1: the terminal starts the stage with a placement table of this test's own that
# brings one enemy of every kind of the sample wave onto the field within a few seconds;
# the screen then shows enemies and their bullets, and the log names no script error.
source "$(dirname "$0")/lib.sh"
setup_game "$1" enemies
set_ini DEBUG 1
# Condition group, frame, type, module, radius, life, position, scale, rotation, group.
cat > "$GAME/data/placement01.txt" <<'TABLE'
-1,2,0,enemy_dart,12,400,30,0,-110,0.2,0.2,0.2,0,0,0,0
-1,3,0,enemy_dart,12,400,-30,0,-110,0.2,0.2,0.2,0,0,0,0
-1,4,1,enemy_sweep,12,400,120,0,-80,0.2,0.2,0.2,0,0,0,1
-1,5,2,enemy_turret,18,3000,-50,0,-110,0.25,0.25,0.25,0,0,0,2
-1,6,3,enemy_mid,36,40000,0,0,-120,0.3,0.3,0.3,0,0,0,3
-1,7,1,enemy_sweep,12,400,-120,0,-80,0.2,0.2,0.2,0,0,0,1
-1,8,4,enemy_boss,48,200000,60,0,-130,0.4,0.4,0.4,0,0,0,4
TABLE
# Frame, direction and colour of two lights.
echo "0,0.3,-0.3,-1,0.9,0.9,0.9,-0.5,0.4,-1,0.4,0.4,0.5" > "$GAME/data/light01.txt"

start_game
terminal_start 3

# Bullets come out from about frame 45; the boss, mid enemy and turret keep firing. How
# soon depends on how fast the machine loads, so the screen is watched until both show.
# Bullets: strongly coloured pixels (the bullet sheet's rows) inside the play field.
# Enemies: lit grey hull pixels of the models.
hull_pixels() {
  pixels "$1" 490x560+105+20 '(hi - lo < 0.15) & (r > 0.25) & (r < 0.95)'
}
has_enemies() { [ "$(field_bullets "$1")" -ge 150 ] && [ "$(hull_pixels "$1")" -ge 300 ]; }
if ! wait_screen "$GAME/enemies.png" 120 has_enemies; then
  drawn "$GAME/enemies.png" || fail "the stage frame was not drawn"
  fail "no bullets or enemies on screen ($(field_bullets "$GAME/enemies.png") saturated," \
    "$(hull_pixels "$GAME/enemies.png") hull pixels)"
fi

press Escape
wait_exit 30
errors=$(log_text | grep -F 'Err :' | grep -F 'enemy_')
[ -z "$errors" ] || fail "script errors in the enemy modules: $errors"
echo "PASS"
