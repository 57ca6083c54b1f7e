#!/usr/bin/env bash
# The scale table, side by side in one run: requests per second and p99 for
# a stage list (GET /stage/world/1) and a stage result
# (PUT /user/progressNoResponse), each request from one of 300 signed-in
# children, with 1, 2 and 4 instances behind nginx on one throw-away
# PostgreSQL cluster, against one instance on SQLite (behind nginx too, and
# directly; one PostgreSQL instance directly too, to tell nginx's share).
# Build with CMAKE_BUILD_TYPE=Release for figures (a Debug service is slower).
#   [RUN_SECONDS=10] [CONNS=64] [THREADS=4] bench/scale-table.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
[ -x "$build/marblemoor-service" ] && [ -x "$build/bench/district-load" ] || { echo "build marblemoor-service and district-load first" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 1; }
content="$build/game-content"
[ -f "$content/game.json" ] || content="$PWD/tests/support/game-content"
work="$(mktemp -d)"
source bench/district-lib.sh
trap district_cleanup EXIT
secs="${RUN_SECONDS:-10}"
conns="${CONNS:-64}"
threads="${THREADS:-4}"
lua="$PWD/bench/wrk/players.lua"

measure() {  # $1: url; $2: route (stages|progress); prints "rps p99ms non2xx"
  local out
  out="$(ROUTE="$2" PLAYERS="$players" wrk -t"$threads" -c"$conns" -d"${secs}s" --latency -s "$lua" "$1" 2>&1)"
  local rps p99 bad
  rps="$(awk '/^Requests\/sec:/ {printf "%d", $2}' <<<"$out")"
  p99="$(awk '$1 == "99%" {v=$2; if (v ~ /us$/) {sub("us","",v); v=v/1000} else if (v ~ /ms$/) {sub("ms","",v)} else if (v ~ /s$/) {sub("s","",v); v=v*1000}; printf "%.1f", v}' <<<"$out")"
  bad="$(awk '/Non-2xx/ {print $5} /Socket errors/ {e=$0} END {}' <<<"$out")"
  echo "${rps:-0} ${p99:-?} ${bad:-0}"
}

rows=()
run_setup() {  # $1: label
  local label="$1" url="http://127.0.0.1:$nginx_port"
  read -r srps sp99 sbad < <(measure "$url" stages)
  read -r prps pp99 pbad < <(measure "$url" progress)
  rows+=("$(printf '%-34s | %10s %9s %6s | %10s %9s %6s' "$label" "$srps" "$sp99" "$sbad" "$prps" "$pp99" "$pbad")")
  echo "${rows[-1]}"
}

echo "PostgreSQL: starting a throw-away cluster"
pg_start
start_instances 1 --database "$pg_url"
"$build/bench/district-load" --url "http://127.0.0.1:${instance_ports[0]}" --classes 10 --players-out "$work/pg-players"
stop_instances
players="$work/pg-players"
for n in 1 2 4; do
  start_instances "$n" --database "$pg_url"
  nginx_start
  run_setup "$n instance(s), PostgreSQL, nginx"
  nginx_stop
  if [ "$n" -eq 1 ]; then
    nginx_port="${instance_ports[0]}"
    run_setup "1 instance, PostgreSQL, direct"
  fi
  stop_instances
done

echo "SQLite: one instance"
sqlite_dir="$work/sqlite-data"
start_instances 1 --data-dir "$sqlite_dir"
"$build/bench/district-load" --url "http://127.0.0.1:${instance_ports[0]}" --classes 10 --players-out "$work/sqlite-players"
players="$work/sqlite-players"
nginx_start
run_setup "1 instance, SQLite, nginx"
nginx_stop
nginx_port="${instance_ports[0]}"
run_setup "1 instance, SQLite, direct"
stop_instances

echo
echo "wrk -t$threads -c$conns -d${secs}s, 300 players round robin, nginx ${NGINX_WORKERS:-2} workers," \
  "upstream keepalive ${UPSTREAM_KEEPALIVE:-off};" \
  "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-34s | %10s %9s %6s | %10s %9s %6s\n' "" "stages r/s" "p99 ms" "non2xx" "progress" "p99 ms" "non2xx"
for row in "${rows[@]}"; do echo "$row"; done
