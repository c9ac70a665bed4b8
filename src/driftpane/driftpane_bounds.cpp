// Scroll bounds, content size and the layout check.
//
// The scroll bounds are the rectangle that the whole zoomed content occupies
// in view coordinates. Every mover (inertia, edge scrolling, the scrollers,
// zoom) builds a new rectangle and assigns it here; the setter derives the
// offsets and scroll ranges from it, centres content that is smaller than
// the control and does not clamp, so that motion may carry the content
// beyond its edges.
#include <algorithm>
#include <cmath>

#include "driftpane/driftpane.h"
#include "driftpane/scrollmodel.h"
#include "host/errors.h"
#include "host/int32.h"
#include "input/pointerstate.h"
#include "render/layerbuffers.h"
#include "render/refreshscheduler.h"
#include "render/screenrecord.h"
#include "scroller/scroller.h"

namespace driftpane {

using Vantry::DoubleRect;

const Driftpane::DoubleRectPtr& Driftpane::scrollBounds() const {
    if (!Scroll->HasBounds()) {
        HandedOutBounds = nullptr;
    } else {
        const DoubleRect now = Scroll->Rect();
        if (!HandedOutBounds || HandedOutBounds->Operator_Compare(now) != 0 || std::isnan(now.left()) ||
            std::isnan(now.top()))
            HandedOutBounds = std::make_shared<DoubleRect>(now);
    }
    return HandedOutBounds;
}

double Driftpane::ScrollX() const { return Scroll->XOffset(); }
double Driftpane::ScrollY() const { return Scroll->YOffset(); }
Driftpane::Int32 Driftpane::ScrollMaxX() const { return Scroll->MaxXOffset(); }
Driftpane::Int32 Driftpane::ScrollMaxY() const { return Scroll->MaxYOffset(); }

void Driftpane::setScrollBounds(const DoubleRectPtr& b) {
    const Operation op(*this);
    DoubleRect& r = host::Deref(b, "scroll bounds");
    const double width = Width();
    const double height = Height();
    // Content that fits is centred (this moves the caller's rectangle too).
    Scroll->SetBounds(r, width, height);

    // Below a zoom of 1 the reduced copy of the content is drawn lazily:
    // draw what has newly come into view, at the position and, for moving
    // content, on the motion grid where the screen shows it.
    if (mZoom < 1 && ZoomRectComplete) {
        const host::Size& size = host::Deref(mScrollingLayerSize, "scrolling layer size");
        // The view at rest and on the motion grid, in whole view px.
        const double grid = MotionPlacedApart(BufferRatio()) ? MotionGrid(BufferRatio()) : 0;
        const DoubleRect moving = OnMotionGrid(r, grid, width, height);
        const double l0 = std::floor(-r.left()), t0 = std::floor(-r.top());
        const double l1 = std::floor(-moving.left()), t1 = std::floor(-moving.top());
        const double l = std::min(l0, l1), t = std::min(t0, t1);
        Buffers->RelativeArea =
            DoubleRect::New(std::max(0.0, l) / mZoom, std::max(0.0, t / mZoom),
                            std::min<double>(size.Width, std::ceil((width + std::max(l0, l1) - l) / mZoom)),
                            std::min<double>(size.Height, std::ceil((height + std::max(t0, t1) - t) / mZoom)));
        if (ZoomRectComplete->Intersects(Buffers->RelativeArea)) {
            for (DoubleRectPtr piece : RectDivide(ZoomRectComplete, Buffers->RelativeArea)) {
                ZoomRectComplete = ZoomRectComplete->Union(piece);
                ZoomDrawing(piece);
                RepaintReducedInView(piece);
            }
        } else {
            // A jump past everything drawn so far: the drawn part cannot
            // grow to reach the new view as one rectangle, so it starts
            // again from the view.
            ZoomRectComplete = Buffers->RelativeArea->Clone();
            DoubleRectPtr piece = Buffers->RelativeArea->Clone();
            ZoomDrawing(piece);
        }
    }

    SyncScrollers();
    NotifyAccessibility(host::AccessibleChange::Scrolled);
    report(Report::Scrolled);
}

void Driftpane::setScrollingLayerSize(const host::SizePtr& s) {
    if (!s) return;
    const Operation op(*this);  // Scrolled and Resized once the new size is laid out

    DoubleRectPtr b;
    if (Scroll->HasBounds()) {
        b = scrollBounds();
        b->setWidth(s->Width * mZoom);
        b->setHeight(s->Height * mZoom);
    } else {
        b = DoubleRect::New(0, 0, s->Width * mZoom, s->Height * mZoom);
    }
    mScrollingLayerSize = s;
    setScrollBounds(b);

    // Force a full layout check, which also raises Resized.
    LastBounds = nullptr;
    AdjustBounds();

    Regions->InvalidRegionsDrag.clear();
    Regions->InvalidRegionsScrolling.clear();
    Regions->InvalidRegions.clear();
    Refresh(true);
}

void Driftpane::AdjustBounds() {
    const Int32 width = Width();
    const Int32 height = Height();
    if (LastBounds && LastBounds->Width == width && LastBounds->Height == height) return;
    // Nothing to lay out before the host has given the content a size; the
    // first check after that runs in full.
    if (!Scroll->HasBounds()) return;
    const Operation op(*this);  // Scrolled and Resized once the layout is done

    const DoubleRectPtr before = scrollBounds();
    DoubleRectPtr r = before->Clone();

    // Content smaller than the control is centred. At rest, content whose
    // far edge has come inside the control is aligned with the far edge, and
    // content pulled beyond the near edge goes back to it. While an axis
    // moves, only the centring applies, so that a spring-back can finish.
    if (r->height() < height) {
        r->setTop(std::floor((height - r->height()) / 2));
    } else if (r->top() + r->height() <= height && Scroll->MotionY.phase == KineticMotion::Phase::Rest) {
        r->setTop(height - r->height());
    } else if (r->top() > 0 && Scroll->MotionY.phase == KineticMotion::Phase::Rest) {
        r->setTop(0);
    }

    if (r->width() < width) {
        r->setLeft(std::floor((width - r->width()) / 2));
    } else if (r->left() + r->width() <= width && Scroll->MotionX.phase == KineticMotion::Phase::Rest) {
        r->setLeft(width - r->width());
    } else if (r->left() > 0 && Scroll->MotionX.phase == KineticMotion::Phase::Rest) {
        r->setLeft(0);
    }

    if (r->Operator_Compare(before) != 0) {
        Scroll->MotionX.offset = -r->left();
        Scroll->MotionY.offset = -r->top();
        setScrollBounds(r);
    } else {
        // The same bounds in a new size: the scroll ranges change all the same.
        Scroll->SetViewSize(width, height);
    }

    Pointer->MouseInScrollerH = false;
    Pointer->MouseInScrollerV = false;
    if (ScrollV) ScrollV->AdjustBounds();
    if (ScrollH) ScrollH->AdjustBounds();

    LastBounds = std::make_shared<host::Size>(width, height);
    report(Report::Resized);
}

}  // namespace driftpane
