#!/bin/sh
# speak.sh CONF SENTENCE.txt OUT.wav
# Speaks one sentence with espeak-ng and finishes it with sox: gentle tone
# shaping, trimmed silence, a short lead-in and tail, level -1 dBFS.
set -eu
conf=$1 text=$2 out=$3
case $conf in /*) ;; *) conf=./$conf ;; esac
. "$conf"
tmp="$out.raw.wav"
part="$out.part.wav"
trap 'rm -f "$tmp" "$part"' EXIT
espeak-ng -v "$VOICE" -s "$RATE" -p "$PITCH" -g "$GAP" -f "$text" -w "$tmp"
sox "$tmp" -r "$RATE_HZ" -c 1 -b 16 "$part" \
  highpass 70 bass +2 treble -3 \
  silence 1 0.02 0.3% fade t 0.01 reverse silence 1 0.02 0.3% fade t 0.04 reverse \
  pad 0.08 0.25 gain -n -1
mv "$part" "$out"
