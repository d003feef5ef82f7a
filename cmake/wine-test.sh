#!/bin/sh
# Runs a cross-built program under Wine for ctest. On a loaded machine a Wine start now
# and then fails before the program runs, with no output at all; such a start is tried
# again (twice at most). A program that ran always says something, so its result stands.
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for try in 1 2 3; do
  wine "$@" >"$out" 2>"$err"
  rc=$?
  if [ "$rc" = 0 ] || [ -s "$out" ] || [ -s "$err" ]; then
    break
  fi
  echo "wine-test: Wine ended with $rc before the program said anything (start $try)" >&2
  sleep 1
done
cat "$out"
cat "$err" >&2
exit "$rc"
