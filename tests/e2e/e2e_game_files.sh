#!/usr/bin/env bash
# Every file of the game folder, removed and then cut to a few bytes, is named in the log,
# and the game goes on: e2e_game_files.sh GAME_DIR removed|cut GROUP
# The files are those the game-folder check knows (check_game_folder.sh --list), each with
# the file the game reads before it. The game opens a file only once that one was read, so
# the files go in four groups, each run with the groups before it whole: 0 the files the
# program names itself, 1 the files those name, 2 and 3 the files these name, and in 3
# VRKT.ini too, without which the test terminal is off (group 3 is read at the start). A
# group is one game: all of its files removed (or cut) at once, the game led to every
# scene that opens them, and stopped as soon as the log names each one. The groups also
# hold the single cases: the replay folder a file (removed 1), REPLAY with no replay (cut
# 1), placements that name modules that cannot run (2), the stage's tune cut inside its
# audio (cut 2).
source "$(dirname "$0")/lib.sh"
MODE=${2:?usage: e2e_game_files.sh GAME_DIR removed|cut GROUP}
GROUP=${3:?usage: e2e_game_files.sh GAME_DIR removed|cut GROUP}
CUT_BYTES=8
LIMIT=240  # seconds for any one state of the game, four times what a loaded machine takes

# The file list and each file's group. The check takes a while: its list is kept beside
# the checks for the folder as it stands, made by the first of the games that start at once.
list=$PWD/game_files.list
listing=$(
  exec 9>"$list.lock"
  flock 9
  if [ ! -s "$list" ] || [ -n "$(find "$1" -newer "$list" -print -quit)" ]; then
    bash "$(dirname "$0")/check_game_folder.sh" --list "$1" >"$list.new" 2>/dev/null || exit 1
    mv "$list.new" "$list"
  fi
  cat "$list"
) || fail "the game folder check fails"
declare -A namer
files=()
while read -r f n; do
  namer[$f]=$n
  files+=("$f")
done <<<"$listing"
depth_of() {
  local f=$1 d=0
  while [ "${namer[$f]}" != - ]; do
    f=${namer[$f]}
    d=$((d + 1))
  done
  echo $d
}
group=()
for f in "${files[@]}"; do
  d=$(depth_of "$f")
  [ "$f" = VRKT.ini ] && d=3
  [ "$d" -gt 3 ] && fail "$f is read after $d others, past the last group"
  [ "$d" = "$GROUP" ] && group+=("$f")
done
[ ${#group[@]} -gt 0 ] || fail "group $GROUP holds no file"
echo "group $GROUP, ${MODE}: ${#group[@]} of the ${#files[@]} files the game reads"

setup_game "$1" "files_${MODE}_$GROUP"
# Files of the folder the game never reads: named here, as nothing else can name them.
unread=$(cd "$GAME" && find bgm data effect fx graphics_org se -type f | sort |
  comm -23 - <(printf '%s\n' "${files[@]}" | sort))
[ -z "$unread" ] || echo "in the folder but never read by the game:" $unread
[ "$GROUP" = 3 ] || set_ini DEBUG 1
[ "$GROUP" = 0 ] && set_ini SHADER 1  # the compiled effects of fx/ are read only with shaders on
for f in "${group[@]}"; do
  if [ "$MODE" = removed ]; then
    rm "$GAME/$f" || fail "$f is not in the folder"
  else
    [ "$(stat -c %s "$GAME/$f")" -gt $CUT_BYTES ] || fail "$f is too short to be cut"
    head -c $CUT_BYTES "$1/$f" > "$GAME/$f"
  fi
done
# Music and sound effects are read only with a sound device: ALSA's default one writing
# to a file (Wine's PulseAudio driver off, so that no sound server plays).
export HOME=$GAME/home
mkdir -p "$HOME"
echo 'pcm.!default { type file slave.pcm "null" file "/dev/null" format "raw" }' > "$HOME/.asoundrc"
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winepulse.drv=d"

# The single cases of the group, each with the line it must log.
extra=()
if [ "$GROUP" = 1 ] && [ "$MODE" = removed ]; then
  rm -rf "$GAME/replay"
  echo "not a folder" > "$GAME/replay"
  extra+=('.rep]を作成できません。このゲームは記録されません。')
fi
if [ "$GROUP" = 1 ] && [ "$MODE" = cut ]; then
  rm -rf "$GAME/replay"
  mkdir "$GAME/replay"
  extra+=('Err :リプレイファイル[.\replay\*.rep]がありません。')
fi
if [ "$GROUP" = 2 ]; then
  # Two records before the first of the sample stage, whose modules cannot run.
  table=$GAME/data/placement01.txt
  { printf '%s\n' "-1,60,0,enemy_nowhere,12,400,60,0,-110,0.2,0.2,0.2,0,0,0,-1" \
      "-1,61,0,script_sys,12,400,0,0,-110,0.2,0.2,0.2,0,0,0,-1"; cat "$table"; } > "$table.new"
  mv "$table.new" "$table"
  extra+=('Err :[.\data\placement01.txt]の1行目のスクリプト[enemy_nowhere]はスクリプトリストにありません。')
  extra+=('Err :[.\data\placement01.txt]の2行目のスクリプト[script_sys]に関数[script]がありません。')
fi
if [ "$GROUP" = 2 ] && [ "$MODE" = cut ]; then
  head -c 6000 "$1/bgm/Phase1.ogg" > "$GAME/bgm/Phase1.ogg"
  extra+=('Err :曲ファイル[.\bgm\Phase1.ogg]が途中で切れています。')
fi

# The log's lines that say something cannot be used.
failures() { log_text | grep -E '^(Err|Warn)'; }
# A file is named on such a line by its name in brackets, after a folder, or as a script's
# file before its line number. A settings file may lack any key (the key takes its default,
# and the exit adds it): a cut one is read as it stands, and named on the line that says so.
NAME_RE='[][\\/: ][^][\\/: ]+\.[A-Za-z0-9]+([](]|$)'
INI_READ='\VRKT.ini]を読み込みました。'
# named FILE: the first line that names the file.
named() {
  local base=${1##*/}
  if [ "$1" = VRKT.ini ] && [ "$MODE" = cut ]; then
    log_text | grep -F -m 1 -- "$INI_READ"
    return
  fi
  failures | grep -F -- "$base" | grep -E -m 1 -- "[][\\/: ]${base//./\\.}([](]|$)"
}
# all_named: whether the log names every file of the group and holds each single case,
# from one read of the log.
all_named() {
  local text f n
  local -A seen
  text=$(log_text)
  while read -r n; do
    [ -n "$n" ] && seen[$n]=1
  done < <(grep -E '^(Err|Warn)' <<<"$text" | grep -oE -- "$NAME_RE" | sed -E 's/^.//; s/[](]$//')
  for f in "${group[@]}"; do
    if [ "$f" = VRKT.ini ] && [ "$MODE" = cut ]; then
      grep -qF -- "$INI_READ" <<<"$text" || return 1
    else
      [ -n "${seen[${f##*/}]:-}" ] || return 1
    fi
  done
  for f in "${extra[@]}"; do grep -qF -- "$f" <<<"$text" || return 1; done
}
# wait_named: until the log names every file of the group and holds each single case.
wait_named() {
  local end=$((SECONDS + LIMIT))
  while ((SECONDS < end)); do
    all_named && return 0
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.5
  done
  return 1
}

# The scenes asked for so far (the log's lines of them, in DEBUG=1), and how many.
starts() { log_text | grep -oE '遷移先シーンID設定：[0-9]+'; }
start_count() { starts | wc -l; }
# wait_start COUNT SECONDS: until a scene is asked for past the COUNT-th; prints its id.
wait_start() {
  local end=$((SECONDS + $2))
  while ((SECONDS < end)); do
    if [ "$(start_count)" -gt "$1" ]; then
      starts | sed -n "$(($1 + 1))p" | grep -oE '[0-9]+$'
      return 0
    fi
    kill -0 "$GAME_PID" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
# terminals: how many times the test terminal started.
terminals() { log_text | grep -cF '即時シーン遷移：-1→256'; }
# terminal_ready ATTEMPT: the test terminal takes keys once it has faded in: its menu text
# lit, or, when the group took the font's picture, a while longer at each attempt.
terminal_ready() {
  case " ${group[*]} " in
    *" graphics_org/letter.png "*) sleep $((2 + 3 * $1)) ;;
    *) wait_bright "$GAME/terminal.png" 100 100 60 18 $LIMIT || fail "no white menu text in the terminal"
       sleep 0.5 ;;
  esac
}
# key KEY: down and up, each for longer than a frame of a loaded machine, so that the
# terminal, which reads the keys once a frame, sees both.
key() {
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
  xdotool keydown "$1"
  sleep 0.4
  xdotool keyup "$1"
  sleep 0.4
}
# from_terminal SCENE: the test terminal's start scene (0 to 6, stepped either way round)
# set to SCENE and started. The log tells what started: when another scene or none did (a
# key lost on a loaded machine), a fresh terminal (F8) is tried again.
from_terminal() {
  local attempt k before went step=Right steps=$1
  [ "$1" -gt 3 ] && step=Left steps=$((7 - $1))
  wait_log '即時シーン遷移：-1→256' $LIMIT
  for ((attempt = 0; attempt < 8; attempt++)); do
    terminal_ready $attempt
    before=$(start_count)
    key Down
    for ((k = 0; k < steps; k++)); do key $step; done
    key Up
    key z
    went=$(wait_start "$before" 10) || went=none
    echo "at $((SECONDS - t0)) s: the terminal asked for scene $1 started $went"
    if [ "$went" = "$1" ]; then
      return 0
    fi
    # A stage that loads reads no key until its load ends.
    { [ "$went" = 3 ] || [ "$went" = 4 ]; } && stage_loaded
    back_to_terminal
  done
  fail "the terminal never started scene $1"
}
# back_to_terminal: F8, until the test terminal has started again.
back_to_terminal() {
  local before=$(terminals) k
  for ((k = 0; k < $LIMIT * 5; k++)); do
    ((k % 50 == 0)) && press F8
    [ "$(terminals)" -gt "$before" ] && return 0
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.2
  done
  fail "F8 did not lead to the test terminal"
}
# stage_loaded: the load of the stage asked for last has ended (a stage, played or
# replayed, loads on the loader thread).
stage_loaded() { wait_log "ローディングクラス破棄" $LIMIT "$(starts | grep -cE '：[34]$')"; }

t0=$SECONDS
start_game
case $GROUP in
0)
  # The game-over card, after which the logo comes (the opening reads nothing of its own).
  from_terminal 6
  wait_log '即時シーン遷移：6→0' $LIMIT
  wait_log 'bgm/logo.ogg' $LIMIT  # asked for in its first frame
  back_to_terminal
  # The trial-end card, after which the title comes.
  from_terminal 5
  wait_log '即時シーン遷移：5→2' $LIMIT
  shot "$GAME/title.png"
  back_to_terminal
  from_terminal 3
  stage_loaded
  ;;
1)
  from_terminal 3
  stage_loaded
  if [ "$MODE" = cut ]; then
    shot "$GAME/stage.png"
    back_to_terminal
    # The stage just recorded a game: the folder emptied again.
    rm -f "$GAME"/replay/*.rep
    from_terminal 4
    wait_log '即時シーン遷移：4→2' $LIMIT
  fi
  ;;
2)
  from_terminal 3
  stage_loaded
  ;;
3)
  # Without the test terminal: the logo, and what the start reads.
  ;;
esac
wait_named || true
echo "at $((SECONDS - t0)) s: the log names the files it can"
shot "$GAME/last.png"
missing=()
for f in "${group[@]}"; do
  line=$(named "$f") || { missing+=("$f"); continue; }
  echo "$MODE $f: $line"
done
for f in "${extra[@]}"; do
  log_text | grep -qF -- "$f" && echo "$MODE case: $(log_text | grep -F -m 1 -- "$f")" || missing+=("case: $f")
done
[ ${#missing[@]} = 0 ] || fail "the log names nothing for: ${missing[*]}"
# The files of the group without which the game cannot go on, and what a player meets.
while IFS='|' read -r f what; do
  case " ${group[*]} " in *" $f "*) echo "the game cannot go on without $f: $what" ;; esac
done <<'NOTES'
data/script01.txt|no script runs: the opening never ends, the title has no menu, the stage neither pauses nor ends
data/script_op00.xtal|the opening never ends; only F8 or Esc leave it
data/script_title.xtal|the title shows its particles and no menu: no game can be started, and only Esc quits
data/script_stage01.xtal|the stage has no pause menu, no continue prompt and no clear: it halts for good at the last life
NOTES

# The game goes on: it still runs, and answers Esc, which ends it.
kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended by itself"
press Escape
wait_exit $LIMIT
echo "PASS in $((SECONDS - t0)) s"
