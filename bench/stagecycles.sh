#!/usr/bin/env bash
# Builds the game folder and stagecycles, then runs it in a fresh copy of the folder under
# Wine on a private Xvfb, with sound into ALSA's file device: the memory left after each
# of CYCLES (20) stage loads of FRAMES (300) frames each. Not part of CI.
set -uo pipefail
source "$(dirname "$0")/../tools/env.sh"
"$top/tools/setup" || exit 1
configure_cross || exit 1
cmake --build "$build" -j"$jobs" --target stagecycles game_folder >/dev/null || exit 1
trap stop_all EXIT
[ -n "${DISPLAY:-}" ] || start_xvfb
start_wine
work=$build/stagecycles
rm -rf "$work"
mkdir -p "$work/home"
cp -r "$build/game" "$work/game"
echo 'pcm.!default { type file slave.pcm "null" file "/dev/null" format "raw" }' > "$work/home/.asoundrc"
cd "$work/game" || exit 1
# Long plays stay in the stage.
sed -i "s/^NODAMAGE=.*/NODAMAGE=1/" VRKT.ini
HOME=$work/home wine "$build/stagecycles.exe" "${CYCLES:-20}" "${FRAMES:-300}" 2>/dev/null | tr -d '\r'
