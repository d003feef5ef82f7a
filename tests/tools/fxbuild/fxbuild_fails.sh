#!/bin/sh
# fxbuild with a good and a broken effect, an empty one and one with an array no effect
# holds: it exits non-zero, names each bad file, its line and what is wrong (the compiler's
# message for the broken one), writes none of them and still writes the good one.
# Arguments: the emulator (may be empty), fxbuild, the path prefix the program sees, the
# good effect, the broken effect.
emulator=$1 fxbuild=$2 root=$3 good=$4 broken=$5
out=$(mktemp -d)
src=$(mktemp -d)
trap 'rm -rf "$out" "$src"' EXIT
: >"$src/empty.fx"
printf 'float a[99999999999];\ntechnique T { pass P { } }\n' >"$src/huge.fx"
$emulator "$fxbuild" "$root$out" "$root$good" "$root$broken" "$root$src/empty.fx" "$root$src/huge.fx" \
  >"$out/messages" 2>&1
status=$?
cat "$out/messages"
[ "$status" != 0 ] || { echo "FAIL: fxbuild exited 0"; exit 1; }
grep -q 'broken\.fx:6:[0-9]*: E[0-9]*: .*g_missing' "$out/messages" || { echo "FAIL: no compiler message"; exit 1; }
grep -q 'broken\.fx:13: error: Shade does not compile for ps_2_0' "$out/messages" || { echo "FAIL: no pass line"; exit 1; }
grep -q 'empty\.fx:1: error: the effect has no technique' "$out/messages" || { echo "FAIL: empty file"; exit 1; }
grep -q "huge\.fx:1: error: an array size is a whole number from 1 to 65536, not '99999999999'" "$out/messages" ||
  { echo "FAIL: huge array"; exit 1; }
[ ! -e "$out/empty.fx" ] && [ ! -e "$out/huge.fx" ] || { echo "FAIL: a refused effect was written"; exit 1; }
[ -s "$out/$(basename "$good")" ] || { echo "FAIL: the good effect was not written"; exit 1; }
[ ! -e "$out/broken.fx" ] || { echo "FAIL: the broken effect was written"; exit 1; }
echo PASS
