#!/usr/bin/python3
"""Starts an action of a desktop entry as docks and launchers do, through GLib's GDesktopAppInfo
(g_desktop_app_info_launch_action), which runs the action's Exec line as the entry spec says.

  launch_action.py ENTRY ACTION

Exits 1 when the entry does not load or has no such action. GLib's runtime library is all it
needs, through ctypes, so no Python bindings of GLib have to be installed.
"""
import ctypes
import sys


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    entry, action = (a.encode() for a in sys.argv[1:])
    gio = ctypes.CDLL("libgio-2.0.so.0")
    gio.g_desktop_app_info_new_from_filename.restype = ctypes.c_void_p
    gio.g_desktop_app_info_new_from_filename.argtypes = [ctypes.c_char_p]
    gio.g_desktop_app_info_list_actions.restype = ctypes.POINTER(ctypes.c_char_p)
    gio.g_desktop_app_info_list_actions.argtypes = [ctypes.c_void_p]
    gio.g_desktop_app_info_launch_action.restype = None
    gio.g_desktop_app_info_launch_action.argtypes = [ctypes.c_void_p, ctypes.c_char_p,
                                                     ctypes.c_void_p]
    info = gio.g_desktop_app_info_new_from_filename(entry)
    if not info:
        print(f"launch_action.py: {sys.argv[1]} is no desktop entry GLib loads", file=sys.stderr)
        return 1
    listed = gio.g_desktop_app_info_list_actions(info)
    actions = []
    while listed and listed[len(actions)] is not None:
        actions.append(listed[len(actions)])
    if action not in actions:
        print(f"launch_action.py: {sys.argv[1]} has no action {sys.argv[2]}", file=sys.stderr)
        return 1
    gio.g_desktop_app_info_launch_action(info, action, None)
    return 0


if __name__ == "__main__":
    sys.exit(main())
