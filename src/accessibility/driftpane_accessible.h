#pragma once
// The control as assistive tools see it: a pane with a name and the zoom in
// its description; its two scroll bars as its first children, whose values
// (position, range, step) the tools can read and set; and after them the
// things the host draws (driftpane::AccessibleItem), asked of the host one
// at a time. The control tells of its changes through
// host::AccessibleNotifier, which this module's pane interface implements.
//
// The module installs itself when the library is loaded; the control does
// not know it.

class QAccessibleEvent;

namespace accessibility {

// Receives every event that the module hands Qt.
using EventListener = void (*)(QAccessibleEvent* event);
// Sets the listener (nullptr: none, the default). While one is set, the
// controls raise their events even when Qt has no accessibility bridge
// active, as on the offscreen platform, where Qt passes no event on (not
// even to QAccessible::installUpdateHandler): tests listen here.
void SetEventListener(EventListener listener);

// Makes Qt's accessibility ask this module for the interface of every
// Driftpane control. Done when the library is loaded; safe to call again.
void InstallDriftpaneAccessible();

}  // namespace accessibility
