#!/usr/bin/env bash
# Measures a windowed program left alone: CPU seconds over ten idle seconds
# (after a two-second settle), peak resident memory, and for marblemoor the
# time to the first frame on glass. Runs each program in its own Xvfb.
#   bench/idle-window.sh [BUILD_DIR]   (default build-release, then build)
# Compares with tuxpaint when it is installed.
set -uo pipefail
cd "$(dirname "$0")/.."
. bench/window-lib.sh
window_build marblemoor "${1:-}"

measure() {  # name, command...
  local name=$1; shift
  if ! xvfb_start; then
    echo "$name: Xvfb did not start"
    return
  fi
  local err; err=$(mktemp)
  DISPLAY=$display SDL_AUDIODRIVER=dummy "$@" >/dev/null 2>"$err" &
  local pid=$!
  sleep 2
  local t0; t0=$(cpu_ticks "$pid")
  sleep 10
  local t1; t1=$(cpu_ticks "$pid")
  local hwm; hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid" 2>/dev/null; sleep 1; kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
  local first; first=$(grep -o 'first frame on glass after [0-9]* ms' "$err" | grep -o '[0-9]* ms' || echo "n/a")
  printf '%-12s idle CPU over 10 s: %5.2f s   peak memory: %4d MB   first frame: %s\n' \
    "$name" "$(cpu_seconds "$t0" "$t1")" "$((hwm / 1024))" "$first"
  rm -f "$err"
}

data=$(mktemp -d)
# Every host on a closed loopback port: the measurement never leaves this
# machine, whatever the build type's own configuration says.
cat >"$data/offline.json" <<'JSON'
{
  "api": "http://127.0.0.1:9",
  "contentHost": "http://127.0.0.1:9/",
  "booksHost": "http://127.0.0.1:9",
  "webSite": "http://127.0.0.1:9/site",
  "crashReport": ""
}
JSON
measure marblemoor "$build/marblemoor" --data-dir "$data/game" --config "$data/offline.json"
if command -v tuxpaint >/dev/null; then
  measure tuxpaint tuxpaint --nosound --windowed --1024x768 --nolockfile
fi
rm -rf "$data"
