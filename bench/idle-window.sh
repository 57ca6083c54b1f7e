#!/usr/bin/env bash
# Measures a windowed program left alone: CPU seconds over ten idle seconds
# (after a two-second settle), peak resident memory, and for marblemoor the
# time to the first frame on glass. Runs each program in its own Xvfb.
#   bench/idle-window.sh [BUILD_DIR]   (default build-release, then build)
# Compares with tuxpaint when it is installed.
set -uo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-release}"
[ -x "$build/marblemoor" ] || build=build
hz=$(getconf CLK_TCK)

measure() {  # name, command...
  local name=$1; shift
  local display=":$((90 + RANDOM % 9))"
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  sleep 1
  local err; err=$(mktemp)
  DISPLAY=$display SDL_AUDIODRIVER=dummy "$@" >/dev/null 2>"$err" &
  local pid=$!
  sleep 2
  local t0; t0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep 10
  local t1; t1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  local hwm; hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid" 2>/dev/null; sleep 1; kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
  local first; first=$(grep -o 'first frame on glass after [0-9]* ms' "$err" | grep -o '[0-9]* ms' || echo "n/a")
  printf '%-12s idle CPU over 10 s: %5.2f s   peak memory: %4d MB   first frame: %s\n' \
    "$name" "$(echo "($t1 - $t0) / $hz" | bc -l)" "$((hwm / 1024))" "$first"
  rm -f "$err"
}

data=$(mktemp -d)
measure marblemoor "$build/marblemoor" --data-dir "$data"
if command -v tuxpaint >/dev/null; then
  measure tuxpaint tuxpaint --nosound --windowed --1024x768 --nolockfile
fi
rm -rf "$data"
