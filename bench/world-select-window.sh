#!/usr/bin/env bash
# World select left alone in a window under Xvfb, once its opening
# animation has ended: CPU seconds used over ten seconds (target: under
# 0.2) and resident memory.
#   bench/world-select-window.sh [BUILD_DIR]   (default build-release, then build)
# Starts the reference service with its demo accounts on a free port, then
# the game with --player, which signs a demo child in and opens world select.
set -uo pipefail
cd "$(dirname "$0")/.."
. bench/window-lib.sh
window_begin marblemoor "${1:-}"

# The content comes from this build, or from the Debug build when this one has none.
content="$build/game-content"
[ -d "$content" ] || content=build/game-content
service_start --content "$content" || exit 1
xvfb_start || { echo "Xvfb did not start"; exit 1; }
DISPLAY=$display SDL_AUDIODRIVER=dummy ${MM_ENV:-} "$build/marblemoor" --data-dir "$work/client" --config "$work/config.json" \
  --player --demo-sheet "$work/service/demo-accounts.txt" >"$work/game.out" 2>&1 &
game=$!
# Sign-in and the world list first; then the opening animation (the scroll to
# the last world and the unlock, about three seconds) must be over.
for _ in $(seq 300); do grep -q "Made Worlds" "$work/game.out" && break; sleep 0.1; done
grep -q "Made Worlds" "$work/game.out" || { echo "world select did not open:"; tail -20 "$work/game.out"; exit 1; }
sleep 5
t0=$(cpu_ticks "$game")
most=$(most_resident "$game")
t1=$(cpu_ticks "$game")
printf 'world select left alone in a window: CPU over 10 s: %5.2f s   most resident over them: %4d MB   (%s)\n' \
  "$(cpu_seconds "$t0" "$t1")" "$((most / 1024))" "$build"
