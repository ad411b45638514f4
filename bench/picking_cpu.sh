#!/usr/bin/env bash
# CPU use of the running program: idle, picking with the pointer still, picking with the pointer
# moving. Runs the real program under its own Xvfb. Not a test: it prints figures.
#   bench/picking_cpu.sh [path/to/tintpost] [seconds per phase, default 10] [rounds, default 5]
set -euo pipefail
bin=${1:-build-test/tintpost}
secs=${2:-10}
rounds=${3:-5}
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

# One move every 10 ms from one steady process; the count of moves made while measuring gives
# the cost of one move. Several rounds, as the figure varies with what else the machine does;
# the median is the figure to quote.
mover=${PICKING_MOVER:-$(dirname "$bin")/bench/PointerMover}
"$mover" --period-us 10000 --count-file "$work/moves" >/dev/null &
pids+=($!)
sleep 0.5
costs=()
for round in $(seq "$rounds"); do
    m0=$(cat "$work/moves")
    c0=$(cpu_ns)
    sleep "$secs"
    c1=$(cpu_ns)
    m1=$(cat "$work/moves")
    cost=$(awk -v d=$((c1 - c0)) -v m=$((m1 - m0)) 'BEGIN { printf "%.0f", d / 1e3 / m }')
    costs+=("$cost")
    printf '%-28s %8d moves in %ss, %s us CPU per move\n' "picking, round $round" \
        $((m1 - m0)) "$secs" "$cost"
done
kill "${pids[-1]}" 2>/dev/null || true
printf '%s\n' "${costs[@]}" | sort -n | awk '{ v[NR] = $1 } END {
    printf "%-28s %8s us CPU per move (median of %d rounds)\n", "picking, pointer moving", v[int((NR + 1) / 2)], NR }'
xdotool click 1
