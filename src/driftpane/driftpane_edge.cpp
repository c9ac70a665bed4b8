// Edge scrolling while a drag is outside the control. (Being written.)
#include "driftpane/driftpane.h"

bool Driftpane::CheckEdgeScroll() { return false; }
void Driftpane::DragScrollTimerRun(host::Timer* sender) {
    if (sender) sender->setMode(host::Timer::Mode::Off);
}
void Driftpane::doEdgeScroll() {}
