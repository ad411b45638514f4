#!/usr/bin/env bash
# Installs the Debian 12 packages that a set of tasks needs, and only those that are missing.
#   tools/deps.sh build|run|test ...
set -euo pipefail

# rsvg-convert renders the icons' SVGs to PNG during the build.
build_pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev
            libxcb1-dev libxcb-xfixes0-dev libxcb-keysyms1-dev librsvg2-bin)
# The xcb platform plugin is only a recommendation of Qt's GUI library; the CJK font renders the
# Chinese texts of the windows; the serif face draws the picker's readout.
run_pkgs=(qt6-qpa-plugins fonts-wqy-microhei fonts-liberation2 xdg-utils)
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev
           xvfb xauth xclip xdotool x11-xserver-utils x11-apps x11-utils imagemagick
           openbox trayer dbus desktop-file-utils)

wanted=()
for set in "$@"; do
    case "$set" in
        build) wanted+=("${build_pkgs[@]}") ;;
        run) wanted+=("${run_pkgs[@]}") ;;
        test) wanted+=("${build_pkgs[@]}" "${run_pkgs[@]}" "${test_pkgs[@]}") ;;
        *) echo "deps.sh: unknown set '$set' (build, run or test)" >&2; exit 2 ;;
    esac
done

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    if [[ "$status" != installed ]] && [[ ! " ${missing[*]-} " == *" $pkg "* ]]; then
        missing+=("$pkg")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
    as_root=(env)
elif command -v sudo >/dev/null; then
    as_root=(sudo env)
else
    echo "deps.sh: these packages are missing and neither root nor sudo can install them:" >&2
    echo "  ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
"${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
