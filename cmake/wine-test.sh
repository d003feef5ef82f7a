#!/bin/sh
# Runs a cross-built program under Wine for ctest. On a loaded machine a Wine start now
# and then fails before the program runs, with no output at all; such a start is tried
# again (twice at most). A program that ran always says something, so its result stands.
#
# The output is followed from files as the program writes it, so a test that ctest kills
# at its timeout still shows how far it got. ctest kills only this script and then waits
# for its pipe to close, so Wine runs in a process group of its own, and a watcher ends
# that group and the followers once this script is gone.
# ZV_WINE_DLLS_OFF: DLLs this test runs without (ctest's ENVIRONMENT cannot hold the ';'
# that joins them to WINEDLLOVERRIDES).
if [ -n "${ZV_WINE_DLLS_OFF:-}" ]; then
  WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}$ZV_WINE_DLLS_OFF=d"
  export WINEDLLOVERRIDES
fi
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for try in 1 2 3; do
  : >"$out"
  : >"$err"
  setsid wine "$@" >"$out" 2>"$err" &
  pid=$!
  tail -q -s 0.1 --pid="$pid" -f "$out" &
  follow_out=$!
  tail -q -s 0.1 --pid="$pid" -f "$err" >&2 &
  follow_err=$!
  (
    while kill -0 $$ 2>/dev/null; do sleep 1; done
    kill -9 -"$pid" "$follow_out" "$follow_err"
  ) </dev/null >/dev/null 2>&1 &
  watcher=$!
  wait "$pid"
  rc=$?
  wait "$follow_out" "$follow_err"
  kill "$watcher" 2>/dev/null
  if [ "$rc" = 0 ] || [ -s "$out" ] || [ -s "$err" ]; then
    break
  fi
  echo "wine-test: Wine ended with $rc before the program said anything (start $try)" >&2
  sleep 1
done
exit "$rc"
