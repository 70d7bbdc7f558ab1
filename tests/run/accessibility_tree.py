#!/usr/bin/python3
# Reads the configurator's accessibility tree through AT-SPI, as a screen
# reader does, from outside the program.
#
#   accessibility_tree.py check WINDOW_NAME   every control of the window is named;
#                                             prints the tree, fails listing the unnamed
#   accessibility_tree.py focused             prints "role|name" of the focused object
#   accessibility_tree.py wait-window NAME    waits until the application has a window NAME
import sys
import time

import pyatspi

# The application as it names itself (its application name).
APP = "QV71T RurarIZE Keyboard"
# Roles of the things a user operates: each must have a name.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_TOGGLE_BUTTON,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_TEXT,
    pyatspi.ROLE_ENTRY,
}


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == APP:
            return app
    return None


def windows():
    app = application()
    if app is None:
        return []
    return [app.getChildAtIndex(i) for i in range(app.childCount)]


def walk(node, depth=0):
    yield node, depth
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child, depth + 1)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def check(window_name):
    window = next((w for w in windows() if w.name == window_name), None)
    if window is None:
        print("no window named %r; windows: %r" % (window_name, [w.name for w in windows()]))
        return 1
    unnamed, named = [], 0
    for node, depth in walk(window):
        role = node.getRole()
        value = ""
        if role == pyatspi.ROLE_SLIDER:
            try:
                value = " value=%g" % node.queryValue().currentValue
            except NotImplementedError:
                value = " (no value)"
                unnamed.append("slider without a value: %r" % node.name)
        print("%s%s|%s%s" % ("  " * depth, node.getRoleName(), node.name, value))
        if role in CONTROL_ROLES and showing(node):
            if node.name.strip():
                named += 1
            else:
                unnamed.append("%s at %s" % (node.getRoleName(),
                                             node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)))
    print("named controls: %d" % named)
    for entry in unnamed:
        print("UNNAMED: " + entry)
    return 1 if unnamed else 0


def focused():
    for window in windows():
        for node, _ in walk(window):
            if node.getState().contains(pyatspi.STATE_FOCUSED) and node.getRole() != pyatspi.ROLE_FRAME \
                    and node.getRole() != pyatspi.ROLE_DIALOG:
                print("%s|%s" % (node.getRoleName(), node.name))
                return 0
    print("none|")
    return 1


def wait_window(name):
    for _ in range(200):
        if any(w.name == name for w in windows()):
            return 0
        time.sleep(0.1)
    return 1


def main(argv):
    if len(argv) >= 3 and argv[1] == "check":
        return check(argv[2])
    if len(argv) >= 2 and argv[1] == "focused":
        return focused()
    if len(argv) >= 3 and argv[1] == "wait-window":
        return wait_window(argv[2])
    print(__doc__ or "usage: check NAME | focused | wait-window NAME")
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
