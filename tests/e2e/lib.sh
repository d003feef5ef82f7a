# Helpers of the end-to-end tests: a fresh copy of the game folder, the real program
# started in it under Wine, keys sent with xdotool, the log read back as UTF-8.
# Needs the prepared Wine prefix that tools/test (start_wine) makes, at WINEPREFIX.
set -u

# Each check runs on a display and in a Wine prefix of its own, so that checks run side by
# side: keys go to the one window of its display, and no other program shares its
# wineserver. The prefix is a copy of the prepared one, so no check pays for making one:
# the modules, nearly all of its size, as hard links, since Wine only reads them; the
# registry and the rest copied.
e2e_prepared=${WINEPREFIX:-}
e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$e2e_dir/../../tools/env.sh"
e2e_prepared=${e2e_prepared:-$WINEPREFIX}
# Other checks make and delete temporary files in the prepared prefix while this copy runs:
# in its Temp folders, which are made empty and nothing in them copied, and the wineserver's
# registry saves in its top folder, which are left out.
copy_prefix() { # from, to
  local temp='./drive_c/users/*/Temp' f
  mkdir "$2" || return 1
  (cd "$1" && find . -type d \( -path "$temp" -prune -o -true \) -print0) |
    (cd "$2" && xargs -0r mkdir -p) || return 1
  (cd "$1" && find . \( -path "$temp" -prune -o ! -type d ! -path './reg*.tmp' -print0 \) |
    xargs -0r cp -al --parents -t "$2") || return 1
  while IFS= read -r -d '' f; do
    cp -p --remove-destination "$1/${f#"$2"/}" "$f" || return 1
  done < <(find "$2" -type f -regextype posix-extended \
    ! -iregex '.*\.(dll|exe|drv|sys|ocx|acm|cpl|tlb|ds|com|ax|nls|msstyles)' -print0)
  # The game's windows managed, as a player's are (start_wine): the prepared prefix leaves
  # the tests' windows unmanaged.
  sed -i "/^$wine_unmanaged_line\$/d" "$2/user.reg"
}

end_session() {
  [ -d "$E2E_SESSION" ] || return 0
  stop_all
  rm -rf "$E2E_SESSION"
}

# fail TEXT: ends the check with a non-zero status, also when called in a subshell (a
# command substitution or a pipe), whose own exit would end only that.
fail() {
  echo "FAIL: $*" >&2
  [ -n "${GAME:-}" ] && [ -f "$GAME/VRKT.log" ] && { echo "--- log:" >&2; iconv -f CP932 -t UTF-8 "$GAME/VRKT.log" | tail -n 30 >&2; }
  stop_game
  [ "$BASHPID" = "$$" ] || kill -TERM "$$"
  exit 1
}

# setup_game SOURCE NAME: copies the game folder to a fresh work folder, sets GAME.
setup_game() {
  GAME=$(pwd)/e2e_$2
  rm -rf "$GAME"
  cp -r "$1" "$GAME"
}

# set_ini KEY VALUE: replaces or adds a line of the copy's VRKT.ini.
set_ini() {
  local ini=$GAME/VRKT.ini
  if grep -q "^$1=" "$ini"; then
    sed -i "s/^$1=.*/$1=$2/" "$ini"
  else
    echo "$1=$2" >> "$ini"
  fi
}

# find_window NAME SECONDS: the first window whose name matches, while the program runs.
# A window that vanishes while xdotool walks the tree (Wine's own short-lived ones, or
# any other program's on the display) makes that search fail, so search again.
find_window() {
  local i wid
  for ((i = 0; i < $2 * 5; i++)); do
    wid=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
    [ -n "$wid" ] && { echo "$wid"; return 0; }
    kill -0 "$GAME_PID" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

GAME_PID=
start_game() {
  (cd "$GAME" && exec wine ./VRKT.exe >"$GAME/wine.out" 2>&1) &
  GAME_PID=$!
  WID=$(find_window '^ZORVANE Version 0\.20$' 60)
  [ -n "$WID" ] || fail "no game window"
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
}

# Ends only this program; the session's end ends its wineserver.
stop_game() {
  local i
  if [ -n "${GAME_PID:-}" ] && kill -0 "$GAME_PID" 2>/dev/null; then
    kill "$GAME_PID" 2>/dev/null
    for ((i = 0; i < 50; i++)); do
      kill -0 "$GAME_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
  fi
  GAME_PID=
}

log_text() {
  iconv -f CP932 -t UTF-8 "$GAME/VRKT.log" 2>/dev/null
}

# log_has TEXT [COUNT]: the log holds TEXT (COUNT times).
log_has() {
  [ "$(log_text | grep -cF -- "$1")" -ge "${2:-1}" ]
}

# until_log TEXT SECONDS [COUNT]: waits until the log holds TEXT (COUNT times); returns 1 when
# it did not by then, or the program ended. The time is counted on the clock, since a read
# of the log takes a while of its own on a loaded machine.
until_log() {
  local end=$((SECONDS + $2))
  while ((SECONDS < end)); do
    log_has "$1" "${3:-1}" && return 0
    kill -0 "$GAME_PID" 2>/dev/null || { log_has "$1" "${3:-1}"; return; }
    sleep 0.1
  done
  log_has "$1" "${3:-1}"
}

# wait_log TEXT [SECONDS] [COUNT]: waits until the log holds TEXT (COUNT times), or fails;
# two minutes unless told.
wait_log() {
  until_log "$1" "${2:-120}" "${3:-1}" || fail "log never showed: $1"
}

# wait_terminal_menu [COUNT]: the test terminal on screen (the COUNTth time) with its menu
# faded in. Its keys count only then, and on a loaded machine the fade outlasts any fixed
# wait.
wait_terminal_menu() {
  wait_log "即時シーン遷移：-1→256" 120 "${1:-1}"
  wait_bright "$GAME/menu.png" 100 100 60 18 || fail "no white menu text for the first item"
  sleep 0.5
}

# press KEY: holds a key long enough for a few frames.
press() {
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
  xdotool keydown "$1"
  sleep 0.25
  xdotool keyup "$1"
  sleep 0.25
}

# hold KEY... / release KEY...: keys held down across the checks between them.
hold() {
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
  xdotool keydown "$@"
}
release() {
  xdotool keyup "$@"
}

# menu_text FILE OUT: the white text of the test terminal's chosen item among its first two and
# the start scene's name, without the grey of the others or the lattice behind them.
menu_text() {
  convert "$1" -crop 400x60+95+95 +repage -depth 8 rgb:- |
    /usr/bin/python3 "$e2e_dir/pixels.py" --mask 400 '(r > 0.5) & (abs(g - r) < 0.15) & (abs(b - r) < 0.15)' |
    convert pgm:- "$2"
}
# terminal_key KEY: a key on the terminal's menu, pressed again only while the screen shows
# that it did not count: the cursor or the start scene it moves is drawn anew.
terminal_key() {
  local i
  wait_screen "$GAME/menu_key.png" 30 drawn || fail "no frame of the terminal"
  menu_text "$GAME/menu_key.png" "$GAME/menu_before.png"
  menu_moved() { menu_text "$1" "$GAME/menu_after.png" && differs "$GAME/menu_before.png" 400x60+0+0 30 "$GAME/menu_after.png"; }
  for ((i = 0; i < 3; i++)); do
    press "$1"
    wait_screen "$GAME/menu_key.png" 10 menu_moved && return 0
  done
  fail "the terminal's menu did not take $1"
}

# terminal_start SCENE [COUNT]: on the menu of the COUNTth test terminal, the start scene set
# SCENE steps to the right of the logo (2 the title, 3 the stage, 4 the replay, 5 the
# trial-end card) and started with the shot key, held until the log shows the switch: a
# frame has read it then, however slow the frames, and it is up again long before a loaded
# scene's first frame (a live key ends a playback). Waits for a scene loaded behind the
# loading screen (the stage and the replay) until its load has ended.
terminal_start() {
  local scene=$1 count=${2:-1} i
  wait_terminal_menu "$count"
  terminal_key Down
  for ((i = 0; i < scene; i++)); do terminal_key Right; done
  terminal_key Up
  hold z
  until_log "遷移先シーンID設定：$scene" 60 "$count"
  release z
  wait_log "遷移先シーンID設定：$scene" 1 "$count"
  case $scene in
  3 | 4)
    wait_log "動的ローディング開始" 120 "$count"
    wait_log "ローディングクラス破棄" 240 "$count"
    ;;
  esac
}

# wait_exit SECONDS: waits for the program to end by itself.
wait_exit() {
  local i
  for ((i = 0; i < ${1:-30} * 10; i++)); do
    kill -0 "$GAME_PID" 2>/dev/null || { wait "$GAME_PID" 2>/dev/null; GAME_PID=; return 0; }
    sleep 0.1
  done
  fail "the program did not end"
}

# shot FILE: the client area of the game window (800 x 600).
shot() {
  import -window "$WID" "$1" 2>/dev/null || fail "no screenshot"
}

# max_red FILE X Y W H: the brightest red in a region (text is white or grey, the
# lattice green).
max_red() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -format '%[fx:int(255*maxima.r)]' info:
}

# max_level FILE X Y W H: the brightest channel value in a region (0..255).
max_level() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -format '%[fx:int(255*maxima)]' info:
}

# changed FILE FILE GEOMETRY: the pixels of a region that differ between two pictures.
changed() {
  convert "$1" -crop "$3" +repage "$GAME/changed_a.png"
  convert "$2" -crop "$3" +repage "$GAME/changed_b.png"
  compare -metric AE -fuzz 10% "$GAME/changed_a.png" "$GAME/changed_b.png" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1
}
# differs REF GEOMETRY PIXELS FILE: at least PIXELS pixels of the region differ from REF; for
# wait_screen.
differs() {
  [ "$(changed "$1" "$4" "$2")" -ge "$3" ] 2>/dev/null
}

# position_line FILE OUT: the ship's x and y as DEBUG=1 writes them at the foot of the stage's
# left panel, white on its still background (the play field beside it moves by itself).
position_line() { convert "$1" -crop 84x20+12+548 +repage -colorspace Gray -threshold 50% "$2"; }
# moved_from LINE FILE: FILE shows the position line, and it differs from LINE (a
# position_line picture), as the ship has moved.
shows_position() {
  position_line "$1" "$GAME/position_now.png" &&
    [ "$(convert "$GAME/position_now.png" -format '%[fx:int(mean*w*h)]' info:)" -ge 30 ]
}
moved_from() {
  shows_position "$2" && differs "$1" 84x20+0+0 5 "$GAME/position_now.png"
}

# ini_text: the copy's VRKT.ini without carriage returns.
ini_text() {
  tr -d '\r' < "$GAME/VRKT.ini"
}

# drawn FILE: the screenshot shows a frame, not the window's white background.
drawn() {
  [ "$(convert "$1" -colorspace Gray -format '%[fx:int(255*mean)]' info:)" -lt 128 ]
}

# wait_bright FILE X Y W H [SECONDS]: screenshots until a drawn frame has the region lit
# (the first frame takes a while, fades take their frames).
wait_bright() {
  local i
  for ((i = 0; i < ${6:-30} * 4; i++)); do
    shot "$1"
    drawn "$1" && [ "$(max_level "$1" "$2" "$3" "$4" "$5")" -ge 200 ] && return 0
    sleep 0.25
  done
  return 1
}

# wait_screen FILE SECONDS TEST...: screenshots until TEST (a command on the file) holds.
# A window not yet mapped gives no picture: that is a frame not yet shown. The time is
# counted on the clock, since a test on a picture takes a while of its own.
wait_screen() {
  local file=$1 end=$((SECONDS + $2))
  shift 2
  while ((SECONDS < end)); do
    import -window "$WID" "$file" 2>/dev/null && drawn "$file" && "$@" "$file" && return 0
    kill -0 "$GAME_PID" 2>/dev/null || return 1
    sleep 0.25
  done
  return 1
}

# pixels FILE GEOMETRY CONDITION: the pixels of a region for which CONDITION holds, a numpy
# expression of r, g, b (0 to 1), hi and lo, with & and | (tests/e2e/pixels.py).
pixels() {
  convert "$1" -crop "$2" +repage -depth 8 rgb:- | /usr/bin/python3 "$e2e_dir/pixels.py" "$3"
}

# field_bullets FILE: strongly coloured pixels inside the play field, as bullets draw.
field_bullets() {
  pixels "$1" 490x560+105+20 '(hi - lo > 0.6) & (hi > 0.8)'
}

# Screens of the title and the opening.
# Pixels that are clearly green (the opening's lattice), and the bright blue of a chosen
# menu button in a region.
green_pixels() { # file [x y w h]
  pixels "$1" "${4:-800}x${5:-600}+${2:-0}+${3:-0}" '(g > 0.25) & (g > 1.4 * r) & (g > 1.4 * b)'
}
blue_pixels() { # file x y w h
  pixels "$1" "$4x$5+$2+$3" '(b > 0.8) & (r < 0.45) & (g > 0.3) & (g < 0.65)'
}
# The lattice reaches the edges of the screen; the logo before it is green too, but centred.
is_opening() { [ "$(green_pixels "$1" 0 0 150 600)" -ge 150 ] && [ "$(green_pixels "$1" 650 0 150 600)" -ge 150 ]; }
# The title: its name's blue outline lit, which neither the opening nor the test terminal's
# white text has.
is_title() {
  [ "$(green_pixels "$1")" -lt 50 ] && [ "$(max_level "$1" 200 150 400 120)" -ge 200 ] &&
    [ "$(blue_pixels "$1" 150 150 500 100)" -ge 300 ]
}
# The chosen main-menu button (rows 64 px apart from y 210), under the menu's lit header
# band: the title picture's blue outline lies where the first row's button does. The band
# is probed right of the cursor number that DEBUG=1 draws at the top left, on every page.
main_row() {
  [ "$(blue_pixels "$2" 130 $((200 + 64 * $1)) 220 22)" -ge 500 ] && [ "$(max_level "$2" 100 40 350 40)" -ge 150 ]
}
# The title's first page: its picture with no header band.
is_start_page() { is_title "$1" && [ "$(max_level "$1" 100 40 350 40)" -lt 60 ]; }

# leave_title FILE: the shot key on the title's first page until the main menu shows. The
# page takes keys 30 frames after it starts (or after a reload); on a loaded machine that
# outlasts any fixed wait. A press is repeated only while the first page still shows.
leave_title() {
  local i
  for ((i = 0; i < 8; i++)); do
    press z
    wait_screen "$1" 4 main_row 0 && return 0
    is_start_page "$1" || break
  done
  wait_screen "$1" 20 main_row 0
}

# skip_opening COUNT: once the opening shows, the shot key until the title has loaded its
# pictures for the COUNT-th time. A press is repeated only while the title has not come and
# the opening still shows, so that none reaches the title's first page.
skip_opening() {
  local i
  for ((i = 0; i < 5; i++)); do
    log_has 'pushanykey.png]の読込に成功しました' "$1" && return 0
    wait_screen "$GAME/opening.png" 120 is_opening || { log_has 'pushanykey.png]の読込に成功しました' "$1"; return; }
    press z
    until_log 'pushanykey.png]の読込に成功しました' 10 "$1" && return 0
  done
  return 1
}

# title_choose ROW: from the title's first page (or its main menu, when a key already led
# there) the cursor down to ROW of the main menu and shot on it. Returns 1 when a screen
# never came.
title_or_menu() { is_title "$1" || main_row 0 "$1"; }
title_choose() {
  local i
  wait_screen "$GAME/title.png" 60 title_or_menu || return 1
  if ! main_row 0 "$GAME/title.png"; then
    leave_title "$GAME/menu.png" || return 1
  fi
  for ((i = 0; i < $1; i++)); do press Down; done
  wait_screen "$GAME/menu_row.png" 10 main_row "$1" || return 1
  press z
}

# early_placement [BOSS_LIFE]: the copy's placement table cut to the first enemy of each type
# of the sample table (its boss among them) with their own modules, positions and groups,
# all within the stage's first frames; the boss's life BOSS_LIFE when given. A check that
# needs the stage's enemies, its boss and what follows them plays a few hundred frames
# instead of the sample stage's many thousand.
early_placement() {
  local table=$GAME/data/placement01.txt
  awk -F, -v OFS=, -v life="${1:-}" \
    '!seen[$3]++ { $2 = 2 + 2 * n++; if (life != "" && $4 == "enemy_boss") $6 = life; print }' \
    "$table" > "$table.early" && mv "$table.early" "$table"
}

# replay_frames: the running frames written so far to the one replay file (the C runtime
# writes it out in blocks of a few hundred frames).
replay_frames() {
  local f size
  f=$(ls "$GAME"/replay/*.rep 2>/dev/null | head -n 1)
  [ -n "$f" ] || { echo 0; return; }
  size=$(stat -c %s "$f")
  echo $(((size - 4) / 8))
}

# The session starts once every helper is defined, since its exit trap calls them.
[ -f "$e2e_prepared/.ready" ] || { echo "FAIL: no prepared Wine prefix at $e2e_prepared" >&2; exit 1; }
E2E_SESSION=$(mktemp -d "$PWD/session.XXXXXX")
trap 'stop_game; end_session' EXIT
copy_prefix "$e2e_prepared" "$E2E_SESSION/prefix" || { echo "FAIL: the prefix was not copied" >&2; exit 1; }
export WINEPREFIX=$E2E_SESSION/prefix
start_xvfb
start_wine
# A check that ctest kills at its timeout runs no trap, and ctest ends the check's children
# with it: a watcher outside that tree ends the session then.
(
  setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done
    [ -d "$2" ] || exit 0
    WINEPREFIX=$2/prefix wineserver -k
    kill "$3"
    rm -rf "$2"' _ $$ "$E2E_SESSION" "$xvfb_pid" &
) </dev/null >/dev/null 2>&1
