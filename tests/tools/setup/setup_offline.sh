#!/usr/bin/env bash
# tools/setup on a machine that cannot reach the Debian archive: in a build folder of its
# own, with the libraries marked built, and in a network namespace of its own, which has no
# connection at all, the HLSL compiler's wine source is fetched from the configured
# archive. The set-up must fail with one line that names what could not be fetched, from
# where, the pinned version and what the machine needs.
set -u
top=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/deps"
touch "$work/deps/.libogg.done" "$work/deps/.libvorbis.done"
source "$top/tools/archive.sh"
archive=$(debian_archive)
[ -n "$archive" ] || { echo "FAIL: no configured Debian archive"; exit 1; }
version=$(sed -n 's/^wine_version=//p' "$top/tools/setup")
unshare --net true || { echo "FAIL: no network namespace can be made here (needs root)"; exit 1; }

if BUILD=$work unshare --net "$top/tools/setup" >"$work/out" 2>&1; then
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
