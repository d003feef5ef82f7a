#!/usr/bin/env bash
# Builds the game folder and shaderfps, then runs the stage under Wine on a private Xvfb
# in two fresh copies of the folder, one with SHADER=0 and one with SHADER=1, in turn
# (ROUNDS times, 3): the best frames a second of each and their ratio. Rendering here is
# Mesa's software rasteriser, so the ratio says more than the numbers. Not part of CI.
set -uo pipefail
source "$(dirname "$0")/../tools/env.sh"
"$top/tools/setup" || exit 1
configure_cross || exit 1
cmake --build "$build" -j"$jobs" --target shaderfps game_folder >/dev/null || exit 1
trap stop_all EXIT
[ -n "${DISPLAY:-}" ] || start_xvfb
start_wine
work=$build/shaderfps
rm -rf "$work"
mkdir -p "$work/home"
echo 'pcm.!default { type file slave.pcm "null" file "/dev/null" format "raw" }' > "$work/home/.asoundrc"
best0= best1=
for ((round = 0; round < ${ROUNDS:-3}; round++)); do
  for shader in 0 1; do
    rm -rf "$work/game$shader"
    cp -r "$build/game" "$work/game$shader"
    sed -i "s/^SHADER=.*/SHADER=$shader/; s/^NODAMAGE=.*/NODAMAGE=1/" "$work/game$shader/VRKT.ini"
    fps=$(cd "$work/game$shader" && HOME=$work/home wine "$build/shaderfps.exe" "${FRAMES:-1200}" 2>/dev/null | tr -d '\r')
    [ -n "$fps" ] || { echo "shaderfps: the run with SHADER=$shader failed"; exit 1; }
    loaded=$(iconv -f CP932 -t UTF-8 "$work/game$shader/VRKT.log" | grep -c 'シェーダーファイルの読み込みに成功')
    [ "$loaded" = $((shader * 5)) ] || { echo "shaderfps: SHADER=$shader loaded $loaded effects"; exit 1; }
    if [ "$shader" = 0 ]; then
      best0=$(awk -v a="$best0" -v b="$fps" 'BEGIN { print (a == "" || b + 0 > a + 0) ? b : a }')
    else
      best1=$(awk -v a="$best1" -v b="$fps" 'BEGIN { print (a == "" || b + 0 > a + 0) ? b : a }')
    fi
  done
done
printf '%-10s %10s\n' setting fps
printf '%-10s %10s\n' SHADER=0 "$best0" SHADER=1 "$best1"
awk -v a="$best1" -v b="$best0" 'BEGIN { printf "ratio SHADER=1 / SHADER=0: %.2f\n", a / b }'
