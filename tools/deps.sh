#!/usr/bin/env bash
# Installs the Debian 12 packages that a set of tasks needs, and only those that are missing.
#   tools/deps.sh build|run|test|package ...
set -euo pipefail

# rsvg-convert renders the icons' SVGs to PNG during the build; libpng decodes them at run time.
# libwayland-dev brings libwayland-client and wayland-scanner, which makes the data-control
# protocols' glue from their XML in the tree.
build_pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev
            libxcb1-dev libxcb-xfixes0-dev libxcb-keysyms1-dev librsvg2-bin
            libpng-dev libwayland-dev)
# The xcb platform plugin is only a recommendation of Qt's GUI library; the CJK font renders the
# Chinese texts of the windows; the serif face draws the picker's readout.
# xdg-utils opens the About box's links; outside a full desktop its xdg-mime tells a file's type
# (the homepage link's README) with file. Qt's own texts (the colour dialog, the message box's
# buttons) come in Chinese from qt6-translations-l10n, as all the program's texts are.
run_pkgs=(qt6-qpa-plugins fonts-wqy-microhei fonts-liberation2 xdg-utils file
          qt6-translations-l10n)
# The Wayland tests run the program through XWayland in a headless sway and a headless KWin, with
# wl-copy/wl-paste as the native clients, wev to hold the focus, and the desktop portal's
# frontend in front of a picker of their own. xfce4-clipman is the clipboard manager that takes
# the clipboard over at the program's end; GNOME Shell runs headless with and without its
# AppIndicator extension.
# The fuzz target (tools/fuzz.sh) is built with clang; its sanitizer and libFuzzer run-times
# are only a recommendation of clang's, so they are named here.
# The accessibility tests read the program as a screen reader does: over the AT-SPI bus, with
# python's GObject bindings of its client library; and hear it through Orca, the screen reader
# itself, whose debug file says what it would speak.
# tools/tidy.sh runs clang-tidy over the compile database; CI runs shellcheck over the scripts.
# The tray menu is tried on the real panels that draw it from the bus: xfce4-panel (its
# settings come through xfconf) and lxqt-panel.
# bench/ClipboardBench watches the program's window for damage to tell when a change is painted.
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev libxcb-damage0-dev clang-format clang-tidy
           shellcheck
           xvfb xauth xclip xdotool x11-xserver-utils x11-apps x11-utils imagemagick
           openbox trayer dbus desktop-file-utils libglib2.0-bin appstream
           clang libfuzzer-14-dev libclang-rt-14-dev
           sway kwin-wayland xwayland wl-clipboard wev xdg-desktop-portal
           at-spi2-core python3-gi gir1.2-atspi-2.0 orca qt6-translations-l10n xfce4-clipman
           gnome-shell gnome-shell-extension-appindicator
           xfce4-panel xfconf lxqt-panel)
# The Debian package: dpkg-shlibdeps finds the libraries (through file), dpkg-buildflags gives
# Debian's hardening flags, lintian checks the result.
package_pkgs=(dpkg-dev file lintian)

wanted=()
for set in "$@"; do
    case "$set" in
        build) wanted+=("${build_pkgs[@]}") ;;
        run) wanted+=("${run_pkgs[@]}") ;;
        test) wanted+=("${build_pkgs[@]}" "${run_pkgs[@]}" "${test_pkgs[@]}" "${package_pkgs[@]}") ;;
        package) wanted+=("${package_pkgs[@]}") ;;
        *) echo "deps.sh: unknown set '$set' (build, run, test or package)" >&2; exit 2 ;;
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
