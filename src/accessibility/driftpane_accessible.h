#pragma once
// The control as assistive tools see it: a scroll area with a name, the
// zoom in its description, and its two scroll bars as children whose
// values (position, range, step) the tools can read and set.

namespace accessibility {

// Makes Qt's accessibility ask this module for the interface of every
// Driftpane control. Safe to call more than once.
void InstallDriftpaneAccessible();

}  // namespace accessibility
