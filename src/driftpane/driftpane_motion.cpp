// Inertial motion: after a wheel or trackpad gesture the content keeps
// gliding, loses Friction percent of its speed at every 10 ms tick, may run
// up to 100 pixels beyond an edge (reported once per excursion through
// ScrollPastX / ScrollPastY) and springs back. MoverTimerX drives both axes
// and stops itself once both are at rest.
#include <algorithm>

#include "driftpane/driftpane.h"
#include "host/errors.h"
#include "host/int32.h"
#include "scroller/scroller.h"

namespace {

using Int32 = std::int32_t;

// Velocity factor per tick is 1 - Friction / kFrictionDivisor.
constexpr double kFrictionDivisor = 100;
// Beyond the start edge the offset shrinks to this fraction per tick.
constexpr double kNearSpring = 0.8;
// Beyond the far edge this fraction of the way back is covered per tick.
constexpr double kFarSpring = 0.2;
// Velocity factor per tick while beyond an edge.
constexpr double kEdgeDamping = 0.5;
// The content never runs further than this beyond an edge (view pixels).
constexpr double kOvershoot = 100;
// A velocity of smaller magnitude counts as zero.
constexpr double kRestVelocity = 0.001;
// Edges are handled only when the content outgrows the control by more
// than this many pixels.
constexpr double kContentMargin = 1;

// One axis of the motion, as references into the control's state.
struct Axis {
    double& offset;
    double& velocity;
    Int32& state;
    bool& notified;
    Int32 maxOffset;
    double viewExtent;     // the control's width or height
    double contentExtent;  // the zoomed content's width or height
    bool strictFarSnap;    // the vertical axis snaps at the far edge only strictly inside (M, M + 1)
};

// Advances one axis by one tick. raisePast(atStart) reports an excursion.
template <class RaisePast>
void step(Axis a, double friction, bool scrollPast, RaisePast&& raisePast) {
    double& o = a.offset;
    double& v = a.velocity;
    const double M = a.maxOffset;
    a.state = 1;

    // The velocity moves the content only within the scroll range.
    if (0 <= o && o <= M) {
        o = o + v;
        v = v * (1 - friction / kFrictionDivisor);
    }

    // The edges are those of the range the user sees, i.e. of the zoomed
    // content: at a zoom above 1 a content no larger than the control still
    // scrolls and must still be held within its range.
    if (a.viewExtent + kContentMargin < a.contentExtent) {
        if (o < 0) {
            if (!scrollPast) {
                v = 0;
                o = 0;
                a.state = 0;
            } else if (-1 <= o && a.notified) {
                o = 0;  // arrived back at the edge
                a.state = 0;
            } else {
                if (!a.notified) {
                    a.notified = true;
                    raisePast(true);
                }
                v = v * kEdgeDamping;
                o = std::max(-kOvershoot, o * kNearSpring);
                a.state = 2;
            }
        } else if (o > M) {
            const bool inSnapWindow = a.strictFarSnap ? (M < o && o < M + 1) : (M <= o && o <= M + 2);
            if (!scrollPast) {
                v = 0;
                o = M;
                a.state = 0;
            } else if (inSnapWindow && a.notified) {
                o = M;
                a.state = 0;
            } else {
                if (!a.notified) {
                    a.notified = true;
                    raisePast(false);
                }
                v = v * kEdgeDamping;
                o = std::min(M + kOvershoot, o + (M - o) * kFarSpring);
                a.state = 2;
            }
        } else {
            a.notified = false;  // the next excursion is reported again
        }
    } else if (o < 0 || o > M) {
        // At most a pixel to scroll: no excursions, the axis stops at the
        // end of its tiny range instead of drifting on for ever.
        o = std::clamp(o, 0.0, M);
        v = 0;
    }
}

bool atRest(double v, double o, Int32 maxOffset) {
    return -kRestVelocity < v && v < kRestVelocity && ((0 <= o && o <= maxOffset) || maxOffset == 0);
}

}  // namespace

void Driftpane::DoMoveBounds(host::Timer* sender) {
    bool moving = false;
    if (XVelocity != 0 || MoverStateX == 2) {
        if (timerrrunX() != 0) moving = true;
    }
    if (YVelocity != 0 || MoverStateY == 2) {
        if (timerrrunY() != 0) moving = true;
    }

    if (!moving && sender) {
        sender->setMode(host::Timer::Mode::Off);
    } else {
        // The scrollers appear while the content moves, except one that the
        // pointer is on.
        if (!MouseInScrollerV) host::Deref(ScrollV, "vertical scroller").Show(true);
        if (!MouseInScrollerH) host::Deref(ScrollH, "horizontal scroller").Show(true);
    }

    if (mbounds) {
        DoubleRectPtr b = mbounds;
        Scroller& h = host::Deref(ScrollH, "horizontal scroller");
        Scroller& v = host::Deref(ScrollV, "vertical scroller");
        // The stored values follow the content directly: the Value setters
        // would move the content once more.
        h.mValue = host::Int32((b->left() / h.Scale) * -1);
        v.mValue = host::Int32((b->top() / v.Scale) * -1);
        h.setLeft(host::Int32((b->left() / h.Scale) * -1));
        v.setTop(host::Int32((b->top() / v.Scale) * -1));
        SetZoomPoint(b);
    }

    Invalidate(true);
}

Driftpane::Int32 Driftpane::timerrrunX() {
    const double contentWidth = host::Deref(mbounds, "scroll bounds").width();
    step(Axis{XOffset, XVelocity, MoverStateX, NotifiedScrollPastX, MaxXOffset, double(Width()), contentWidth, false},
         MotionFriction(), MotionScrollPast(), [this](bool atStart) { raise(events.ScrollPastX, atStart); });

    if (mbounds) {
        DoubleRectPtr r = mbounds->Clone();
        r->setLeft(XOffset * -1);
        if (r->Operator_Compare(mbounds) != 0) setScrollBounds(r);
    }

    if (atRest(XVelocity, XOffset, MaxXOffset)) {
        XVelocity = 0;
        MoverStateX = 0;
    }
    return MoverStateX;
}

Driftpane::Int32 Driftpane::timerrrunY() {
    const double contentHeight = host::Deref(mbounds, "scroll bounds").height();
    step(Axis{YOffset, YVelocity, MoverStateY, NotifiedScrollPastY, MaxYOffset, double(Height()), contentHeight, true},
         MotionFriction(), MotionScrollPast(), [this](bool atStart) { raise(events.ScrollPastY, atStart); });

    if (mbounds) {
        DoubleRectPtr r = mbounds->Clone();
        r->setTop(YOffset * -1);
        if (r->Operator_Compare(mbounds) != 0) setScrollBounds(r);
    }

    if (atRest(YVelocity, YOffset, MaxYOffset)) {
        YVelocity = 0;
        MoverStateY = 0;
    }
    return MoverStateY;
}
