#!/usr/bin/env bash
# Builds the budget benchmark (optimised, no sanitizers) and runs it: the processor time of
# every library routine's and every charges-test shape's call under the game's limits, each
# beside its ratio to an endless empty loop's call, and the compile of the largest module
# of locals. Fails when a call takes 100 ms or more, or that compile half a second.
set -uo pipefail
source "$(dirname "$0")/../tools/env.sh"
dir=${native}-bench
cmake -S "$top/bench" -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
build_logged "$dir" --target xtalbudget || exit 1
"$dir/xtalbudget"
