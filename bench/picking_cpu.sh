#!/usr/bin/env bash
# CPU use of the running program: idle, picking with the pointer still, picking with the pointer
# moving. Runs the real program under its own Xvfb. Not a test: it prints figures.
#   bench/picking_cpu.sh [path/to/tintpost] [seconds per phase, default 10]
set -euo pipefail
bin=${1:-build-test/tintpost}
secs=${2:-10}
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/displayfd"
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/displayfd" ]] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/displayfd")"
xsetroot -solid '#123456'

mkdir -p "$work/config/Tintpost"
echo "SmallWindow=1" >"$work/config/Tintpost/settings"
XDG_CONFIG_HOME="$work/config" HOME="$work" "$bin" >/dev/null 2>&1 &
app=$!
pids+=($app)
xdotool search --sync --onlyvisible --name 'Tintpost Ver 1.0' >/dev/null

# CPU time in nanoseconds, from the scheduler's own accounting, of all the program's threads (Qt
# reads X events on a thread of its own).
cpu_ns() { cat /proc/"$app"/task/*/schedstat | awk '{ t += $1 } END { printf "%d", t }'; }
measure() {
    local label=$1 before after
    before=$(cpu_ns)
    sleep "$secs"
    after=$(cpu_ns)
    awk -v l="$label" -v d=$((after - before)) -v s="$secs" \
        'BEGIN { printf "%-28s %8.3f ms CPU in %ss = %.3f %% of a core\n", l, d / 1e6, s, d / 1e7 / s }'
}

sleep 1
measure "idle"

# The floating window opens at the top-left corner; its pick button is its lower part.
geom=$(xdotool search --onlyvisible --name '.*' getwindowgeometry --shell %@ | awk -F= '
    /^WINDOW=/ { w = $2 } /^X=/ { x = $2 } /^Y=/ { y = $2 } /^WIDTH=/ { wd = $2 }
    /^HEIGHT=/ { h = $2; if (x == 0 && y == 0 && wd < 200) print wd, h }' | head -n1)
read -r fw fh <<<"$geom"
xdotool mousemove $((fw / 2)) $((fh - 4)) click 1
xdotool mousemove 640 512
sleep 0.5
measure "picking, pointer still"

# One move every 10 ms or so (xdotool's own start-up adds to that); the count of moves made while
# measuring gives the cost of one move.
( i=0
  while [[ ! -e "$work/stop" ]]; do
      xdotool mousemove $((400 + i % 400)) $((300 + (i * 7) % 300)); i=$((i + 1))
      # Written aside and renamed, so a reader never sees a half-written count.
      echo "$i" >"$work/moves.new"; mv -f "$work/moves.new" "$work/moves"; sleep 0.01
  done ) &
mover=$!
pids+=($mover)
sleep 0.5
m0=$(cat "$work/moves")
c0=$(cpu_ns)
measure "picking, pointer moving"
c1=$(cpu_ns)
m1=$(cat "$work/moves")
touch "$work/stop"
wait "$mover" 2>/dev/null || true
awk -v d=$((c1 - c0)) -v m=$((m1 - m0)) -v s="$secs" \
    'BEGIN { printf "%-28s %8d moves, %.0f us CPU per move (%.0f moves/s)\n", "", m, d / 1e3 / m, m / s }' 
xdotool click 1
