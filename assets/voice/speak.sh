#!/bin/sh
# speak.sh CONF SENTENCE.txt OUT.wav [MMLEVEL]
# Speaks one sentence with espeak-ng and finishes it with sox: gentle tone
# shaping, trimmed silence, a short lead-in and tail. With the mmlevel tool
# the line is then levelled to the integrated loudness LOUDNESS of CONF
# (failing if its peak would pass CEILING, or, with LEVEL_AT_MOST=1 in CONF,
# stopping at the ceiling); without it, to a -1 dBFS peak.
set -eu
conf=$1 text=$2 out=$3 level=${4:-}
case $conf in /*) ;; *) conf=./$conf ;; esac
. "$conf"
tmp="$out.raw.wav"
part="$out.part.wav"
trap 'rm -f "$tmp" "$part" "$part.lev.wav"' EXIT
espeak-ng -v "$VOICE" -s "$RATE" -p "$PITCH" -g "$GAP" ${AMPLITUDE:+-a "$AMPLITUDE"} -f "$text" -w "$tmp"
sox -R "$tmp" -r "$RATE_HZ" -c 1 -b 16 "$part" \
  highpass 70 ${SHAPE:-bass +2 treble -3} \
  silence 1 0.02 0.3% fade t 0.01 reverse silence 1 0.02 0.3% fade t 0.04 reverse \
  pad ${LEAD:-0.08} ${TAIL:-0.25} gain -n -1
if [ -n "$level" ]; then
  "$level" ${LEVEL_AT_MOST:+--at-most} "$part" "$part.lev.wav" "$LOUDNESS" "$CEILING"
  mv "$part.lev.wav" "$part"
fi
mv "$part" "$out"
