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
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/env.sh"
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

# wait_log TEXT [SECONDS] [COUNT]: waits until the log holds TEXT (COUNT times).
wait_log() {
  local want=$1 limit=${2:-60} count=${3:-1} i
  for ((i = 0; i < limit * 10; i++)); do
    [ "$(log_text | grep -cF -- "$want")" -ge "$count" ] && return 0
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  fail "log never showed: $want"
}

# wait_terminal_menu [COUNT]: the test terminal on screen (the COUNTth time) with its menu
# faded in. Its keys count only then, and on a loaded machine the fade outlasts any fixed
# wait.
wait_terminal_menu() {
  wait_log "即時シーン遷移：-1→256" 60 "${1:-1}"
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

# field_bullets FILE: strongly coloured pixels inside the play field, as bullets draw.
field_bullets() {
  convert "$1" -crop 490x560+105+20 +repage \
    -fx '(max(r,max(g,b)) - min(r,min(g,b))) > 0.6 && max(r,max(g,b)) > 0.8 ? 1 : 0' \
    -format '%[fx:int(mean*w*h)]' info:
}

# Screens of the title and the opening.
# Pixels that are clearly green (the opening's lattice), and the bright blue of a chosen
# menu button in a region.
green_pixels() { # file [x y w h]
  convert "$1" -crop "${4:-800}x${5:-600}+${2:-0}+${3:-0}" +repage \
    -fx 'g>0.25 && g>1.4*r && g>1.4*b ? 1 : 0' -format '%[fx:int(mean*w*h)]' info:
}
blue_pixels() { # file x y w h
  convert "$1" -crop "$4x$5+$2+$3" +repage -fx 'b>0.8 && r<0.45 && g>0.3 && g<0.65 ? 1 : 0' \
    -format '%[fx:int(mean*w*h)]' info:
}
# The lattice reaches the edges of the screen; the logo before it is green too, but centred.
is_opening() { [ "$(green_pixels "$1" 0 0 150 600)" -ge 150 ] && [ "$(green_pixels "$1" 650 0 150 600)" -ge 150 ]; }
is_title() { [ "$(green_pixels "$1")" -lt 50 ] && [ "$(max_level "$1" 200 150 400 120)" -ge 200 ]; }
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

# skip_opening COUNT: the shot key in the opening until the title has loaded its pictures
# for the COUNT-th time. A press is repeated only when the title has not come for a while,
# so that none reaches the title's first page.
skip_opening() {
  local i j
  for ((i = 0; i < 5; i++)); do
    press z
    for ((j = 0; j < 50; j++)); do
      [ "$(log_text | grep -cF 'pushanykey.png]の読込に成功しました')" -ge "$1" ] && return 0
      sleep 0.1
    done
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
