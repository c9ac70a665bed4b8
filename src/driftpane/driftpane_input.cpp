// Routing of pointer, wheel and drop input: each callback goes to one of
// the overlay scrollers, the host's overlay layer (view coordinates) or the
// host's scrolling layer (content coordinates). The wheel is the one input
// that scrolls by itself: a step that no layer consumes becomes velocity.
#include <algorithm>

#include "driftpane/driftpane.h"
#include "driftpane/scrollmodel.h"
#include "host/errors.h"
#include "host/services.h"
#include "input/pointerstate.h"
#include "scroller/scroller.h"

namespace driftpane {

namespace {

// Vertical wheel steps weigh this much more than horizontal ones.
constexpr double kVerticalStepVelocity = 5;

}  // namespace

void Driftpane::MouseMove(Int32 x, Int32 y) {
    if (host::services().MouseButtonDown()) return;
    if (x == Pointer->lastmx && y == Pointer->lastmy) return;
    Pointer->lastmx = x;
    Pointer->lastmy = y;

    if (host::Deref(ScrollH, "horizontal scroller").MouseMove(x, y)) {
        Pointer->MouseInScrollerH = true;
        Pointer->MouseInScrollerV = false;
        return;
    }
    if (host::Deref(ScrollV, "vertical scroller").MouseMove(x, y)) {
        Pointer->MouseInScrollerV = true;
        Pointer->MouseInScrollerH = false;
        return;
    }
    Pointer->MouseInScrollerH = false;
    Pointer->MouseInScrollerV = false;
    const std::shared_ptr<bool> alive = AliveToken();
    if (raise(events.MouseMoveOverlayLayer, x, y) || Gone(alive, this)) return;
    raise(events.MouseMoveScrollingLayer, ContentX(x), ContentY(y));
}

bool Driftpane::MouseDown(Int32 x, Int32 y) {
    const Operation op(*this);
    // The last move decides which scroller, if any, takes the press.
    if (Pointer->MouseInScrollerH) return host::Deref(ScrollH, "horizontal scroller").MouseDown(x, y);
    if (Pointer->MouseInScrollerV) return host::Deref(ScrollV, "vertical scroller").MouseDown(x, y);
    const std::shared_ptr<bool> alive = AliveToken();
    const bool overlay = raise(events.MouseDownOverlayLayer, x, y);
    if (Gone(alive, this)) return overlay;
    Pointer->MouseDownOverlay = overlay;
    if (overlay) return true;
    return raise(events.MouseDownScrollingLayer, ContentX(x), ContentY(y));
}

void Driftpane::MouseDrag(Int32 x, Int32 y) {
    const Operation op(*this);
    if (x == Pointer->LastX && y == Pointer->LastY) return;
    if (0 < x && x < Width()) Pointer->LastX = x;
    if (0 < y && y < Height()) Pointer->LastY = y;

    // Outside the control the edge-scroll timer takes the drag over.
    if (CheckEdgeScroll()) return;

    if (Pointer->MouseInScrollerH) {
        host::Deref(ScrollH, "horizontal scroller").MouseDrag(x, y);
    } else if (Pointer->MouseInScrollerV) {
        host::Deref(ScrollV, "vertical scroller").MouseDrag(x, y);
    } else if (Pointer->MouseDownOverlay) {
        raise(events.MouseDragOverlayLayer, x, y);
    } else {
        raise(events.MouseDragScrollingLayer, ContentX(x), ContentY(y));
    }
}

void Driftpane::MouseUp(Int32 x, Int32 y) {
    // The scrollers' move handling is the hit test (and updates their hover).
    if (host::Deref(ScrollH, "horizontal scroller").MouseMove(x, y)) return;
    if (host::Deref(ScrollV, "vertical scroller").MouseMove(x, y)) return;

    const bool overlay = Pointer->MouseDownOverlay;
    Pointer->MouseDownOverlay = false;
    if (overlay) {
        raise(events.MouseUpOverlayLayer, x, y);
    } else {
        raise(events.MouseUpScrollingLayer, ContentX(x), ContentY(y));
    }
}

bool Driftpane::MouseWheel(Int32 x, Int32 y, Int32 deltaX, Int32 deltaY) {
    if (host::services().MouseButtonDown()) return true;
    const Operation op(*this);

    // An offset left behind beyond the start edge by an axis that is at rest
    // no longer means anything.
    for (bool vertical : {false, true}) {
        const KineticMotion& m = vertical ? Scroll->MotionY : Scroll->MotionX;
        if (m.offset < 0 && !m.Active()) Scroll->MoveAxis(vertical, 0);
    }
    ApplyPosition();

    const std::shared_ptr<bool> alive = AliveToken();
    if (raise(events.MouseWheelOverlayLayer, x, y, deltaX, deltaY) || Gone(alive, this)) return true;
    if (raise(events.MouseWheelScrollingLayer, ContentX(x), ContentY(y), deltaX, deltaY) || Gone(alive, this))
        return true;

    host::Timer& timer = host::Deref(Scroll->MoverTimerX, "motion timer");
    bool scrolls = false;  // the step is on an axis whose content outgrows the control
    {
        const Vantry::DoubleRect& b = Scroll->Rect();
        scrolls = (deltaY != 0 && Scroll->MaxYOffset() >= 1) || (deltaX != 0 && Scroll->MaxXOffset() >= 1);
        // Content that fits leaves the step to an outer scroll area.
        if (!scrolls) return false;

        // A step that pushes further beyond an edge whose excursion has
        // already been reported has no effect.
        const bool ignoreY =
            Scroll->MotionY.notified && ((deltaY < 0 && Scroll->MotionY.offset <= 0) ||
                                         (deltaY > 0 && Scroll->MotionY.offset >= Scroll->MaxYOffset()));
        if (!ignoreY && deltaY != 0 && b.top() < 1 && b.top() + b.height() > Height() - 1) {
            if (CumulativeScrolling) {
                Scroll->MotionY.velocity = Scroll->MotionY.velocity + deltaY * kVerticalStepVelocity;
            } else if (deltaY < 0) {
                Scroll->MotionY.velocity = std::min<double>(Scroll->MotionY.velocity, deltaY);
            } else {
                Scroll->MotionY.velocity = std::max<double>(Scroll->MotionY.velocity, deltaY);
            }
            timer.setMode(host::Timer::Mode::Multiple);
        }

        const bool ignoreX =
            Scroll->MotionX.notified && ((deltaX < 0 && Scroll->MotionX.offset <= 0) ||
                                         (deltaX > 0 && Scroll->MotionX.offset >= Scroll->MaxXOffset()));
        if (!ignoreX && deltaX != 0 && b.left() < 1 && b.left() + b.width() > Width() - 1) {
            if (CumulativeScrolling) {
                Scroll->MotionX.velocity = Scroll->MotionX.velocity + deltaX;
            } else if (deltaX < 0) {
                Scroll->MotionX.velocity = std::min<double>(Scroll->MotionX.velocity, deltaX);
            } else {
                Scroll->MotionX.velocity = std::max<double>(Scroll->MotionX.velocity, deltaX);
            }
            timer.setMode(host::Timer::Mode::Multiple);
        }
    }

    // The first step of the glide follows at once; its reports are raised
    // when the wheel's operation ends.
    if (timer.mode() != host::Timer::Mode::Off) DoMoveBounds(nullptr);
    if (Gone(alive, this)) return true;

    // Turning the wheel back leaves an excursion at once: the content goes
    // back to the edge.
    const Vantry::DoubleRect b = Scroll->Rect();
    if (b.top() > 0 && deltaY > 0) Scroll->MoveAxis(true, 0);
    if (b.top() + b.height() < Height() && deltaY < 0) Scroll->MoveAxis(true, b.height() - Height());
    if (b.left() > 0 && deltaX > 0) Scroll->MoveAxis(false, 0);
    if (b.left() + b.width() < Width() && deltaX < 0) Scroll->MoveAxis(false, b.width() - Width());
    ApplyPosition();
    return scrolls;
}

bool Driftpane::DragOver(Int32 x, Int32 y, host::DragItem& obj, Int32 action) {
    // The layer that takes the drop is recorded before each question: the
    // host may close or destroy the control from any of them.
    const std::shared_ptr<bool> alive = AliveToken();
    Pointer->DragOverLayer = 0;
    if (raise(events.DragOver, x, y, obj, action)) return true;
    if (Gone(alive, this)) return false;
    Pointer->DragOverLayer = 1;
    if (raise(events.DragOverOverlayLayer, x, y, obj, action)) return true;
    if (Gone(alive, this)) return false;
    Pointer->DragOverLayer = 2;
    if (raise(events.DragOverScrollingLayer, ContentX(x), ContentY(y), obj, action)) return true;
    if (Gone(alive, this)) return false;
    Pointer->DragOverLayer = 0;
    return false;
}

void Driftpane::DropObject(host::DragItem& obj, Int32 action) {
    switch (Pointer->DragOverLayer) {
        case 1: raise(events.DropObjectOverlayLayer, obj, action); break;
        case 2: raise(events.DropObjectScrollingLayer, obj, action); break;
        default: raise(events.DropObject, obj, action); break;
    }
}

}  // namespace driftpane
