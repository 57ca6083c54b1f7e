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

"$build/marblemoor-service" --host 127.0.0.1 --port 0 --data-dir "$work/service" --demo >"$work/service.out" 2>&1 &
svc=$!
for _ in $(seq 50); do grep -q "listening on" "$work/service.out" && break; sleep 0.1; done
root=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/service.out" | head -1)
[ -n "$root" ] || { echo "the service did not start"; cat "$work/service.out"; exit 1; }
printf '{"api": "%s", "contentHost": "%s/", "booksHost": "%s", "webSite": "%s/site", "crashReport": ""}\n' \
  "$root" "$root" "$root" "$root" >"$work/config.json"

display=":$((90 + RANDOM % 9))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
DISPLAY=$display SDL_AUDIODRIVER=dummy ${MM_ENV:-} "$build/marblemoor" --data-dir "$work/client" --config "$work/config.json" \
  --stage 1:3 --skip-demo --demo-sheet "$work/service/demo-accounts.txt" >"$work/game.out" 2>&1 &
game=$!
# Sign-in, downloads, the spoken instruction and the read-aloud come first.
sleep 9
t0=$(awk '{print $14 + $15}' "/proc/$game/stat")
# Resident memory sampled twice a second over the ten seconds.
most=0
for _ in $(seq 20); do
  sleep 0.5
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$game/status")
  [ "$rss" -gt "$most" ] && most=$rss
done
t1=$(awk '{print $14 + $15}' "/proc/$game/stat")
hwm=$(awk '/VmHWM/ {print $2}' "/proc/$game/status")
printf 'true-or-false question in a window: CPU over 10 s: %5.2f s   most resident over them: %4d MB   peak since start: %4d MB   (%s)\n' \
  "$(echo "($t1 - $t0) / $hz" | bc -l)" "$((most / 1024))" "$((hwm / 1024))" "$build"
grep -q "LEVEL DOWNLOAD START" "$work/game.out" || { echo "the stage did not open:"; tail -20 "$work/game.out"; exit 1; }
