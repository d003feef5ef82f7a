#!/usr/bin/env bash
# The soak (not part of CI): the real program plays the stage for SOAK_MINUTES (30) with
# random held keys and NODAMAGE=1, started from the test terminal (DEBUG=1) and started
# again whenever it ends, while the memory of its process is sampled every SOAK_INTERVAL
# (10) seconds: the resident set and its anonymous part from /proc, and the working set and
# private bytes that Windows reports (memsample; Wine counts the anonymous resident memory
# and swap there). The samples go to SOAK_DIR (build/soak)/memory.csv; the
# summary gives start, end and peak, the range after the first minute and the growth over
# the run. Exits 1 when the program ends early or the resident set grows after the first
# minute by more than SOAK_GROWTH_KB (8192).
set -uo pipefail
source "$(dirname "$0")/../tools/env.sh"
"$top/tools/setup" || exit 1
configure_cross || exit 1
cmake --build "$build" -j"$jobs" --target VRKT game_folder memsample >/dev/null || exit 1

minutes=${SOAK_MINUTES:-30}
interval=${SOAK_INTERVAL:-10}
growth_limit=${SOAK_GROWTH_KB:-8192}
work=${SOAK_DIR:-$build/soak}
mkdir -p "$work"
# A prefix, server and display of its own: a test run beside it ends the tests' server.
export WINEPREFIX=$work/wineprefix
unset DISPLAY
sampler=
cleanup() {
  [ -n "$sampler" ] && kill "$sampler" 2>/dev/null
  stop_game
  stop_all
}
trap cleanup EXIT
start_xvfb
start_wine

cd "$work" || exit 1
source "$top/tests/e2e/lib.sh"
setup_game "$build/game" soak
set_ini DEBUG 1
set_ini NODAMAGE 1
# Sound effects and music play into ALSA's file device, which writes nothing.
export HOME=$work/home
mkdir -p "$HOME"
echo 'pcm.!default { type file slave.pcm "null" file "/dev/null" format "raw" }' > "$HOME/.asoundrc"

count_log() { log_text | grep -cF -- "$1"; }
# The last scene id that was asked for.
next_scene() { log_text | grep -oE '遷移先シーンID設定：-?[0-9]+' | tail -n 1 | grep -oE -- '-?[0-9]+$'; }

# From the terminal: three steps right from the logo is the game; a press can fall between
# two frames, so the terminal is opened and the keys sent again until the load starts.
start_stage() {
  local before i
  before=$(count_log "動的ローディング開始")
  for ((i = 0; i < 5; i++)); do
    press Down
    press Right; press Right; press Right
    press Up
    press z
    sleep 1
    [ "$(count_log "動的ローディング開始")" -gt "$before" ] && return 0
    press F8
    sleep 1
  done
  fail "the stage did not start from the terminal"
}

# Random keys of the ship, held together for a random time.
keys=(Left Right Up Down z x c)
play_a_while() {
  local held=() k
  for k in "${keys[@]}"; do
    ((RANDOM % 3 == 0)) && held+=("$k")
  done
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
  [ ${#held[@]} -gt 0 ] && xdotool keydown "${held[@]}"
  sleep "$(awk -v r=$RANDOM 'BEGIN { printf "%.2f", 0.2 + r / 32767 * 1.3 }')"
  [ ${#held[@]} -gt 0 ] && xdotool keyup "${held[@]}"
}

csv=$work/memory.csv
echo "seconds,rss_kb,anon_kb,win_working_set_kb,win_private_kb,stage_starts" > "$csv"
sample_loop() {
  local t0=$SECONDS status rss anon win
  while kill -0 "$GAME_PID" 2>/dev/null; do
    status=$(cat "/proc/$GAME_PID/status" 2>/dev/null)
    rss=$(awk '/^VmRSS:/ { print $2 }' <<<"$status")
    anon=$(awk '/^RssAnon:/ { print $2 }' <<<"$status")
    win=$(wine "$build/memsample.exe" VRKT.exe 2>/dev/null | tr -d '\r')
    echo "$((SECONDS - t0)),$rss,$anon,$(awk '{ print $2 "," $3 }' <<<"$win"),$(count_log "遷移先シーンID設定：3")" >> "$csv"
    sleep "$interval"
  done
}

start_game
wait_log "即時シーン遷移：-1→256"
sleep 0.5
sample_loop &
sampler=$!
start_stage
end=$((SECONDS + minutes * 60))
while ((SECONDS < end)); do
  kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended during the soak"
  id=$(next_scene)
  if [ "$id" != 3 ]; then
    # The stage ended (stage clear, or a menu chose another scene): back to the terminal.
    sleep 3
    terminals=$(count_log "即時シーン遷移：-1→256")
    press F8
    wait_log "即時シーン遷移：-1→256" 30 $((terminals + 1))
    sleep 0.5
    start_stage
  fi
  play_a_while
done
kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended during the soak"
kill "$sampler" 2>/dev/null
wait "$sampler" 2>/dev/null
sampler=

# Start, end and peak; after the first minute the range, the mean of each tenth of the run,
# and the least-squares slope, per column of the CSV.
awk -F, -v limit="$growth_limit" '
  NR == 1 { for (i = 2; i <= 5; i++) name[i] = $i; next }
  $2 == "" { next }
  {
    n++; t[n] = $1
    for (i = 2; i <= 5; i++) { v[i, n] = $i; if ($i > peak[i]) peak[i] = $i }
    starts = $6
  }
  END {
    printf "%d samples over %d s, %d stage starts\n", n, t[n], starts
    status = 0
    for (i = 2; i <= 5; i++) {
      if (v[i, 1] == "") continue
      k = 0; sx = sy = sxx = sxy = 0; lo = 1e18; hi = 0
      for (j = 1; j <= n; j++) {
        if (t[j] < 60) continue
        k++; x = t[j] / 60; y = v[i, j]
        sx += x; sy += y; sxx += x * x; sxy += x * y
        if (y < lo) lo = y; if (y > hi) hi = y
      }
      slope = (k > 1 && k * sxx - sx * sx > 0) ? (k * sxy - sx * sy) / (k * sxx - sx * sx) : 0
      printf "%-20s start %8d  end %8d  peak %8d  after 1 min: %8d..%-8d slope %+7.1f kB/min\n",
             name[i], v[i, 1], v[i, n], peak[i], lo, hi, slope
      line = "  tenths:"
      for (p = 0; p < 10; p++) {
        m = c = 0
        for (j = 1; j <= n; j++) if (int(10 * (j - 1) / n) == p) { m += v[i, j]; c++ }
        if (c) line = line sprintf(" %d", m / c)
      }
      print line
      if (i == 2 && slope * (t[n] - 60) / 60 > limit) status = 1
    }
    exit status
  }' "$csv"
status=$?
[ $status = 0 ] || echo "the resident set grew after the first minute"
exit $status
