#!/usr/bin/env bash
# Draws one tune of the game folder: make_music.sh NAME OUT.OGG
# Tunes are made with repeatable sox and encoded as Ogg Vorbis with a fixed stream serial
# number, so every build makes the same bytes.
set -euo pipefail
name=$1
out=$2
rate=44100
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

case $name in
  logo)
    # Four seconds of a swelling pad (a C major chord, each voice slightly detuned between
    # left and right) with a rising shimmer.
    len=4
    voice() { # left Hz, right Hz
      echo "|sox -R -D -n -r $rate -c 2 -p synth $len sine $1 sine $2 gain -12 fade h 1.5 $len 1.8"
    }
    sox -R -D -m "$(voice 130.8 131.2)" "$(voice 196.0 196.4)" "$(voice 261.6 262.2)" \
      "$(voice 329.6 330.2)" \
      "|sox -R -D -n -r $rate -c 2 -p synth $len sine 1046-2093 sine 1050-2100 gain -24 tremolo 6 80 fade h 2 $len 1" \
      -b 16 -e signed-integer "$tmp/tune.wav" gain -n -3 reverb 40
    serial=20 ;;
  title)
    # About 32 seconds: four bars of a slow pad progression (Am, F, C, G) under an eighth-note
    # arpeggio, played twice, fading out at the end.
    bar=4
    chords=("220.0 261.6 329.6" "174.6 220.0 261.6" "130.8 164.8 196.0" "196.0 246.9 293.7")
    parts=()
    for pass in 1 2; do
      for c in "${chords[@]}"; do
        read -r a b d <<<"$c"
        sox -R -D -n -r $rate -c 2 "$tmp/pad.wav" synth $bar sine "$a" sine "$b" gain -16 \
          fade h 0.4 $bar 0.6
        sox -R -D -n -r $rate -c 2 "$tmp/pad2.wav" synth $bar triangle "$d" triangle "$d" gain -20 \
          fade h 0.4 $bar 0.6
        notes=()
        for f in "$a" "$b" "$d" "$b" "$a" "$b" "$d" "$b"; do
          hi=$(awk "BEGIN { print $f * 2 }")
          sox -R -D -n -r $rate -c 2 "$tmp/n${#notes[@]}.wav" synth 0.5 pluck "$hi" pluck "$hi" \
            gain -14 fade 0.005 0.5 0.3
          notes+=("$tmp/n${#notes[@]}.wav")
        done
        sox -R -D "${notes[@]}" "$tmp/arp.wav"
        sox -R -D -m "$tmp/pad.wav" "$tmp/pad2.wav" "$tmp/arp.wav" "$tmp/bar${#parts[@]}.wav"
        parts+=("$tmp/bar${#parts[@]}.wav")
      done
    done
    sox -R -D "${parts[@]}" -b 16 -e signed-integer "$tmp/tune.wav" gain -n -3 reverb 30 fade 0 -0 3
    serial=21 ;;
  Phase1)
    # Stage tune, made to loop: eight bars at 140 beats a minute over A minor, F, C and G,
    # an eighth-note bass, a sixteenth-note arpeggio and a plain beat.
    eighth=0.2142857
    sixteenth=0.1071429
    note() { # file, seconds, wave, Hz, gain
      sox -R -D -n -r $rate -c 1 "$1" synth "$2" "$3" "$4" gain "$5" fade h 0.005 "$2" 0.03
    }
    chords=("110.0 220.0 261.6 329.6" "87.3 174.6 220.0 261.6" "130.8 261.6 329.6 392.0" "98.0 196.0 246.9 293.7")
    bass=() lead=()
    n=0
    for bar in 0 1 2 3 4 5 6 7; do
      read -r root a b c <<<"${chords[$((bar / 2))]}"
      for e in 0 1 2 3 4 5 6 7; do
        hz=$root
        [ $((e % 2)) = 1 ] && hz=$(awk "BEGIN { print $root * 2 }")
        note "$tmp/b$n.wav" $eighth square "$hz" -22
        bass+=("$tmp/b$n.wav")
        n=$((n + 1))
      done
      for s in $(seq 0 15); do
        set -- "$a" "$b" "$c" "$b"
        shift $((s % 4))
        hz=$(awk "BEGIN { print $1 * ($s >= 8 ? 4 : 2) }")
        note "$tmp/l$n.wav" $sixteenth triangle "$hz" -26
        lead+=("$tmp/l$n.wav")
        n=$((n + 1))
      done
    done
    sox "${bass[@]}" "$tmp/bass.wav"
    sox "${lead[@]}" "$tmp/lead.wav"
    # One bar of beat: a falling kick on every beat, a short hiss on every off-beat.
    sox -R -D -n -r $rate -c 1 "$tmp/kick.wav" synth $eighth sine 120-40 gain -8 fade h 0 $eighth 0.15
    sox -R -D -n -r $rate -c 1 "$tmp/hat.wav" synth $eighth whitenoise gain -30 fade h 0 0.05 0.045
    sox "$tmp/kick.wav" "$tmp/hat.wav" "$tmp/beat.wav"
    sox "$tmp/beat.wav" "$tmp/bar.wav" repeat 3
    sox "$tmp/bar.wav" "$tmp/beats.wav" repeat 7
    sox -R -D -m "$tmp/bass.wav" "$tmp/lead.wav" "$tmp/beats.wav" -c 2 -b 16 -e signed-integer \
      "$tmp/tune.wav" gain -n -3
    serial=22 ;;
  *)
    echo "make_music.sh: no tune named $name" >&2
    exit 1 ;;
esac
oggenc -Q -q 3 --serial $serial -o "$out" "$tmp/tune.wav"
