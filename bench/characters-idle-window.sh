#!/usr/bin/env bash
# Measures the screen of two idle characters (blinking) over drifting clouds
# in a window under Xvfb: CPU seconds over ten seconds (after a two-second
# settle), and the frames stepped and presented over the whole run.
#   bench/characters-idle-window.sh [BUILD_DIR]   (default build-release, then build)
set -uo pipefail
cd "$(dirname "$0")/.."
. bench/window-lib.sh
window_begin bench/characters_window "${1:-}"

xvfb_start || { echo "Xvfb did not start"; exit 1; }
DISPLAY=$display SDL_AUDIODRIVER=dummy "$build/bench/characters_window" 14 >"$work/out" 2>&1 &
pid=$!
sleep 2
t0=$(cpu_ticks "$pid")
sleep 10
t1=$(cpu_ticks "$pid")
wait "$pid"
printf 'two idle characters and drifting clouds: CPU over 10 s: %.2f s\n' "$(cpu_seconds "$t0" "$t1")"
cat "$work/out"
