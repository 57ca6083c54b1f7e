#!/usr/bin/env bash
# Load on a game route: starts marblemoor-service with --demo on the
# fixture content (or CONTENT_DIR), signs a demo student in, and runs wrk
# against GET /stage/world/1 with the student's token at 32 connections:
# once with the service on every core, once with it held to two cores
# (taskset -c 0,1; wrk then runs on cores 2-5).
#   bench/game-load.sh [BUILD_DIR]
# Targets: at least 3,000 requests/s and p99 under 20 ms in both runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
content="${CONTENT_DIR:-tests/support/game-content}"
service="$build/marblemoor-service"
[ -x "$service" ] || { echo "no $service; build first" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 1; }

work="$(mktemp -d)"
pid=""
stop() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  pid=""
}
trap 'stop; rm -rf "$work"' EXIT

start() {  # start [taskset prefix...]
  "$@" "$service" --port 0 --data-dir "$work/data" --content "$content" --demo \
    >"$work/stdout" 2>"$work/requests.log" &
  pid=$!
  for _ in $(seq 200); do
    grep -q 'student demo_student_4' "$work/stdout" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/requests.log" >&2; exit 1; }
    sleep 0.05
  done
  url="$(sed -n 's/^listening on //p' "$work/stdout")"
  code="$(sed -n 's/.*student demo_student_1 .*player code //p' "$work/stdout")"
  token="$(curl -s -X POST "$url/user/authenticate" -H 'Content-Type: application/json' \
    -d "{\"username\":\"demo_student_1\",\"password\":\"$code\"}" | sed -n 's/.*"token":"\([0-9a-f]*\)".*/\1/p')"
  [ -n "$token" ] || { echo "could not sign in" >&2; exit 1; }
}

run() {  # run LABEL [wrk prefix...]
  local label="$1"
  shift
  "$@" wrk -t4 -c32 -d5s --latency -H "Authorization: $token" "$url/stage/world/1" >"$work/wrk.txt"
  local rps p99 errors
  rps="$(awk '/^Requests\/sec:/ {print $2}' "$work/wrk.txt")"
  p99="$(awk '$1 == "99%" {print $2}' "$work/wrk.txt")"
  errors="$(grep -E 'Non-2xx|Socket errors' "$work/wrk.txt" | tr '\n' ' ' || true)"
  printf '| %s | %s | %s | %s |\n' "$label" "$rps" "$p99" "${errors:-none}"
}

echo "| service on | requests/s (target >= 3000) | p99 (target < 20ms) | errors |"
echo "|---|---|---|---|"
start
run "all cores"
stop
start taskset -c 0,1
run "cores 0,1" taskset -c 2-5
stop
