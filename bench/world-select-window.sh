#!/usr/bin/env bash
# World select left alone in a window under Xvfb, once its opening
# animation has ended: CPU seconds used over ten seconds (target: under
# 0.2) and resident memory.
#   bench/world-select-window.sh [BUILD_DIR]   (default build-release, then build)
# Starts the reference service with its demo accounts on a free port, then
# the game with --player, which signs a demo child in and opens world select.
set -uo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-release}"
[ -x "$build/marblemoor" ] || build=build
hz=$(getconf CLK_TCK)
work=$(mktemp -d)
cleanup() {
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  [ -n "${svc:-}" ] && kill "$svc" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The content comes from this build, or from the Debug build when this one has none.
content="$build/game-content"
[ -d "$content" ] || content=build/game-content
"$build/marblemoor-service" --host 127.0.0.1 --port 0 --data-dir "$work/service" --content "$content" --demo \
  >"$work/service.out" 2>&1 &
svc=$!
for _ in $(seq 600); do grep -q "listening on" "$work/service.out" && break; sleep 0.1; done
root=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/service.out" | head -1)
[ -n "$root" ] || { echo "the service did not start"; cat "$work/service.out"; exit 1; }
printf '{"api": "%s", "contentHost": "%s/", "booksHost": "%s", "webSite": "%s/site", "crashReport": ""}\n' \
  "$root" "$root" "$root" "$root" >"$work/config.json"

# Xvfb picks a free display itself and writes its number to the file.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(tr -dc '0-9' <"$work/display")"
DISPLAY=$display SDL_AUDIODRIVER=dummy ${MM_ENV:-} "$build/marblemoor" --data-dir "$work/client" --config "$work/config.json" \
  --player --demo-sheet "$work/service/demo-accounts.txt" >"$work/game.out" 2>&1 &
game=$!
# Sign-in and the world list first; then the opening animation (the scroll to
# the last world and the unlock, about three seconds) must be over.
for _ in $(seq 300); do grep -q "Made Worlds" "$work/game.out" && break; sleep 0.1; done
grep -q "Made Worlds" "$work/game.out" || { echo "world select did not open:"; tail -20 "$work/game.out"; exit 1; }
sleep 5
t0=$(awk '{print $14 + $15}' "/proc/$game/stat")
most=0
for _ in $(seq 20); do
  sleep 0.5
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$game/status")
  [ "$rss" -gt "$most" ] && most=$rss
done
t1=$(awk '{print $14 + $15}' "/proc/$game/stat")
printf 'world select left alone in a window: CPU over 10 s: %5.2f s   most resident over them: %4d MB   (%s)\n' \
  "$(echo "($t1 - $t0) / $hz" | bc -l)" "$((most / 1024))" "$build"
