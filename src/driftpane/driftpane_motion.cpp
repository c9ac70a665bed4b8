// Inertial motion: after a wheel or trackpad gesture the content keeps
// gliding, loses Friction percent of its speed every 10 ms, may run up to
// 100 pixels beyond an edge (reported once per excursion through ScrollPastX
// / ScrollPastY) and springs back. The law of one axis lives in
// KineticMotion; here the control feeds it the time that passed between the
// firings of MoverTimerX, which drives both axes and stops itself once both
// are at rest. A control that cannot be seen (hidden, minimised) runs its
// glide to the end at once: one move to where it stops, and nothing painted
// on the way.
#include <algorithm>
#include <cmath>

#include "driftpane/driftpane.h"
#include "driftpane/scrollmodel.h"
#include "host/errors.h"
#include "input/pointerstate.h"
#include "render/screenrecord.h"
#include "scroller/scroller.h"

namespace driftpane {

void Driftpane::DoMoveBounds(host::Timer* sender) {
    // The host may close or destroy the control from the events of a step.
    const std::shared_ptr<bool> alive = Life.Alive;
    if (Life.Closed) return;

    // A firing of the timer steps the axes by the time that passed since the
    // last step; a direct call (the wheel's) steps them once and starts the
    // count from now. The first firing of a run counts as one period.
    const bool once = sender == nullptr;
    const double now = sender ? sender->Now() : Scroll->MoverTimerX ? Scroll->MoverTimerX->Now() : host::MonotonicMs();
    const double elapsed = Scroll->Elapsed(now, once);

    const bool hidden = !Visible();
    const MotionStep how = hidden ? MotionStep::Finish : once ? MotionStep::Once : MotionStep::Elapsed;
    bool moving = false;
    if (Scroll->MotionX.Active() && !runAxis(false, how, elapsed, moving)) return;
    if (Scroll->MotionY.Active() && !runAxis(true, how, elapsed, moving)) return;

    if (!moving && sender) {
        sender->setMode(host::Timer::Mode::Off);
        Scroll->MotionClockSet = false;
    } else if (!hidden) {
        // The scrollers appear while the content moves, except one that the
        // pointer is on.
        if (!Pointer->MouseInScrollerV) host::Deref(ScrollV, "vertical scroller").Show(true);
        if (!Pointer->MouseInScrollerH) host::Deref(ScrollH, "horizontal scroller").Show(true);
    }

    if (Scroll->HasBounds()) {
        SyncScrollers();
        SetZoomPoint(scrollBounds());
        if (Gone(alive, this)) return;
    }

    ContentMoved(true);
}

bool Driftpane::runAxis(bool vertical, MotionStep how, double elapsedMs, bool& moving) {
    const std::shared_ptr<bool> alive = Life.Alive;
    Scroll->Rect();  // needs a content size
    // A glide that runs out comes to rest where the screen shows moving
    // content, so that its end needs no repaint.
    Scroll->RestGrid = MotionPlacedApart(BufferRatio()) ? MotionGrid(BufferRatio()) : 0;
    const KineticMotion::Result r = Scroll->Run(vertical, how, elapsedMs, MotionFriction(), MotionScrollPast());
    if (r.moving) moving = true;
    if (r.excursionBegan) {
        report(vertical ? Report::ScrollPastY : Report::ScrollPastX, r.atStart);
        if (Gone(alive, this)) return false;
    }
    ApplyPosition();
    return !Gone(alive, this);
}

void Driftpane::ApplyPosition() {
    if (!Scroll->Moved || !Scroll->HasBounds()) return;
    setScrollBounds(Scroll->Bounds());
}

}  // namespace driftpane
