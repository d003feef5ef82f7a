#!/usr/bin/env bash
# Writes the seeds of one loader's fuzz target into a folder: seeds.sh TARGET DIR
set -u
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
target=$1
out=$2
case $target in
  ini)
    cp "$top"/assets/VRKT.ini "$out"/
    ;;
  *)
    echo "seeds.sh: no seeds for $target" >&2
    exit 1
    ;;
esac
