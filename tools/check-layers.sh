#!/usr/bin/env bash
# Holds the product's includes to the layering of its rooms (docs/ARCHITECTURE.md):
#   - a room includes only its own headers and those of the rooms its target links in
#     CMakeLists.txt (tp_room's PUBLIC and PRIVATE rooms, and what they link publicly), so
#     nothing above it and nothing it does not depend on;
#   - colour/ is standard C++: no Qt, no platform, no other room;
#   - platform/'s own headers are interfaces: no OS header, no backend, no window;
#   - OS headers appear only in the backend rooms platform/<backend>/, and each display system's
#     headers only in its own room (xcb and Xlib in x11/, Wayland's in wayland/);
#   - so a backend's headers are included only by app/, which alone links the backends, and by
#     a room that builds on that backend (x11/ extends the in-process clipboard of qt/),
#     and nothing below app/ includes app/.
# Tests, benchmarks and tools are outside the product and may include what they test.
#   tools/check-layers.sh [ROOT]   ROOT: the source tree, the repository by default
# Prints each offending include as file:line: why, and exits 1 when there is any.
set -euo pipefail

root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"

# The rooms and what each links, read from the tp_room calls: "name dir PUBLIC:dep PRIVATE:dep".
declare -A room_target=() room_links=() target_dir=()
while read -r name dir links; do
    room_target[$dir]=$name
    target_dir[$name]=$dir
    room_links[$dir]=$links
done < <(awk '
    /^tp_room\(/ { call = ""; inside = 1 }
    inside {
        sub(/#.*/, "")
        call = call " " $0
        if ($0 ~ /\)/) {
            inside = 0
            gsub(/[()]/, " ", call)
            n = split(call, word, /[[:space:]]+/)
            mode = ""; out = ""
            for (i = 1; i <= n; i++) {
                w = word[i]
                if (w == "SOURCES" || w == "PUBLIC" || w == "PRIVATE") { mode = w; continue }
                if (w ~ /^tp_/ && (mode == "PUBLIC" || mode == "PRIVATE")) out = out " " mode ":" w
            }
            for (i = 1; i <= n && word[i] != "tp_room"; i++) {}
            print word[i + 1], word[i + 2], out
        }
    }' CMakeLists.txt)
rooms=()
backends=()
for dir in "${!room_target[@]}"; do
    case "$dir" in
        platform/*) backends+=("${dir#platform/}") ;;
        *) rooms+=("$dir") ;;
    esac
done
if ((${#rooms[@]} == 0)); then
    echo "check-layers: no tp_room call found in $root/CMakeLists.txt" >&2
    exit 2
fi

# The rooms whose headers a room may include: itself, the rooms it links, and whatever those
# link publicly (a private link is the linking room's own business).
declare -A allowed=()
for dir in "${!room_target[@]}"; do
    reach=" $dir "
    read -ra queue <<<"${room_links[$dir]}"
    while ((${#queue[@]} > 0)); do
        link=${queue[0]}
        queue=("${queue[@]:1}")
        target=${link#*:}
        next=${target_dir[$target]-}
        [[ -z "$next" || "$reach" == *" $next "* ]] && continue
        reach+="$next "
        for l in ${room_links[$next]}; do
            [[ $l == PUBLIC:* ]] && queue+=("$l")
        done
    done
    allowed[$dir]=$reach
done
# Headers of the operating system and of the display systems: a room that includes one of these
# is tied to a platform.
os_headers='<(sys|netinet|arpa|linux)/|<(unistd|fcntl|elf|poll|dlfcn|pwd|signal|termios|spawn)\.h>'
x11_headers='<(xcb|X11)/'
wayland_headers='<wayland-[^>]*>|-client-protocol\.h"'

failures=0
fail() {
    echo "$1: $2"
    failures=$((failures + 1))
}

# The room of a source file: "platform/x11" for a backend, else its top folder.
room_of() {
    case "$1" in
        platform/*/*) local rest=${1#platform/}; echo "platform/${rest%%/*}" ;;
        *) echo "${1%%/*}" ;;
    esac
}

mapfile -t files < <(find "${rooms[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null |
                     LC_ALL=C sort)

for file in "${files[@]}"; do
    room=$(room_of "$file")
    while IFS=: read -r line text; do
        include=${text#*include}
        include=${include#"${include%%[![:space:]]*}"}
        where="$file:$line"
        if [[ $include =~ $x11_headers ]] && [[ $room != platform/x11 ]]; then
            fail "$where" "X11 header $include outside platform/x11"
        elif [[ $include =~ $wayland_headers ]] && [[ $room != platform/wayland ]]; then
            fail "$where" "Wayland header $include outside platform/wayland"
        elif [[ $include =~ $os_headers ]] && [[ $room != platform/* ]]; then
            fail "$where" "OS header $include outside the platform's backends"
        fi
        case "$room" in
            colour)
                if [[ $include =~ ^\<Q ]] || { [[ $include =~ ^\" ]] &&
                                                 [[ ! $include =~ ^\"colour/ ]]; }; then
                    fail "$where" "colour/ is standard C++ only, but includes $include"
                fi
                ;;
        esac
        # Our own header: the room it belongs to must be one this room reaches through its links.
        if [[ $include =~ ^\"([a-z]+/[^\"]+)\" ]]; then
            target_room=$(room_of "${BASH_REMATCH[1]}")
            if [[ -n "${room_target[$target_room]-}" ]] &&
               [[ "${allowed[$room]-}" != *" $target_room "* ]]; then
                fail "$where" "$room/ includes $include, but ${room_target[$room]-its target} does not link ${room_target[$target_room]}"
            fi
        fi
        if [[ $room == platform ]] && [[ $include =~ ^\" ]] &&
           [[ ! $include =~ ^\"(platform/[A-Za-z0-9_]+\.h|colour/) ]]; then
            fail "$where" "platform/ interface includes $include"
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done

# A folder under platform/ that is no known backend would escape the rules above.
for dir in platform/*/; do
    name=$(basename "$dir")
    if [[ ! " ${backends[*]} " == *" $name "* ]]; then
        fail "$dir" "unknown platform backend folder (known: ${backends[*]})"
    fi
done

if ((failures > 0)); then
    echo "check-layers: $failures include(s) break the layering" >&2
    exit 1
fi
echo "check-layers: ${#files[@]} files keep to the layering"
