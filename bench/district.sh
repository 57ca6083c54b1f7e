#!/usr/bin/env bash
# A district's morning on real components: a throw-away PostgreSQL cluster,
# INSTANCES marblemoor-service instances on it behind Debian's nginx, and
# build/bench/district-load playing CLASSES classes of 30 children through nginx
# (sign-ins spread over RAMP seconds, each child plays one stage of about
# PLAY seconds). Prints sign-ins per second, p50/p95/p99 per route and the
# errors. With ENGINE=sqlite: one instance on SQLite, no nginx.
#   [CLASSES=100] [INSTANCES=4] [RAMP=240] [PLAY=40] [ENGINE=postgresql] bench/district.sh [BUILD_DIR]
#   SERVICE_CPUS=LIST / CLIENT_CPUS=LIST: the service side (PostgreSQL,
#   instances, nginx) and the load client each held to those cores
#   (taskset); KEEP_LOGS=DIR keeps the instances' and PostgreSQL's logs.
# Target: 100 classes (3,000 children) within 5 minutes, no error, p99 under 200 ms.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
[ -x "$build/marblemoor-service" ] && [ -x "$build/bench/district-load" ] || { echo "build marblemoor-service and district-load first" >&2; exit 1; }
content="$build/game-content"
[ -f "$content/game.json" ] || content="$PWD/tests/support/game-content"
work="$(mktemp -d)"
source bench/district-lib.sh
trap district_cleanup EXIT

if [ "${ENGINE:-postgresql}" = "sqlite" ]; then
  start_instances 1
  url="http://127.0.0.1:${instance_ports[0]}"
  echo "one instance on SQLite: $url"
else
  pg_start
  start_instances "${INSTANCES:-4}" --database "$pg_url"
  nginx_start
  url="http://127.0.0.1:$nginx_port"
  echo "${INSTANCES:-4} instances on PostgreSQL ($pg_url) behind nginx: $url"
fi
client_pin=()
[ -n "${CLIENT_CPUS:-}" ] && client_pin=(taskset -c "$CLIENT_CPUS")
"${client_pin[@]}" "$build/bench/district-load" --url "$url" --classes "${CLASSES:-100}" --ramp "${RAMP:-240}" --play "${PLAY:-40}"
