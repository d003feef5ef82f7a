#!/usr/bin/env bash
# tools/setup on a machine that cannot reach the Debian archive: in a build folder of its
# own, with the libraries marked built, the HLSL compiler's wine source is fetched from an
# archive that refuses every connection. The set-up must fail with one line that names what
# could not be fetched, the pinned version and what the machine needs.
set -u
top=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/deps"
touch "$work/deps/.libogg.done" "$work/deps/.libvorbis.done"
archive=http://127.0.0.1:9/debian
version=$(sed -n 's/^wine_version=//p' "$top/tools/setup")

if BUILD=$work SETUP_DEBIAN_ARCHIVE=$archive "$top/tools/setup" >"$work/out" 2>&1; then
  echo "FAIL: the set-up succeeded without the archive"
  exit 1
fi
cat "$work/out"
status=0
expect() { # text the last line must hold
  grep -qF -- "$1" <<<"$line" || { echo "FAIL: the last line does not say: $1"; status=1; }
}
line=$(tail -n 1 "$work/out")
[[ $line == setup:* ]] || { echo "FAIL: the last line is not the set-up's"; status=1; }
expect "could not fetch the index of Debian trixie's sources"
expect "from $archive"
expect "the machine needs access to that archive"
expect "wine_$version.dsc"
expect "placed in $work/deps-src"
[ -n "$version" ] || { echo "FAIL: no pinned wine version"; status=1; }
ls "$work/deps-src"/wine_* >/dev/null 2>&1 && { echo "FAIL: something was fetched"; status=1; }
[ $status = 0 ] && echo PASS
exit $status
