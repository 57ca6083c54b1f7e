#!/usr/bin/env bash
# marblemoor-service and Debian's nginx side by side in one run, on the same
# files: requests per second and p99 latency from wrk for "/health" and a
# 20 KB content file, at 32 and 256 connections, on every core and on two
# (taskset -c 0,1; wrk then runs on other cores).
#   [ROUNDS=3] bench/http-vs-nginx.sh [BUILD_DIR] [SECONDS]
# BUILD_DIR should hold a Release build (cmake -DCMAKE_BUILD_TYPE=Release).
# Target: the service at 0.9 of nginx or better in every cell.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-release}"
seconds="${2:-5}"
rounds="${ROUNDS:-3}"
service="$build/marblemoor-service"
[ -x "$service" ] || { echo "no $service; build it first" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is not installed" >&2; exit 1; }
nginx="$(command -v nginx || echo /usr/sbin/nginx)"
[ -x "$nginx" ] || { echo "nginx is not installed" >&2; exit 1; }
cores="$(nproc --all)"
[ "$cores" -ge 4 ] || { echo "needs at least 4 cores" >&2; exit 1; }

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/content/sprites" "$work/content/audio"
chmod 755 "$work"  # nginx workers run as an unprivileged user
head -c 20480 /dev/urandom >"$work/content/sprites/file20k.png"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

port=""
start_service() {  # $1: taskset cpu list or "" ; sets port
  local prefix=()
  port=""
  [ -n "$1" ] && prefix=(taskset -c "$1")
  rm -f "$work/service.out"
  "${prefix[@]}" "$service" --port 0 --data-dir "$work/data" --content "$work/content" \
    >"$work/service.out" 2>"$work/service.log" &
  pids+=($!)
  for _ in $(seq 200); do
    port="$(sed -n 's/^listening on http:\/\/127.0.0.1://p' "$work/service.out" 2>/dev/null)"
    [ -n "$port" ] && break
    sleep 0.05
  done
  [ -n "$port" ] || { cat "$work/service.log" >&2; exit 1; }
}

start_nginx() {  # $1: taskset cpu list or "" ; $2: workers ; sets port
  local prefix=()
  port="$(free_port)"
  sed -e "s|@PORT@|$port|" -e "s|@WORK@|$work|g" -e "s|@CONTENT@|$work/content|" -e "s|@WORKERS@|$2|" \
    bench/nginx/nginx.conf.in >"$work/nginx.conf"
  [ -n "$1" ] && prefix=(taskset -c "$1")
  "${prefix[@]}" "$nginx" -c "$work/nginx.conf" -p "$work" -e "$work/nginx-error.log" &
  pids+=($!)
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/health" && return 0
    sleep 0.05
  done
  echo "nginx did not start:" >&2
  cat "$work/nginx-error.log" >&2
  exit 1
}

stop_all() {
  for p in "${pids[@]}"; do
    kill -TERM "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  pids=()
}

# One wrk run; prints "rps p99ms".
measure() {  # $1 port, $2 path, $3 connections, $4 wrk cpu list
  local out threads=4
  [ "$3" -lt "$threads" ] && threads="$3"
  out="$(taskset -c "$4" wrk -t"$threads" -c"$3" -d"${seconds}s" --latency "http://127.0.0.1:$1$2")"
  if echo "$out" | grep -qE 'Non-2xx|Socket errors'; then echo "$out" | grep -E 'Non-2xx|Socket errors' >&2; fi
  local rps p99
  rps="$(echo "$out" | awk '/^Requests\/sec:/ {printf "%.0f", $2}')"
  p99="$(echo "$out" | awk '$1 == "99%" {v=$2; if (v ~ /us$/) {sub(/us/,"",v); v=v/1000} else if (v ~ /ms$/) {sub(/ms/,"",v)} else if (v ~ /s$/) {sub(/s/,"",v); v=v*1000}; printf "%.2f", v}')"
  echo "$rps $p99"
}

loadavg() { cut -d' ' -f1 /proc/loadavg; }
printf '%-10s %-12s %5s | %12s %9s | %12s %9s | %6s | %s\n' cores path conns "service r/s" "p99 ms" "nginx r/s" "p99 ms" ratio "load avg"
for setting in all two; do
  if [ "$setting" = all ]; then
    server_cpus=""; wrk_cpus="0-$((cores - 1))"; workers="$cores"
  else
    server_cpus="0,1"; wrk_cpus="2-$((cores - 1))"; workers=2
  fi
  for path in /health /sprites/file20k.png; do
    for conns in 32 256; do
      # Rounds alternate between the two; the best round of each counts,
      # which keeps other work on a shared machine out of the figures.
      srps=0; sp99=0; nrps=0; np99=0; load_before="$(loadavg)"
      for _ in $(seq "$rounds"); do
        start_service "$server_cpus"; sport="$port"
        taskset -c "$wrk_cpus" wrk -t2 -c"$conns" -d1s "http://127.0.0.1:$sport$path" >/dev/null  # warm up
        result="$(measure "$sport" "$path" "$conns" "$wrk_cpus")"; read -r r p <<<"$result"
        if [ "${r:-0}" -gt "$srps" ]; then srps="$r"; sp99="$p"; fi
        stop_all
        start_nginx "$server_cpus" "$workers"; nport="$port"
        taskset -c "$wrk_cpus" wrk -t2 -c"$conns" -d1s "http://127.0.0.1:$nport$path" >/dev/null
        result="$(measure "$nport" "$path" "$conns" "$wrk_cpus")"; read -r r p <<<"$result"
        if [ "${r:-0}" -gt "$nrps" ]; then nrps="$r"; np99="$p"; fi
        stop_all
      done
      ratio="$(awk -v a="$srps" -v b="$nrps" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
      printf '%-10s %-12s %5s | %12s %9s | %12s %9s | %6s | %s-%s\n' "$setting" "${path##*/}" "$conns" \
        "$srps" "$sp99" "$nrps" "$np99" "$ratio" "$load_before" "$(loadavg)"
    done
  done
done
