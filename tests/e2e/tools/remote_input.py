#!/usr/bin/python3
"""Input for a headless GNOME Shell through Mutter's RemoteDesktop interface, which gives its
seat a virtual pointer and keyboard (a headless shell has no other).

  remote_input.py COMMAND...   runs the commands in order, in one session, and exits 0, or
                               exits 1 with a message
  remote_input.py --serve      keeps one session for as long as stdin is open: runs each line
                               of commands as they come and answers each with a line, "ok",
                               "ok new session" when it had to start another one first, or
                               "error" and a message
    key KEYSYM                 presses and releases the key (an X keysym name: Escape, Down)
    move X Y                   puts the pointer at X, Y of the screen (from the top left
                               corner, which a long move up and left reaches first)
    click BUTTON               presses and releases button 1, 2 or 3 where the pointer is

The session lives as long as this process: Mutter ends it when its caller leaves the bus, and
what the commands did (the pointer's place, a menu opened) stays. While a session lives, the
shell shows its screen sharing indicator in the top bar, and a press on that indicator ends the
session: a click there is done, the next command finds the session gone. A session's devices
are new, and the shell may not yet have taken a device's first event; a caller checks each
step's effect rather than this tool's answer.
"""
import sys

import gi

gi.require_version("Gio", "2.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gio, GLib  # noqa: E402

IFACE = "org.gnome.Mutter.RemoteDesktop.Session"
BUTTONS = {"1": 0x110, "2": 0x112, "3": 0x111}  # BTN_LEFT, BTN_MIDDLE, BTN_RIGHT


def call(bus, path, interface, method, args=None, reply=None):
    return bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 5000, None)


def start_session(bus):
    session = call(bus, "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                   "CreateSession", None, "(o)").unpack()[0]
    call(bus, session, IFACE, "Start")
    return session


def run(bus, session, words):
    """Runs one command; gives how many words it took."""
    if words[0] == "key":
        keysym = Gdk.keyval_from_name(words[1])
        for state in (True, False):
            call(bus, session, IFACE, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, state)))
        return 2
    if words[0] == "move":
        call(bus, session, IFACE, "NotifyPointerMotionRelative",
             GLib.Variant("(dd)", (-100000.0, -100000.0)))
        call(bus, session, IFACE, "NotifyPointerMotionRelative",
             GLib.Variant("(dd)", (float(words[1]), float(words[2]))))
        return 3
    if words[0] == "click":
        for state in (True, False):
            call(bus, session, IFACE, "NotifyPointerButton",
                 GLib.Variant("(ib)", (BUTTONS[words[1]], state)))
        return 2
    raise ValueError("unknown command " + words[0])


def serve(bus):
    session = None
    for line in sys.stdin:
        words = line.split()
        fresh = False
        try:
            if session is not None:
                try:
                    # Mutter drops the session's object when it ends the session.
                    call(bus, session, "org.freedesktop.DBus.Properties", "Get",
                         GLib.Variant("(ss)", (IFACE, "SessionId")))
                except GLib.Error:
                    session = None
            if session is None:
                session = start_session(bus)
                fresh = True
            while words:
                words = words[run(bus, session, words):]
            print("ok new session" if fresh else "ok", flush=True)
        except (GLib.Error, ValueError, IndexError, KeyError) as e:
            session = None
            print("error", " ".join(words[:3]), str(e).replace("\n", " "), flush=True)
    if session is not None:
        try:
            call(bus, session, IFACE, "Stop")
        except GLib.Error:
            pass
    return 0


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    if sys.argv[1:] == ["--serve"]:
        return serve(bus)
    words = sys.argv[1:]
    try:
        session = start_session(bus)
        while words:
            words = words[run(bus, session, words):]
        call(bus, session, IFACE, "Stop")
    except (GLib.Error, ValueError, IndexError, KeyError) as e:
        print("remote_input:", " ".join(words[:3]), e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
