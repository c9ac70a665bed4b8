// Inertial motion. (Being written.)
#include "driftpane/driftpane.h"

void Driftpane::DoMoveBounds(host::Timer* sender) {
    if (sender) sender->setMode(host::Timer::Mode::Off);
}
Driftpane::Int32 Driftpane::timerrrunX() { return 0; }
Driftpane::Int32 Driftpane::timerrrunY() { return 0; }
