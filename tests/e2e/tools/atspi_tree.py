#!/usr/bin/python3
"""Reads a program's accessible tree over AT-SPI, as a screen reader does, or runs an action.

  atspi_tree.py dump PID                 the tree of every window of the process, as JSON
  atspi_tree.py focus PID                the object that has the keyboard focus, as JSON (null
                                         when none has it)
  atspi_tree.py do PID PATH ACTION       runs the action named ACTION on the object at PATH
  atspi_tree.py listen PID               every event the process sends from now on, one JSON
                                         line each (type, role, name, data), after a first
                                         line "ready"; runs until it is ended

A PATH is the object's child indices from the application down, joined by dots ("0.3"). Each
object of the dump has its path, role, name, description, states, actions, its extents relative
to its window (a window's own also on the screen), its text where it has one and the paths of
the objects that label it.

Exit status: 0 done; 1 the process has no accessible application (yet), or PATH or ACTION
are not there; 2 usage.
"""

import json
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# The bindings mark get_action_name as deprecated, yet its successor is hidden behind the
# accessible's own get_name.
warnings.simplefilter("ignore", DeprecationWarning)


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except gi.repository.GLib.Error:
            continue
    return None


def path_of(app, target):
    """The child indices from app down to target, found by walking up from target."""
    steps = []
    node = target
    while node is not None and node != app:
        steps.append(node.get_index_in_parent())
        node = node.get_parent()
    return ".".join(str(s) for s in reversed(steps)) if node is not None else None


def describe(app, node, path, origin):
    states = node.get_state_set()
    entry = {
        "path": path,
        "role": node.get_role_name(),
        "name": node.get_name() or "",
        "description": node.get_description() or "",
        "states": sorted(Atspi.StateType(s).value_nick for s in states.get_states()),
        "actions": [],
    }
    interfaces = node.get_interfaces()
    if "Action" in interfaces:
        entry["actions"] = [node.get_action_name(i) for i in range(node.get_n_actions())]
    if "Component" in interfaces:
        # Screen coordinates less the window's: Qt 6.4 answers window coordinates wrongly.
        r = node.get_extents(Atspi.CoordType.SCREEN)
        entry["extents"] = [r.x - origin[0], r.y - origin[1], r.width, r.height]
        if "." not in path:
            entry["screen"] = [r.x, r.y, r.width, r.height]
    if "Text" in interfaces:
        entry["text"] = node.get_text(0, node.get_character_count())
    if "Value" in interfaces:
        entry["value"] = [node.get_current_value(), node.get_minimum_value(),
                          node.get_maximum_value()]
    labels = []
    for relation in node.get_relation_set() or []:
        if relation.get_relation_type() != Atspi.RelationType.LABELLED_BY:
            continue
        for i in range(relation.get_n_targets()):
            labels.append(path_of(app, relation.get_target(i)))
    entry["labelledBy"] = labels
    return entry


def walk(app, node, path, origin, out):
    out.append(describe(app, node, path, origin))
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(app, child, f"{path}.{i}", origin, out)


def focused(app, node, path, origin):
    """The focused object at or under node, described; None when there is none."""
    states = node.get_state_set()
    if states.contains(Atspi.StateType.FOCUSED):
        return describe(app, node, path, origin)
    if not states.contains(Atspi.StateType.SHOWING):
        return None
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        found = focused(app, child, f"{path}.{i}", origin) if child is not None else None
        if found is not None:
            return found
    return None


def windows(app):
    """Each window of the application with its path and its place on the screen."""
    for i in range(app.get_child_count()):
        child = app.get_child_at_index(i)
        if child is None:
            continue
        origin = (0, 0)
        if "Component" in child.get_interfaces():
            r = child.get_extents(Atspi.CoordType.SCREEN)
            origin = (r.x, r.y)
        yield child, str(i), origin


def find(app, path):
    node = app
    for step in path.split("."):
        if node is None or not step.isdigit() or int(step) >= node.get_child_count():
            return None
        node = node.get_child_at_index(int(step))
    return node


def listen(pid):
    def on_event(event):
        try:
            source = event.source
            if source is None or source.get_process_id() != pid:
                return
            data = event.any_data if isinstance(event.any_data, str) else ""
            line = {"type": event.type, "role": source.get_role_name(),
                    "name": source.get_name() or "", "data": data}
        except gi.repository.GLib.Error:
            return
        print(json.dumps(line, ensure_ascii=False), flush=True)

    listener = Atspi.EventListener.new(on_event)
    for kind in ("object:", "window:", "focus:"):
        listener.register(kind)
    print("ready", flush=True)
    Atspi.event_main()
    return 0


def main(argv):
    arguments = {"dump": 3, "focus": 3, "do": 5, "listen": 3}
    if len(argv) < 2 or arguments.get(argv[1]) != len(argv):
        print(__doc__, file=sys.stderr)
        return 2
    Atspi.init()
    if argv[1] == "listen":
        return listen(int(argv[2]))
    app = application(int(argv[2]))
    if app is None:
        return 1
    if argv[1] == "dump":
        out = []
        for window, path, origin in windows(app):
            walk(app, window, path, origin, out)
        json.dump(out, sys.stdout, ensure_ascii=False)
        print()
        return 0
    if argv[1] == "focus":
        found = None
        for window, path, origin in windows(app):
            found = found or focused(app, window, path, origin)
        json.dump(found, sys.stdout, ensure_ascii=False)
        print()
        return 0
    node = find(app, argv[3])
    if node is None or "Action" not in node.get_interfaces():
        return 1
    for i in range(node.get_n_actions()):
        if node.get_action_name(i) == argv[4]:
            return 0 if node.do_action(i) else 1
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
