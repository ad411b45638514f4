#!/usr/bin/env bash
# Holds the product's includes to the layering of its rooms (docs/ARCHITECTURE.md):
#   - colour/ is standard C++: no Qt, no platform, no other room;
#   - platform/'s own headers are interfaces: no OS header, no backend, no window;
#   - OS headers appear only in the backend rooms platform/<backend>/, and each display system's
#     headers only in its own room (xcb and Xlib in x11/, Wayland's in wayland/);
#   - a backend's headers are included only by app/ and by its own room (x11/ may build on the
#     in-process clipboard of offscreen/, which it extends);
#   - nothing below app/ includes app/.
# Tests, benchmarks and tools are outside the product and may include what they test.
#   tools/check-layers.sh [ROOT]   ROOT: the source tree, the repository by default
# Prints each offending include as file:line: why, and exits 1 when there is any.
set -euo pipefail

root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"

rooms=(app colour platform dialogkit mainwnd picker controls shell about res)
backends=(x11 wayland freedesktop posix offscreen)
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
        if [[ $include =~ ^\"platform/([a-z0-9]+)/ ]]; then
            backend=${BASH_REMATCH[1]}
            if [[ $room != app && $room != "platform/$backend" ]] &&
               ! [[ $room == platform/x11 && $backend == offscreen ]]; then
                fail "$where" "backend header $include outside app/ and platform/$backend"
            fi
        fi
        if [[ $room == platform ]] && [[ $include =~ ^\" ]] &&
           [[ ! $include =~ ^\"(platform/[A-Za-z0-9_]+\.h|colour/) ]]; then
            fail "$where" "platform/ interface includes $include"
        fi
        if [[ $include =~ ^\"app/ ]] && [[ $room != app ]]; then
            fail "$where" "$include included below app/"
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
