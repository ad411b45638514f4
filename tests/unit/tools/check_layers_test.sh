#!/usr/bin/env bash
# The layer check passes on the source tree, and catches a window that includes an X11 header or
# a backend's header, and a room that includes one it does not link, planted into a copy of the
# tree.
#   check_layers_test.sh SOURCE_DIR
set -euo pipefail
src=$1
check="$src/tools/check-layers.sh"

bash "$check" "$src"

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
for room in app colour platform dialogkit mainwnd picker controls shell about res; do
    cp -r "$src/$room" "$copy/"
done
cp "$src/CMakeLists.txt" "$copy/"
printf '#include <xcb/xcb.h>\n' >>"$copy/mainwnd/MainDlg.cpp"
printf '#include "platform/x11/X11Screen.h"\n' >>"$copy/picker/PickerDlg.h"
printf '#include <unistd.h>\n' >>"$copy/platform/Screen.h"
printf '#include <QString>\n' >>"$copy/colour/ColorText.h"
printf '#include "mainwnd/MainDlg.h"\n' >>"$copy/controls/HexEdit.cpp"
printf '#include "picker/PickerDlg.h"\n' >>"$copy/dialogkit/Menu.cpp"

status=0
out=$(bash "$check" "$copy" 2>&1) || status=$?
echo "$out"
[[ $status -eq 1 ]] || { echo "FAIL: the check exited $status on a planted tree"; exit 1; }
for planted in "mainwnd/MainDlg.cpp:.*<xcb/xcb.h>" "picker/PickerDlg.h:.*platform/x11/X11Screen.h" \
               "platform/Screen.h:.*<unistd.h>" "colour/ColorText.h:.*<QString>" \
               "controls/HexEdit.cpp:.*mainwnd/MainDlg.h.*does not link tp_mainwnd" \
               "dialogkit/Menu.cpp:.*picker/PickerDlg.h.*does not link tp_picker"; do
    grep -qE "^$planted" <<<"$out" || { echo "FAIL: not reported: $planted"; exit 1; }
done
[[ $(grep -cE '^[a-z]+/[^ ]*:[0-9]+: ' <<<"$out") -eq 6 ]] || { echo "FAIL: more than the planted includes"; exit 1; }
echo "1 passed, 0 failed"
