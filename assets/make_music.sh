#!/usr/bin/env bash
# Logo tune: make_music.sh OUT.OGG
# Four seconds of a swelling pad (a C major chord, each voice slightly detuned between left
# and right) with a rising shimmer, encoded as Ogg Vorbis. Repeatable sox and a fixed stream
# serial number make the same bytes in every build.
set -euo pipefail
out=$1
rate=44100
len=4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

voice() { # left Hz, right Hz
  echo "|sox -R -D -n -r $rate -c 2 -p synth $len sine $1 sine $2 gain -12 fade h 1.5 $len 1.8"
}
sox -R -D -m "$(voice 130.8 131.2)" "$(voice 196.0 196.4)" "$(voice 261.6 262.2)" \
  "$(voice 329.6 330.2)" \
  "|sox -R -D -n -r $rate -c 2 -p synth $len sine 1046-2093 sine 1050-2100 gain -24 tremolo 6 80 fade h 2 $len 1" \
  -b 16 -e signed-integer "$tmp/logo.wav" gain -n -3 reverb 40
oggenc -Q -q 3 --serial 20 -o "$out" "$tmp/logo.wav"
