#!/usr/bin/python3
"""Looks at the running demonstration through AT-SPI, as a screen reader does.

    atspi_check.py DEMO-EXECUTABLE

Run by scripts/atspi-check.sh inside a display and a session bus of their
own. Starts the demo, waits until it shows up on the accessibility bus and
prints its window's tree: every element's role and name, the value range of
value elements (the scroll bars, the sliders) and, inside the canvas, the
screen rectangle of each element. Then it glides the content a page down
(Page Down on the canvas) and counts the value events of each scroll bar:
the horizontal one must stay quiet. Last it sets the vertical scroll bar's
value and checks that the bar reports it and that an object on the canvas
moved by as much. Exits 0 when every check holds, 1 otherwise.
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

WAIT_S = 20  # how long the demo may take to appear and settle, seconds


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def value_of(node):
    try:
        v = node.queryValue()
    except NotImplementedError:
        return None
    return v


def extents(node):
    try:
        e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return (e.x, e.y, e.width, e.height)
    except NotImplementedError:
        return None


def actions(node):
    try:
        a = node.queryAction()
    except NotImplementedError:
        return []
    return [a.getName(i) for i in range(a.nActions)]


def describe(node):
    role = node.getRoleName()
    text = f"{role} {node.name!r}"
    if node.description:
        text += f" ({node.description})"
    v = value_of(node)
    if v is not None:
        text += f" value={v.currentValue:g} [{v.minimumValue:g}..{v.maximumValue:g}]"
    states = node.getState()
    for s, word in ((pyatspi.STATE_HORIZONTAL, "horizontal"), (pyatspi.STATE_VERTICAL, "vertical"),
                    (pyatspi.STATE_FOCUSED, "focused")):
        if states.contains(s):
            text += f" <{word}>"
    return text


def is_bar(node):
    return node is not None and node.getRole() == pyatspi.ROLE_SCROLL_BAR


def is_pane(node):
    """The canvas: the element whose first children are its two scroll bars."""
    return node.childCount >= 2 and is_bar(node.getChildAtIndex(0)) and is_bar(node.getChildAtIndex(1))


def walk(node, depth, out, inside_pane=False, limit=400):
    if node is None or len(out) >= limit:
        return
    line = "  " * depth + describe(node)
    if inside_pane:
        ext = extents(node)
        if ext:
            line += " at x=%d y=%d w=%d h=%d" % ext
        acts = actions(node)
        if acts:
            line += " actions=" + ",".join(acts)
    out.append(line)
    pane = is_pane(node)
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), depth + 1, out, inside_pane or pane, limit)


def find(node, pred):
    if node is None:
        return None
    if pred(node):
        return node
    for i in range(node.childCount):
        hit = find(node.getChildAtIndex(i), pred)
        if hit is not None:
            return hit
    return None


def main():
    demo = sys.argv[1]
    proc = subprocess.Popen([demo], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    failures = []
    try:
        app = None
        deadline = time.monotonic() + WAIT_S
        while time.monotonic() < deadline:
            app = find_app("driftpane-demo")
            if app is not None and app.childCount > 0:
                break
            time.sleep(0.2)
        if app is None or app.childCount == 0:
            print("FAIL: the demo did not appear on the accessibility bus")
            return 1
        pump(1.0)  # let the window open and build its content

        window = app.getChildAtIndex(0)
        print(f"window title: {window.name!r}")
        lines = []
        walk(window, 0, lines)
        print("\n".join(lines))

        pane = find(window, is_pane)
        if pane is None:
            print("FAIL: no canvas with scroll bars in the tree")
            return 1
        bars = [pane.getChildAtIndex(0), pane.getChildAtIndex(1)]
        vertical = [b for b in bars if "vertical" in (b.name + " " + b.description).lower()]
        horizontal = [b for b in bars if "horizontal" in (b.name + " " + b.description).lower()]
        if len(vertical) != 1 or len(horizontal) != 1:
            failures.append("the scroll bars do not say which is horizontal and which vertical")
        objects = [pane.getChildAtIndex(i) for i in range(2, pane.childCount)]
        if not objects:
            failures.append("no objects of the canvas in the tree")
        if len(vertical) != 1:
            return finish(failures)

        # Value events per bar while the content glides down a page (a key
        # press on the canvas, which has the focus).
        heard = {b.name: 0 for b in bars}

        def on_value(event):
            name = event.source.name if event.source is not None else ""
            heard[name] = heard.get(name, 0) + 1

        pyatspi.Registry.registerEventListener(on_value, "object:property-change:accessible-value")
        start = vertical[0].queryValue().currentValue
        subprocess.run(["xdotool", "key", "Next"], check=False)
        settle(vertical[0], start)
        pyatspi.Registry.deregisterEventListener(on_value, "object:property-change:accessible-value")
        print("\nvalue events while gliding a page down: " +
              ", ".join(f"{name!r}: {count}" for name, count in heard.items()))
        for b in horizontal:
            if heard.get(b.name, 0) != 0:
                failures.append(f"{b.name!r} told {heard[b.name]} value changes while only the other one moved")

        bar = vertical[0]
        v = bar.queryValue()
        before = v.currentValue
        target = max(0, min(v.maximumValue, before + 300 if before + 300 <= v.maximumValue else before - 300))
        watched = next((o for o in objects if not o.getState().contains(pyatspi.STATE_INVALID)), None)
        y0 = extents(watched)[1] if watched else None
        print(f"setting {bar.name!r} from {before:g} to {target:g}")
        v.currentValue = target
        pump(1.0)
        after = bar.queryValue().currentValue
        print(f"{bar.name!r} now reads {after:g}")
        if abs(after - target) > 1:
            failures.append(f"the bar reads {after:g} after being set to {target:g}")
        if watched is not None:
            y1 = extents(watched)[1]
            print(f"{watched.name!r} moved from y={y0} to y={y1}")
            if abs((y0 - y1) - (target - before)) > 1:
                failures.append(f"{watched.name!r} moved by {y0 - y1}, not by {target - before:g}")
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    return finish(failures)


def pump(seconds):
    """Lets the events that arrive meanwhile reach their listeners."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not context.iteration(False):
            time.sleep(0.01)


def settle(bar, start, quiet=0.5, longest=10.0):
    """Waits until the bar's value has left `start` and then stayed the same
    for `quiet` seconds."""
    deadline = time.monotonic() + longest
    last = start
    since = None
    while time.monotonic() < deadline:
        pump(0.05)
        now = bar.queryValue().currentValue
        if now != last:
            last, since = now, time.monotonic()
        elif since is not None and time.monotonic() - since >= quiet:
            return


def finish(failures):
    for f in failures:
        print("FAIL: " + f)
    print("atspi-check: " + ("passed" if not failures else "failed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
