# Shared by the bench/*-window.sh measurements (sourced, not run): the
# build folder to measure, a private Xvfb, the reference service with its
# demo accounts, and the CPU and memory readings of a process.
#   needs: the repository root as the working folder; $work (a scratch
#   folder, made by window_begin) for service_start and window_cleanup

hz=$(getconf CLK_TCK)

# window_build PROGRAM [BUILD_DIR]: sets build to BUILD_DIR (default
# build-release), or to build when that folder has no PROGRAM.
window_build() {
  build="${2:-build-release}"
  [ -x "$build/$1" ] || build=build
}

# window_begin PROGRAM [BUILD_DIR]: window_build, a new scratch folder in
# work, and window_cleanup when the script ends.
window_begin() {
  window_build "$@"
  work=$(mktemp -d)
  trap window_cleanup EXIT
}

# xvfb_start: an Xvfb on a display it picks itself (never one in use);
# sets xvfb (its pid) and display. False when it did not start.
xvfb_start() {
  local dispfile n=""
  dispfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dispfile" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do
    n=$(tr -dc '0-9' <"$dispfile")
    [ -n "$n" ] && break
    sleep 0.1
  done
  rm -f "$dispfile"
  if [ -z "$n" ]; then
    kill "$xvfb" 2>/dev/null
    xvfb=""
    return 1
  fi
  display=":$n"
}

# service_start [ARGS...]: the reference service with its demo accounts on
# a free loopback port, its data in $work/service; sets svc (its pid) and
# root, and writes $work/config.json with every host on it. False (with
# what the service said) when it did not start.
service_start() {
  "$build/marblemoor-service" --host 127.0.0.1 --port 0 --data-dir "$work/service" "$@" --demo \
    >"$work/service.out" 2>&1 &
  svc=$!
  for _ in $(seq 600); do
    grep -q "listening on" "$work/service.out" && break
    kill -0 "$svc" 2>/dev/null || break
    sleep 0.1
  done
  root=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/service.out" | head -1)
  [ -n "$root" ] || { echo "the service did not start"; cat "$work/service.out"; return 1; }
  printf '{"api": "%s", "contentHost": "%s/", "booksHost": "%s", "webSite": "%s/site", "crashReport": ""}\n' \
    "$root" "$root" "$root" "$root" >"$work/config.json"
}

# cpu_ticks PID: the user and system clock ticks the process has used.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# cpu_seconds T0 T1: the seconds between two cpu_ticks readings.
cpu_seconds() { echo "($2 - $1) / $hz" | bc -l; }

# most_resident PID: samples the resident memory twice a second for ten
# seconds; prints the most, in KB.
most_resident() {
  local most=0 rss
  for _ in $(seq 20); do
    sleep 0.5
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$1/status")
    [ "${rss:-0}" -gt "$most" ] && most=$rss
  done
  echo "$most"
}

# window_cleanup: for trap EXIT; stops the game ($game), Xvfb and the
# service, and removes $work.
window_cleanup() {
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  [ -n "${svc:-}" ] && kill "$svc" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
