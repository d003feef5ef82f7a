#!/bin/sh
# fxbuild with a good and a broken effect: it exits non-zero, names the broken file, its
# line and the compiler's message, and still writes the good one.
# Arguments: the emulator (may be empty), fxbuild, the path prefix the program sees, the
# good effect, the broken effect.
emulator=$1 fxbuild=$2 root=$3 good=$4 broken=$5
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
$emulator "$fxbuild" "$root$out" "$root$good" "$root$broken" >"$out/messages" 2>&1
status=$?
cat "$out/messages"
[ "$status" != 0 ] || { echo "FAIL: fxbuild exited 0"; exit 1; }
grep -q 'broken\.fx:6:[0-9]*: E[0-9]*: .*g_missing' "$out/messages" || { echo "FAIL: no compiler message"; exit 1; }
grep -q 'broken\.fx:13: error: Shade does not compile for ps_2_0' "$out/messages" || { echo "FAIL: no pass line"; exit 1; }
[ -s "$out/$(basename "$good")" ] || { echo "FAIL: the good effect was not written"; exit 1; }
[ ! -e "$out/broken.fx" ] || { echo "FAIL: the broken effect was written"; exit 1; }
echo PASS
