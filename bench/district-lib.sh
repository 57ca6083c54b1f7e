# Shared by bench/district.sh and bench/scale-table.sh (sourced, not run):
# a throw-away PostgreSQL cluster, service instances and nginx in front of
# them, all on loopback in $work, all stopped by district_cleanup.
#   needs: $work (a scratch folder), $build (the build folder)
# SERVICE_CPUS=LIST (taskset's form, "0-7") holds PostgreSQL, the instances
# and nginx to those cores, so that a figure does not move with whatever
# else the machine runs; the instances then size their threads to them.
# KEEP_LOGS=DIR keeps the instances' and PostgreSQL's logs there.

pg_bin=""
for v in 17 16 15; do
  [ -x "/usr/lib/postgresql/$v/bin/initdb" ] && { pg_bin="/usr/lib/postgresql/$v/bin"; break; }
done
as_pg=()
pin=()
[ -n "${SERVICE_CPUS:-}" ] && pin=(taskset -c "$SERVICE_CPUS")
pids=()
pg_port=""
nginx_port=""

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

pg_start() {  # a new cluster in $work/pg, with database "district"; sets pg_url
  [ -n "$pg_bin" ] || { echo "PostgreSQL's server programs are not installed (apt-get install postgresql)" >&2; return 1; }
  chmod 755 "$work"
  mkdir -p "$work/pg"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres "$work/pg"
    as_pg=(runuser -u postgres --)
  fi
  "${as_pg[@]}" "$pg_bin/initdb" -D "$work/pg/data" -A trust -U postgres -E UTF8 >"$work/pg/initdb.log" 2>&1 || { cat "$work/pg/initdb.log" >&2; return 1; }
  pg_port="$(free_port)"
  "${pin[@]}" "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/server.log" -w -t 60 \
    -o "-p $pg_port -k $work/pg -c listen_addresses=127.0.0.1 -c max_connections=300 -c shared_buffers=256MB" \
    start >/dev/null || { cat "$work/pg/server.log" >&2; return 1; }
  "${as_pg[@]}" "$pg_bin/createdb" -h 127.0.0.1 -p "$pg_port" -U postgres district
  pg_url="postgresql://postgres@127.0.0.1:$pg_port/district"
}

pg_reset() {  # an empty "district" database again
  "${as_pg[@]}" "$pg_bin/dropdb" -h 127.0.0.1 -p "$pg_port" -U postgres --force district
  "${as_pg[@]}" "$pg_bin/createdb" -h 127.0.0.1 -p "$pg_port" -U postgres district
}

instance_ports=()
instance_pids=()
start_instances() {  # $1: how many; $2...: marblemoor-service arguments (storage)
  local n="$1"; shift
  instance_ports=(); instance_pids=()
  for i in $(seq "$n"); do
    local dir="$work/instance-$i-$RANDOM"
    mkdir -p "$dir"
    "${pin[@]}" "$build/marblemoor-service" --port 0 --data-dir "$dir/data" --content "$content" \
      --trusted-proxy 127.0.0.1 ${SERVICE_ARGS:-} "$@" >"$dir/stdout" 2>"$dir/stderr" &
    local pid=$!
    pids+=("$pid"); instance_pids+=("$pid")
    for _ in $(seq 300); do
      grep -q '^listening on ' "$dir/stdout" 2>/dev/null && break
      kill -0 "$pid" 2>/dev/null || { cat "$dir/stderr" >&2; return 1; }
      sleep 0.05
    done
    local url; url="$(sed -n 's/^listening on //p' "$dir/stdout")"
    [ -n "$url" ] || { echo "instance $i did not start" >&2; cat "$dir/stderr" >&2; return 1; }
    instance_ports+=("${url##*:}")
  done
}

stop_instances() {
  for pid in "${instance_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${instance_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  instance_pids=()
}

# UPSTREAM_KEEPALIVE=N keeps N idle connections to the instances per nginx
# worker (deploy/nginx.conf does not, so that a stopping instance only ever
# refuses new connections).
nginx_start() {  # in front of ${instance_ports[@]}, as deploy/nginx.conf (plain HTTP); sets nginx_port
  nginx_port="$(free_port)"
  local servers=""
  for p in "${instance_ports[@]}"; do servers+="    server 127.0.0.1:$p max_fails=3 fail_timeout=10s;"$'\n'; done
  chmod 755 "$work"
  cat >"$work/nginx.conf" <<CONF
daemon off;
worker_processes ${NGINX_WORKERS:-2};
pid $work/nginx.pid;
error_log $work/nginx-error.log warn;
events { worker_connections 20000; use epoll; }
worker_rlimit_nofile 40000;
http {
  access_log off;
  upstream marblemoor_service {
    least_conn;
$servers    ${UPSTREAM_KEEPALIVE:+keepalive $UPSTREAM_KEEPALIVE;}
  }
  server {
    listen 127.0.0.1:$nginx_port backlog=4096;
    client_max_body_size 1m;
    keepalive_timeout 30s;
    keepalive_requests 1000000;
    location / {
      proxy_pass http://marblemoor_service;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header Host \$host;
      proxy_set_header X-Forwarded-For \$proxy_add_x_forwarded_for;
      proxy_set_header X-Real-IP \$remote_addr;
      proxy_connect_timeout 2s;
      proxy_read_timeout 30s;
      proxy_next_upstream error timeout http_502 http_504;
      proxy_next_upstream_tries 3;
    }
  }
}
CONF
  "${pin[@]}" "$(command -v nginx || echo /usr/sbin/nginx)" -c "$work/nginx.conf" -p "$work" -e "$work/nginx-error.log" &
  nginx_pid=$!
  pids+=("$nginx_pid")
  for _ in $(seq 100); do
    curl -fsS "http://127.0.0.1:$nginx_port/health" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "nginx did not start" >&2; cat "$work/nginx-error.log" >&2; return 1
}

nginx_stop() {
  [ -n "${nginx_pid:-}" ] && kill -QUIT "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  nginx_pid=""
}

district_cleanup() {
  local status=$?
  if [ "$status" -ne 0 ]; then  # what the instances said, to tell why
    for f in "$work"/instance-*/stderr; do
      [ -s "$f" ] && { echo "--- $f (last lines)" >&2; tail -5 "$f" >&2; }
    done
  fi
  nginx_stop
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ -n "$pg_port" ]; then
    "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$work/pg/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  if [ -n "${KEEP_LOGS:-}" ]; then  # the instances' and PostgreSQL's logs, for a closer look
    mkdir -p "$KEEP_LOGS"
    for d in "$work"/instance-*; do [ -d "$d" ] && cp "$d/stderr" "$KEEP_LOGS/$(basename "$d").stderr"; done
    [ -f "$work/pg/server.log" ] && cp "$work/pg/server.log" "$KEEP_LOGS/postgresql.log"
  fi
  rm -rf "$work"
}
