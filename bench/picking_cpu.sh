#!/usr/bin/env bash
# CPU use of the running program: idle, picking with the pointer still, picking with the pointer
# moving, the last beside a bare X client that makes the same requests per move (BarePicker).
# Runs the real program under its own Xvfb. Not a test: it prints figures.
#   bench/picking_cpu.sh [path/to/tintpost] [seconds per phase, default 10] [rounds, default 5]
set -euo pipefail
bin=${1:-build-test/tintpost}
secs=${2:-10}
rounds=${3:-5}
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    # tintpost saves its settings as it ends; the folder goes once it has.
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/displayfd"
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s "$work/displayfd" ]] && break; sleep 0.05; done
display=$(head -n1 "$work/displayfd")
export DISPLAY=":$display"
xsetroot -solid '#123456'

mkdir -p "$work/config/Tintpost"
echo "SmallWindow=1" >"$work/config/Tintpost/settings"
XDG_CONFIG_HOME="$work/config" HOME="$work" "$bin" >/dev/null 2>&1 &
app=$!
pids+=("$app")
xdotool search --sync --onlyvisible --name 'Tintpost Ver 1.0' >/dev/null

# CPU time in nanoseconds, from the scheduler's own accounting, of all the program's threads (Qt
# reads X events on a thread of its own, and its pooled threads come and go). Each thread's total
# is remembered by its id from one look to the next, so a thread that ends keeps the time it had
# at the last look: a look every 100 ms loses at most that much of a thread that ends, which
# ends idle. /proc/PID/stat's process totals keep ended threads too, but in clock ticks of 10 ms,
# more than a bare client's CPU in a 3 s round. Sums are bash's 64-bit integers (mawk's
# printf "%d" stops at 2^31).
declare -A thread_ns
look() {
    local f tid ns
    for f in /proc/"$1"/task/*/schedstat; do
        tid=${f%/schedstat}
        tid=${tid##*/}
        read -r ns _ <"$f" 2>/dev/null || continue
        thread_ns[$tid]=$ns
    done
}
total_ns() {
    local tid sum=0
    for tid in "${!thread_ns[@]}"; do sum=$((sum + thread_ns[$tid])); done
    echo "$sum"
}
# The CPU time process $1 spends in the next $2 seconds, looking every 100 ms.
cpu_over() {
    local pid=$1 before end
    thread_ns=()
    look "$pid"
    before=$(total_ns)
    end=$((${EPOCHREALTIME/./} + $2 * 1000000))
    while ((${EPOCHREALTIME/./} < end)); do
        sleep 0.1
        look "$pid"
    done
    echo $(($(total_ns) - before))
}
measure() {
    local label=$1 d
    d=$(cpu_over "$app" "$secs")
    awk -v l="$label" -v d="$d" -v s="$secs" \
        'BEGIN { printf "%-28s %8.3f ms CPU in %ss = %.3f %% of a core\n", l, d / 1e6, s, d / 1e7 / s }'
}

sleep 1
measure "idle"

# The floating window opens at the top-left corner; its pick button is its lower part.
geom=$(xdotool search --onlyvisible --name '.*' getwindowgeometry --shell %@ | awk -F= '
    /^WINDOW=/ { w = $2 } /^X=/ { x = $2 } /^Y=/ { y = $2 } /^WIDTH=/ { wd = $2 }
    /^HEIGHT=/ { h = $2; if (x == 0 && y == 0 && wd < 200) print wd, h }' | head -n1)
read -r fw fh <<<"$geom"
start_picking() {
    xdotool mousemove $((fw / 2)) $((fh - 4)) click 1
    xdotool mousemove 640 512
    sleep 0.5
}
start_picking
measure "picking, pointer still"
# Any click while picking picks, and ends it.
xdotool click 1

# The CPU per move of the process `pid` over one round, moved by one steady process (a tool
# started per move would load the machine being measured) once every 16 ms by default, slower
# than the magnifier's 10 ms frame period, so that every move is shown as soon as it comes.
# PICKING_PERIOD_US sets another pace; moves that come within a period of the last frame wait
# for the period's end, which costs a timer's wake-up besides.
bindir=$(dirname "$bin")
cost_per_move() {
    local pid=$1 m0 m1 d mover
    "$bindir/bench/PointerMover" --period-us "${PICKING_PERIOD_US:-16000}" --count-file "$work/moves" >/dev/null &
    mover=$!
    sleep 0.5
    m0=$(cat "$work/moves")
    d=$(cpu_over "$pid" "$secs")
    m1=$(cat "$work/moves")
    kill "$mover"
    wait "$mover" 2>/dev/null || true
    awk -v d="$d" -v m=$((m1 - m0)) 'BEGIN { printf "%.0f", d / 1e3 / m }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Rounds alternate between tintpost picking and a bare X client doing the same requests, so
# that both see the same machine; the figure varies with the machine's load, and the medians
# are the figures to quote.
ours=()
bare=()
for round in $(seq "$rounds"); do
    start_picking
    ours+=("$(cost_per_move "$app")")
    xdotool click 1
    "$bindir/bench/BarePicker" &
    bare_pid=$!
    sleep 0.3
    bare+=("$(cost_per_move "$bare_pid")")
    kill "$bare_pid"
    wait "$bare_pid" 2>/dev/null || true
    printf '%-28s tintpost %4s us, bare X client %4s us CPU per move\n' "round $round" \
        "${ours[-1]}" "${bare[-1]}"
done
printf '%-28s %8s us CPU per move (median of %d rounds)\n' "picking, pointer moving" \
    "$(median "${ours[@]}")" "$rounds"
printf '%-28s %8s us CPU per move (median of %d rounds)\n' "the bare X client" \
    "$(median "${bare[@]}")" "$rounds"
# The ratio of the medians, and the spread of the rounds' own ratios (each round's tintpost
# beside the bare client that ran right after it): the middle half of them, and all of them.
ratios=()
for i in "${!ours[@]}"; do
    ratios+=("$(awk -v o="${ours[$i]}" -v b="${bare[$i]}" 'BEGIN { printf "%.3f", o / b }')")
done
printf '%s\n' "${ratios[@]}" | sort -n |
    awk -v o="$(median "${ours[@]}")" -v b="$(median "${bare[@]}")" '
        function quantile(p,   at, lo) {
            at = 1 + p * (NR - 1); lo = int(at)
            return v[lo] + (v[lo + (lo < NR)] - v[lo]) * (at - lo)
        }
        { v[NR] = $1 }
        END {
            printf "%-28s %8.2f (rounds: middle half %.2f - %.2f, all %.2f - %.2f)\n", "ratio",
                o / b, quantile(0.25), quantile(0.75), v[1], v[NR]
        }'
