#!/usr/bin/env bash
# Ten seconds of a True-or-false question in a window under Xvfb, its
# options bobbing: CPU seconds used and peak resident memory
# (targets: under 1 CPU-second, under 120 MB).
#   bench/true-or-false-window.sh [BUILD_DIR]   (default build-release, then build)
# Starts the reference service with its demo accounts on a free port, then
# the game with --stage 1:3 --skip-demo, which signs a demo child in and
# opens the stage's first question.
set -uo pipefail
cd "$(dirname "$0")/.."
. bench/window-lib.sh
window_begin marblemoor "${1:-}"

service_start || exit 1
xvfb_start || { echo "Xvfb did not start"; exit 1; }
DISPLAY=$display SDL_AUDIODRIVER=dummy ${MM_ENV:-} "$build/marblemoor" --data-dir "$work/client" --config "$work/config.json" \
  --stage 1:3 --skip-demo --demo-sheet "$work/service/demo-accounts.txt" >"$work/game.out" 2>&1 &
game=$!
# Sign-in, downloads, the spoken instruction and the read-aloud come first.
sleep 9
t0=$(cpu_ticks "$game")
# Resident memory sampled twice a second over the ten seconds.
most=$(most_resident "$game")
t1=$(cpu_ticks "$game")
hwm=$(awk '/VmHWM/ {print $2}' "/proc/$game/status")
printf 'true-or-false question in a window: CPU over 10 s: %5.2f s   most resident over them: %4d MB   peak since start: %4d MB   (%s)\n' \
  "$(cpu_seconds "$t0" "$t1")" "$((most / 1024))" "$((hwm / 1024))" "$build"
grep -q "LEVEL DOWNLOAD START" "$work/game.out" || { echo "the stage did not open:"; tail -20 "$work/game.out"; exit 1; }
