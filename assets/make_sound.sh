#!/usr/bin/env bash
# Synthesises one sound effect: make_sound.sh NAME OUT.WAV
# 16-bit PCM mono at 22050 Hz. sox runs in repeatable mode (-R) without dither (-D), so the
# noise and the bytes are the same in every build.
set -euo pipefail
name=$1
out=$2
rate=22050
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A piece in sox's pipe format: seconds, generator, effects. Generated 6 dB down so that the
# filters after it do not clip.
piece() { echo "|sox -R -D -n -r $rate -c 1 -p synth $1 $2 gain -6 ${3:-}"; }
# A note: seconds, generator; short attack, fading from 40 % of its length.
note() { piece "$1" "$2" "fade 0.005 $1 $(awk -v l="$1" 'BEGIN { print l * 0.6 }')"; }
rest() { piece "$1" "sine 0" "vol 0"; }
# A held chord of plucked strings: seconds, frequencies; prints the file it made.
chord() {
  local len=$1 f parts=()
  shift
  for f in "$@"; do parts+=("$(piece "$len" "pluck $f" "fade 0 $len $len")"); done
  sox -R -D -m "${parts[@]}" "$tmp/chord.wav"
  echo "$tmp/chord.wav"
}
# Pieces one after another, or mixed, into the output, peaking at -1 dBFS.
format=(-b 16 -e signed-integer -r "$rate" -c 1)
seq_() { sox -R -D "$@" "${format[@]}" "$out" gain -n -1; }
mix_() { sox -R -D -m "$@" "${format[@]}" "$out" gain -n -1; }
one() { seq_ "$(piece "$@")"; }

case $name in
  00_decide) seq_ "$(note 0.05 'square 988')" "$(note 0.11 'square 1319')" ;;
  01_move) one 0.04 'square 1568' 'fade 0 0.04 0.03' ;;
  02_shot) mix_ "$(piece 0.07 'square 1800-500' 'fade 0 0.07 0.06')" \
                "$(piece 0.07 whitenoise 'vol 0.3 fade 0 0.07 0.06')" ;;
  03_shothit) one 0.06 whitenoise 'highpass 2000 fade 0 0.06 0.05' ;;
  06_lockon) seq_ "$(note 0.04 'sine 2093')" "$(rest 0.02)" "$(note 0.06 'sine 2093')" ;;
  07_homing) mix_ "$(piece 0.4 'sawtooth 400-1600' 'lowpass 3000 fade 0.02 0.4 0.2')" \
                  "$(piece 0.4 whitenoise 'vol 0.2 highpass 1500 fade 0.1 0.4 0.3')" ;;
  08_hominghit) mix_ "$(piece 0.25 brownnoise 'fade 0 0.25 0.22')" \
                     "$(piece 0.25 'square 200-60' 'vol 0.5 fade 0 0.25 0.2')" ;;
  10_cut) mix_ "$(piece 0.2 whitenoise 'highpass 3000 fade 0.02 0.2 0.15')" \
               "$(piece 0.2 'sine 3000-1200' 'vol 0.3 fade 0.01 0.2 0.15')" ;;
  14_emshot) one 0.08 'sine 900-400' 'fade 0.002 0.08 0.06' ;;
  16_clush) mix_ "$(piece 1.0 brownnoise 'lowpass 800 fade 0 1.0 0.9')" \
                 "$(piece 1.0 'square 120-40' 'vol 0.4 lowpass 600 fade 0 1.0 0.8')" ;;
  17_bomb00) one 0.35 brownnoise 'lowpass 1500 fade q 0 0.35 0.33' ;;
  18_bomb01) one 0.6 brownnoise 'lowpass 1200 fade q 0 0.6 0.57' ;;
  19_bomb02) mix_ "$(piece 0.9 brownnoise 'lowpass 900 fade q 0 0.9 0.86')" \
                  "$(piece 0.9 'sine 80-40' 'vol 0.5 fade 0 0.9 0.8')" ;;
  20_bomb03) mix_ "$(piece 1.4 brownnoise 'lowpass 600 fade q 0 1.4 1.35')" \
                  "$(piece 1.4 'sine 60-30' 'vol 0.6 fade 0 1.4 1.2')" \
                  "$(piece 1.4 whitenoise 'vol 0.2 lowpass 3000 fade 0 1.4 1.3')" ;;
  23_warning)
    parts=()
    for _ in 1 2 3 4; do
      parts+=("$(piece 0.2 'square 440' 'lowpass 1200')" "$(piece 0.2 'square 587' 'lowpass 1200')")
    done
    seq_ "${parts[@]}" ;;
  24_getitem) seq_ "$(note 0.05 'sine 1319')" "$(note 0.05 'sine 1760')" "$(note 0.08 'sine 2637')" ;;
  25_return) one 0.7 'sine 220-880' 'tremolo 12 60 fade 0.1 0.7 0.3' ;;
  30_continue) seq_ "$(chord 0.6 1047 1568)" ;;
  31_extend) seq_ "$(note 0.08 'square 1047')" "$(note 0.08 'square 1319')" "$(note 0.08 'square 1568')" \
                  "$(note 0.26 'square 2093')" ;;
  32_MissionAccomplished)
    seq_ "$(note 0.15 'square 392')" "$(note 0.15 'square 523')" "$(note 0.15 'square 659')" \
         "$(chord 1.1 523 659 784)" ;;
  33_MissionComplete)
    seq_ "$(note 0.15 'square 523')" "$(note 0.15 'square 659')" "$(note 0.15 'square 784')" \
         "$(note 0.3 'square 1047')" "$(chord 1.5 523 784 1047 1319)" ;;
  *)
    echo "make_sound.sh: no sound named $name" >&2
    exit 1 ;;
esac
