#!/usr/bin/env bash
# Takes the README's picture of the main window anew: Tintpost on a private X server of its own,
# with a window manager and a tray as on a desktop, a few colours copied into its slots.
#   tools/screenshot.sh [BUILD_DIR [OUTPUT]]
# BUILD_DIR: a build folder with a tintpost in it; without one (or given as ""), the program is
# built into build/ as tools/run.sh builds it. OUTPUT: docs/main-window.png unless given.
# Nothing of the user's own session is used or touched: the program gets fresh home, config and
# runtime folders, a session bus of its own and a display no one else uses.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-}
output=${2:-$repo/docs/main-window.png}
[[ $# -le 2 ]] || { echo "usage: tools/screenshot.sh [BUILD_DIR [OUTPUT]]" >&2; exit 2; }

# The screen's size and depth, and a DPI as the e2e tests use, so the window has their size.
screen=1024x768x24
dpi=96
main_title='^Tintpost Ver 1\.0$'
# Copied in this order, so the last one ends up in the top slot. None of them is a default slot
# colour or a colour the window draws anywhere else: each one shows when it has been taken in.
colours=('#264653' '#2A9D8F' '#E9C46A' '#F4A261' '#E76F51')

die() {
    echo "screenshot.sh: $*" >&2
    exit 1
}

bash "$repo/tools/deps.sh" test
if [[ -z "$build_dir" ]]; then
    build_dir=$repo/build
    cmake -S "$repo" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTINTPOST_TESTS=OFF \
        -DTINTPOST_BENCH=OFF
    cmake --build "$build_dir" --target tintpost
fi
program=$(cd "$build_dir" && pwd)/tintpost
[[ -x "$program" ]] || die "no tintpost in $build_dir"
mkdir -p "$(dirname "$output")"
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")

work=$(mktemp -d "${TMPDIR:-/tmp}/tintpost-shot-XXXXXX")
pids=()
bus_pid=
cleanup() {
    local status=$?
    trap - EXIT INT TERM
    # The program first, and dbus-run-session is left to see its child end and stop the bus
    # itself; then the others, newest first, the X server last.
    if [[ -s "$work/program.pid" ]]; then
        kill "$(cat "$work/program.pid")" 2>/dev/null || true
    fi
    if [[ -n "$bus_pid" ]]; then
        # Bounded, so that a program that does not end on SIGTERM cannot keep the script.
        local tries=0
        while kill -0 "$bus_pid" 2>/dev/null && ((tries++ < 200)); do sleep 0.05; done
        kill "$bus_pid" 2>/dev/null || true
        wait "$bus_pid" 2>/dev/null || true
    fi
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -p "$work"/{home,config,cache,data,runtime,logs}
chmod 700 "$work/runtime"
# A first start hides into the tray; with start-hidden off the window comes up at once.
mkdir -p "$work/config/Tintpost"
printf 'Minimize=0\n' >"$work/config/Tintpost/settings"

# Every client gets this environment and nothing else of the caller's, so neither the user's
# settings nor a Qt or desktop variable of the session changes what the picture shows. The bus
# address leads nowhere, so that no client autolaunches a bus that would outlive the script;
# the program gets a real one of its own from dbus-run-session.
base_env=(env -i "PATH=$PATH" LANG=C.UTF-8 "HOME=$work/home" "XDG_CONFIG_HOME=$work/config"
          "XDG_CACHE_HOME=$work/cache" "XDG_DATA_HOME=$work/data"
          "XDG_RUNTIME_DIR=$work/runtime"
          "DBUS_SESSION_BUS_ADDRESS=unix:path=$work/runtime/no-bus")

# Polls a command until it succeeds; false when it has not within the seconds given.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# Xvfb picks a free display number and writes it to the descriptor once it accepts clients.
"${base_env[@]}" Xvfb -displayfd 3 -noreset -screen 0 "$screen" -dpi "$dpi" -nolisten tcp \
    3>"$work/display" 2>"$work/logs/Xvfb.log" &
pids+=($!)
xvfb_ready() {
    kill -0 "${pids[0]}" 2>/dev/null || die "Xvfb did not start: $(cat "$work/logs/Xvfb.log")"
    [[ $(wc -l <"$work/display") -ge 1 ]]
}
wait_for 15 xvfb_ready || die "Xvfb gave no display number"
display=:$(head -n 1 "$work/display")
client_env=("${base_env[@]}" "DISPLAY=$display")
# For what runs to its end; a background client is started without it, so that its pid is the
# client's own (env execs it) and not that of a subshell, which a kill would leave it behind.
x() { "${client_env[@]}" "$@"; }

"${client_env[@]}" openbox --sm-disable >"$work/logs/openbox.log" 2>&1 &
pids+=($!)
wm_ready() { x xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 15 wm_ready || die "openbox did not start: $(cat "$work/logs/openbox.log")"

# The XEmbed tray host, docked at the bottom right as a panel would be.
"${client_env[@]}" trayer --edge bottom --align right --widthtype request --height 24 \
    --SetDockType true --transparent false >"$work/logs/trayer.log" 2>&1 &
pids+=($!)
x timeout 15 xdotool search --sync --onlyvisible --class '^trayer$' >/dev/null ||
    die "trayer did not show its panel: $(cat "$work/logs/trayer.log")"

# The program's own pid is written out so it can be stopped before its bus.
# shellcheck disable=SC2016 # the inner shell expands these, not this one
"${client_env[@]}" QT_QPA_PLATFORM=xcb dbus-run-session -- \
    sh -c 'echo $$ >"$0"; exec "$1"' "$work/program.pid" "$program" \
    >"$work/logs/tintpost.log" 2>&1 &
bus_pid=$!
"${client_env[@]}" timeout 30 xdotool search --sync --onlyvisible --name "$main_title" \
    >"$work/window" 2>"$work/logs/search.log" &
pids+=($!)
# Whichever ends first: the search, or the program (and dbus-run-session with it) when it fails
# to start, which need not be waited out.
wait -n "${pids[-1]}" "$bus_pid" || true
window=$(head -n 1 "$work/window")
[[ -n "$window" ]] || die "the main window did not show: $(cat "$work/logs/tintpost.log")"
# The pointer out of the way, so that no control is drawn as hovered.
x xdotool mousemove "${screen%%x*}" 0

# The window manager's frame around the window: its ancestor just below the root.
root=$(x xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
frame=$window
while :; do
    parent=$(x xwininfo -tree -id "$frame" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    [[ -n "$parent" && "$parent" != "$root" ]] || break
    frame=$parent
done

shot=0
snap() {
    shot=$((shot + 1))
    x import -silent -window "$frame" "ppm:$work/shot-$shot.ppm"
}
# How many pixels of the latest picture have exactly this colour.
pixels_of() {
    x convert "$work/shot-$shot.ppm" -depth 8 -format %c histogram:info:- |
        awk -v c="$1" '{ for (i = 2; i <= NF; i++) if (toupper($i) == toupper(c)) n = $1 + 0 }
                     END { print n + 0 }'
}
# A colour is in once its slot's colour button shows it, a patch of some hundred pixels.
colour_shown() { snap && (($(pixels_of "$1") >= 300)); }

for colour in "${colours[@]}"; do
    # The previous owner ends by itself when this one takes the clipboard over.
    printf '%s' "$colour" |
        "${client_env[@]}" xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
    pids+=($!)
    wait_for 10 colour_shown "$colour" || die "$colour did not come into the slots"
done

# Done when two pictures in a row are the same: nothing is still being drawn.
settled() {
    snap
    cmp -s "$work/shot-$((shot - 1)).ppm" "$work/shot-$shot.ppm"
}
wait_for 10 settled || die "the window kept changing"
x convert "$work/shot-$shot.ppm" -strip "png:$output"
echo "screenshot.sh: wrote $output"
