#!/usr/bin/env bash
# Measures the screen of two idle characters (blinking) over drifting clouds
# in a window under Xvfb: CPU seconds over ten seconds (after a two-second
# settle), and the frames stepped and presented over the whole run.
#   bench/characters-idle-window.sh [BUILD_DIR]   (default build-release, then build)
set -uo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-release}"
[ -x "$build/bench/characters_window" ] || build=build
hz=$(getconf CLK_TCK)
dispfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dispfile" >/dev/null 2>&1 &
xvfb=$!
n=""
for _ in $(seq 1 50); do
  n=$(tr -dc '0-9' <"$dispfile")
  [ -n "$n" ] && break
  sleep 0.1
done
rm -f "$dispfile"
[ -n "$n" ] || { echo "Xvfb did not start"; kill "$xvfb"; exit 1; }
out=$(mktemp)
DISPLAY=":$n" SDL_AUDIODRIVER=dummy "$build/bench/characters_window" 14 >"$out" 2>&1 &
pid=$!
sleep 2
t0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
sleep 10
t1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
wait "$pid"
kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
printf 'two idle characters and drifting clouds: CPU over 10 s: %.2f s\n' "$(echo "($t1 - $t0) / $hz" | bc -l)"
cat "$out"
rm -f "$out"
