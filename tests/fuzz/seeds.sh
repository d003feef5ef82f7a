#!/usr/bin/env bash
# Writes the seeds of one loader's fuzz target into a folder: seeds.sh TARGET DIR
# They come from the sample data, the tests' data and hand-made hostile inputs
# (tests/fuzz/seeds/TARGET); the generated tables are cut to their first lines.
set -u
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
target=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case $target in
  ini)
    cp "$top"/assets/VRKT.ini "$out"/
    # Damaged settings files: line ends, stray and unclosed headers, bytes, long values.
    cp "$top"/tests/fuzz/seeds/ini/*.ini "$out"/
    ;;
  placement)
    python3 -B "$top"/assets/make_placement.py "$work"/placement.txt || exit 1
    head -n 40 "$work"/placement.txt >"$out"/placement.txt
    ;;
  light)
    cp "$top"/assets/data/light01.txt "$out"/
    ;;
  camera)
    python3 -B "$top"/assets/make_camera.py "$work"/camera.txt || exit 1
    head -n 20 "$work"/camera.txt >"$out"/camera.txt
    ;;
  enemylist)
    cp "$top"/assets/data/enemy01.txt "$out"/
    ;;
  effect)
    for f in "$top"/assets/effect/*.txt; do cp "$f" "$out"/asset_"$(basename "$f")"; done
    for f in "$top"/tests/data/effect/*.txt; do cp "$f" "$out"/test_"$(basename "$f")"; done
    # Hostile side counts of rings and outlines.
    cp "$top"/tests/fuzz/seeds/effect/*.txt "$out"/
    ;;
  replay)
    # A seed, then the previous and current buttons of a few frames, one short.
    printf '\x78\x56\x34\x12\0\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\0\0\x10\0\0\0\x10\0' >"$out"/replay.rep
    ;;
  scriptlist)
    cp "$top"/assets/data/script01.txt "$out"/
    for f in "$top"/tests/data/script/*.txt; do cp "$f" "$out"/test_"$(basename "$f")"; done
    ;;
  shaderfile)
    # The game folder's compiled effects and the copies of its model.fx with crafted shader
    # code (tests/e2e/craft_effects.cpp: the review's shapes and their kin, and sound code at
    # each profile's limits), when the cross build has made them, and a smallest effect: one
    # technique with one empty pass.
    cp "${BUILD:-$top/build}"/game/fx/*.fx "$out"/ 2>/dev/null
    cp "${BUILD:-$top/build}"/tests/e2e/crafted_fx/*.fx "$out"/ 2>/dev/null
    printf '\x01\x09\xff\xfe\x0c\0\0\0\0\0\0\0\x02\0\0\0T\0\0\0\0\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\0\0\x04\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' >"$out"/smallest.fx
    ;;
  *)
    echo "seeds.sh: no seeds for $target" >&2
    exit 1
    ;;
esac
