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
#include "host/errors.h"
#include "host/int32.h"
#include "scroller/scroller.h"

using Vantry::DoubleRect;

void Driftpane::setScrollBounds(const DoubleRectPtr& b) {
    const Operation op(*this);
    DoubleRect& r = host::Deref(b, "scroll bounds");
    // A position that is not finite would stick to every later bounds.
    if (!std::isfinite(r.left())) r.setLeft(0);
    if (!std::isfinite(r.top())) r.setTop(0);

    // A new content size starts a new scroll-past excursion.
    if (mbounds) {
        if (r.width() != mbounds->width()) NotifiedScrollPastX = false;
        if (r.height() != mbounds->height()) NotifiedScrollPastY = false;
    }

    const double width = Width();
    const double height = Height();
    MaxXOffset = host::Int32(std::max(0.0, r.width() - width));
    MaxYOffset = host::Int32(std::max(0.0, r.height() - height));

    // Content that fits is centred (this moves the caller's rectangle); the
    // offset keeps its last value then.
    if (MaxXOffset < 1)
        r.setLeft(std::floor((width - r.width()) / 2));
    else
        XOffset = -r.left();
    if (MaxYOffset < 1)
        r.setTop(std::floor((height - r.height()) / 2));
    else
        YOffset = -r.top();

    mbounds = b;

    // Below a zoom of 1 the reduced copy of the content is drawn lazily:
    // draw what has newly come into view.
    if (mZoom < 1 && ZoomRectComplete) {
        const host::Size& size = host::Deref(mScrollingLayerSize, "scrolling layer size");
        RelativeArea = DoubleRect::New(std::max(0.0, std::floor(-r.left())) / mZoom,
                                       std::max(0.0, std::floor(-r.top()) / mZoom),
                                       std::min<double>(size.Width, std::ceil(width / mZoom)),
                                       std::min<double>(size.Height, std::ceil(height / mZoom)));
        if (ZoomRectComplete->Intersects(RelativeArea)) {
            for (DoubleRectPtr piece : RectDivide(ZoomRectComplete, RelativeArea)) {
                ZoomRectComplete = ZoomRectComplete->Union(piece);
                ZoomDrawing(piece);
            }
        } else {
            // A jump past everything drawn so far: the drawn part cannot
            // grow to reach the new view as one rectangle, so it starts
            // again from the view.
            ZoomRectComplete = RelativeArea->Clone();
            DoubleRectPtr piece = RelativeArea->Clone();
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
    if (mbounds) {
        b = mbounds->Clone();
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

    InvalidRegionsDrag.clear();
    InvalidRegionsScrolling.clear();
    InvalidRegions.clear();
    Refresh(true);
}

void Driftpane::AdjustBounds() {
    const Int32 width = Width();
    const Int32 height = Height();
    if (LastBounds && LastBounds->Width == width && LastBounds->Height == height) return;
    // Nothing to lay out before the host has given the content a size; the
    // first check after that runs in full.
    if (!mbounds) return;
    const Operation op(*this);  // Scrolled and Resized once the layout is done

    DoubleRectPtr r = mbounds->Clone();

    // Content smaller than the control is centred. At rest, content whose
    // far edge has come inside the control is aligned with the far edge, and
    // content pulled beyond the near edge goes back to it. While an axis
    // moves, only the centring applies, so that a spring-back can finish.
    if (r->height() < height) {
        r->setTop(std::floor((height - r->height()) / 2));
    } else if (r->top() + r->height() <= height && MoverStateY == 0) {
        r->setTop(height - r->height());
    } else if (r->top() > 0 && MoverStateY == 0) {
        r->setTop(0);
    }

    if (r->width() < width) {
        r->setLeft(std::floor((width - r->width()) / 2));
    } else if (r->left() + r->width() <= width && MoverStateX == 0) {
        r->setLeft(width - r->width());
    } else if (r->left() > 0 && MoverStateX == 0) {
        r->setLeft(0);
    }

    if (r->Operator_Compare(mbounds) != 0) {
        XOffset = -r->left();
        YOffset = -r->top();
        setScrollBounds(r);
    } else {
        // The same bounds in a new size: the scroll ranges change all the same.
        MaxXOffset = host::Int32(std::max(0.0, r->width() - width));
        MaxYOffset = host::Int32(std::max(0.0, r->height() - height));
    }

    MouseInScrollerH = false;
    MouseInScrollerV = false;
    if (ScrollV) ScrollV->AdjustBounds();
    if (ScrollH) ScrollH->AdjustBounds();

    LastBounds = std::make_shared<host::Size>(width, height);
    report(Report::Resized);
}
