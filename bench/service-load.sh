#!/usr/bin/env bash
# Load on the reference service: starts marblemoor-service on a free
# loopback port with a scratch data folder, runs wrk against "/health" and
# prints requests per second and latency percentiles.
#   bench/service-load.sh [BUILD_DIR] [extra wrk arguments...]
# Targets: at least 5,000 requests/s with p99 under 20 ms at -t4 -c32.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
shift || true
service="$build/marblemoor-service"
[ -x "$service" ] || { echo "no $service; build first" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 1; }

work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/content"

"$service" --port 0 --data-dir "$work/data" --content "$work/content" \
  >"$work/stdout" 2>"$work/requests.log" &
pid=$!
for _ in $(seq 100); do
  grep -q '^listening on ' "$work/stdout" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/requests.log" >&2; exit 1; }
  sleep 0.05
done
url="$(sed -n 's/^listening on //p' "$work/stdout")"
[ -n "$url" ] || { echo "the service did not start" >&2; exit 1; }

echo "service: $url (pid $pid)"
wrk -t4 -c32 -d5s --latency "$@" "$url/health" | tee "$work/wrk.txt"

rps="$(awk '/^Requests\/sec:/ {print $2}' "$work/wrk.txt")"
p99="$(awk '$1 == "99%" {print $2}' "$work/wrk.txt")"
errors="$(grep -E 'Non-2xx|Socket errors' "$work/wrk.txt" || true)"
kill -TERM "$pid"
wait "$pid" && status=0 || status=$?
pid=""
echo
echo "requests/s: $rps (target >= 5000)"
echo "p99 latency: $p99 (target < 20ms)"
echo "log lines written: $(grep -c ' ms$' "$work/requests.log" || true)"
[ -z "$errors" ] || echo "errors: $errors"
echo "service exit status after SIGTERM: $status"
