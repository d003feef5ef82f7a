#!/usr/bin/env bash
# Builds the game folder and stagebench, then runs it in the game folder under Wine on a
# private Xvfb: milliseconds per stage frame with the pools a quarter to wholly full.
set -uo pipefail
source "$(dirname "$0")/../tools/env.sh"
"$top/tools/setup" || exit 1
configure_cross || exit 1
cmake --build "$build" -j"$jobs" --target stagebench game_folder >/dev/null || exit 1
trap stop_all EXIT
[ -n "${DISPLAY:-}" ] || start_xvfb
start_wine
cd "$build/game" || exit 1
wine "$build/stagebench.exe" | tr -d '\r'
