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
#include "host/errors.h"
#include "host/int32.h"
#include "scroller/scroller.h"

namespace {

// Edges are handled only when the content outgrows the control by more than
// this many pixels.
constexpr double kContentMargin = 1;

}  // namespace

void Driftpane::DoMoveBounds(host::Timer* sender) {
    // The host may close or destroy the control from the events of a step.
    const std::shared_ptr<bool> alive = Alive;
    if (Closed) return;

    // A firing of the timer steps the axes by the time that passed since the
    // last step; a direct call (the wheel's) steps them once and starts the
    // count from now. The first firing of a run counts as one period.
    const double now = sender ? sender->Now() : MoverTimerX ? MoverTimerX->Now() : host::MonotonicMs();
    const bool once = sender == nullptr;
    double elapsed = KineticMotion::kStepMs;
    if (!once && MotionClockSet) elapsed = std::max(0.0, now - LastMotionMs);
    LastMotionMs = now;
    MotionClockSet = true;

    const bool hidden = !Visible();
    bool moving = false;
    if (XVelocity != 0 || MoverStateX == 2) {
        runAxis(false, once, elapsed, &moving, hidden);
        if (Gone(alive, this)) return;
    }
    if (YVelocity != 0 || MoverStateY == 2) {
        runAxis(true, once, elapsed, &moving, hidden);
        if (Gone(alive, this)) return;
    }

    if (!moving && sender) {
        sender->setMode(host::Timer::Mode::Off);
        MotionClockSet = false;
    } else if (!hidden) {
        // The scrollers appear while the content moves, except one that the
        // pointer is on.
        if (!MouseInScrollerV) host::Deref(ScrollV, "vertical scroller").Show(true);
        if (!MouseInScrollerH) host::Deref(ScrollH, "horizontal scroller").Show(true);
    }

    if (mbounds) {
        SyncScrollers();
        SetZoomPoint(mbounds);
        if (Gone(alive, this)) return;
    }

    ContentMoved();
}

Driftpane::Int32 Driftpane::runAxis(bool vertical, bool once, double elapsedMs, bool* moving, bool finish) {
    const std::shared_ptr<bool> alive = Alive;
    const Vantry::DoubleRect& bounds = host::Deref(mbounds, "scroll bounds");
    KineticMotion& m = vertical ? MotionY : MotionX;
    double& offset = vertical ? YOffset : XOffset;
    double& velocity = vertical ? YVelocity : XVelocity;
    Int32& state = vertical ? MoverStateY : MoverStateX;
    bool& notified = vertical ? NotifiedScrollPastY : NotifiedScrollPastX;

    // The edges are those of the range the user sees, i.e. of the zoomed
    // content: at a zoom above 1 a content no larger than the control still
    // scrolls and must still be held within its range.
    KineticMotion::Range range;
    range.maxOffset = vertical ? MaxYOffset : MaxXOffset;
    range.hasEdges = (vertical ? Height() : Width()) + kContentMargin < (vertical ? bounds.height() : bounds.width());
    range.scrollPast = MotionScrollPast();
    range.strictFarSnap = vertical;

    // The control's fields are the axis's state: other parts of the control
    // (the wheel, the layout check) read and write them between steps.
    m.offset = offset;
    m.velocity = velocity;
    m.phase = KineticMotion::Phase(std::clamp<Int32>(state, 0, 2));
    m.notified = notified;
    const KineticMotion::Result r = finish ? m.Finish(MotionFriction(), range)
                                    : once ? m.StepOnce(MotionFriction(), range)
                                           : m.Advance(elapsedMs, MotionFriction(), range);
    offset = r.offset;
    velocity = r.velocity;
    state = Int32(r.phase);
    notified = m.notified;
    if (moving && r.moving) *moving = true;

    if (r.excursionBegan) {
        report(vertical ? Report::ScrollPastY : Report::ScrollPastX, r.atStart);
        if (Gone(alive, this)) return 0;
    }

    if (mbounds) {
        DoubleRectPtr b = mbounds->Clone();
        if (vertical)
            b->setTop(offset * -1);
        else
            b->setLeft(offset * -1);
        if (b->Operator_Compare(mbounds) != 0) setScrollBounds(b);
        if (Gone(alive, this)) return 0;
    }
    return state;
}

Driftpane::Int32 Driftpane::timerrrunX() { return runAxis(false, true, KineticMotion::kStepMs); }

Driftpane::Int32 Driftpane::timerrrunY() { return runAxis(true, true, KineticMotion::kStepMs); }
