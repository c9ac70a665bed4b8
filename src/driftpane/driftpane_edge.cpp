// Edge scrolling: while a content drag is outside the control, the content
// scrolls towards the pointer every 20 ms by the pointer's distance beyond
// the edge, and the host keeps hearing where the pointer lies in the
// content. A release outside the control is delivered from here.
#include <algorithm>

#include "driftpane/driftpane.h"
#include "driftpane/scrollmodel.h"
#include "driftpane/viewport.h"
#include "host/errors.h"
#include "host/int32.h"
#include "host/services.h"
#include "input/pointerstate.h"
#include "scroller/scroller.h"

namespace driftpane {

namespace {

// The pointer in the control's own coordinates; it may lie outside.
host::Point pointerInView(const host::Canvas& canvas) {
    host::Point p = host::services().PointerPosition(canvas);
    return host::Point(p.X - canvas.Left(), p.Y - canvas.Top());
}

}  // namespace

bool Driftpane::CheckEdgeScroll() {
    if (Pointer->MouseDownOverlay || Life.Closed) return false;
    const host::Point p = pointerInView(*this);
    // The right and bottom edges themselves count as inside.
    const bool outside = p.X < 0 || p.Y < 0 || p.X > Width() || p.Y > Height();
    if (outside) {
        host::Timer& timer = host::Deref(Pointer->DragScrollTimer, "edge-scroll timer");
        if (timer.mode() == host::Timer::Mode::Off) timer.setMode(host::Timer::Mode::Multiple);
    }
    return outside;
}

void Driftpane::DragScrollTimerRun(host::Timer* sender) {
    const Operation op(*this);
    if (!CheckEdgeScroll()) {
        if (sender) sender->setMode(host::Timer::Mode::Off);
        return;
    }
    if (host::services().MouseButtonDown()) {
        doEdgeScroll();
        return;
    }
    // The button was released outside the control. This is repeated at
    // every tick until the pointer is back inside, which stops the timer.
    const host::Point p = pointerInView(*this);
    const std::shared_ptr<bool> alive = Life.Alive;
    raise(events.MouseUpScrollingLayer, ContentX(p.X), ContentY(p.Y));
    if (Gone(alive, this)) return;
    Pointer->MouseDownOverlay = false;
}

void Driftpane::doEdgeScroll() {
    if (Pointer->MouseInScrollerH || Pointer->MouseInScrollerV || !Pointer->ScrollOnEdgeDrag) return;

    const host::Point p = pointerInView(*this);
    const double px = p.X, py = p.Y;
    const double width = Width(), height = Height();
    DoubleRectPtr r = Scroll->Rect().Clone();

    // The content follows the pointer until its start edge reaches the
    // control's, or until it is one pixel short of the end of the range.
    if (px < 0 && r->left() < 0) {
        r->setLeft(std::min(0.0, r->left() - px));
    } else if (px > width && r->right() > width) {
        r->setLeft(std::max(1.0 - Scroll->MaxXOffset(), r->left() - (px - width)));
    }
    if (py < 0 && r->top() < 0) {
        r->setTop(std::min(0.0, r->top() - py));
    } else if (py > height && r->bottom() > height) {
        r->setTop(std::max(1.0 - Scroll->MaxYOffset(), r->top() - (py - height)));
    }

    if (r->Operator_Compare(scrollBounds()) == 0) return;

    AdjustBounds();

    // The scrollers show the bounds as they are before this step.
    {
        const DoubleRectPtr b = scrollBounds();
        Scroller& h = host::Deref(ScrollH, "horizontal scroller");
        Scroller& v = host::Deref(ScrollV, "vertical scroller");
        h.Follow(host::Int32(std::min<double>(h.Maximum(), (b->left() / h.Scale) * -1)),
                 host::Int32((b->left() / h.Scale) * -1));
        v.Follow(host::Int32(std::min<double>(v.Maximum(), (b->top() / v.Scale) * -1)),
                 host::Int32((b->top() / v.Scale) * -1));
    }

    // Where the pointer lies in the content once the new bounds apply.
    const std::shared_ptr<bool> alive = Life.Alive;
    const Viewport next{r->left(), r->top(), mZoom, double(Width()), double(Height())};
    raise(events.MouseDragScrollingLayer, next.ContentX(px), next.ContentY(py));
    if (Gone(alive, this)) return;
    setScrollBounds(r);
    if (Gone(alive, this)) return;
    SetZoomPoint(scrollBounds());
    ContentMoved();
}

}  // namespace driftpane
