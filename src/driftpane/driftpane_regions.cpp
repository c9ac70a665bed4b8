// Invalid regions and the refresh timer.
//
// Nothing is repainted at the moment it changes: every change is recorded in
// one of four lists (scrolling layer and drag layer in content coordinates,
// static overlay and whole view in view coordinates) and a one-shot 5 ms
// timer flushes them. A run re-renders the changed parts of the layer
// buffers, turns them into view areas, merges those and hands them to the
// platform. Regions of the scrolling layer that are out of view stay listed
// until they scroll into view.
#include <algorithm>
#include <array>
#include <cmath>

#include "driftpane/driftpane.h"
#include "host/errors.h"
#include "host/int32.h"

using Vantry::DoubleRect;

namespace {

bool finite(double x, double y, double width, double height) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
}

bool finite(const DoubleRect& r) { return finite(r.left(), r.top(), r.width(), r.height()); }

// A recorded content region snapped to whole pixels: the position rounded
// down, the size rounded up and grown by 2 so that it always reaches past
// the requested right and bottom edges.
Vantry::DoubleRectPtr snapped(double x, double y, double width, double height) {
    return DoubleRect::New(std::floor(x), std::floor(y), std::ceil(width) + 2, std::ceil(height) + 2);
}

// The layer rectangle regions are clipped to: the whole layer, its last
// column and row included.
DoubleRect layerRect(const host::Size& size) { return DoubleRect(0, 0, size.Width, size.Height); }

bool removeEntry(std::vector<Vantry::DoubleRectPtr>& list, const Vantry::DoubleRectPtr& e) {
    auto pos = std::find(list.begin(), list.end(), e);
    if (pos == list.end()) return false;
    list.erase(pos);
    return true;
}

}  // namespace

// ---- Recording ----------------------------------------------------------------
//
// Regions with a NaN or infinite coordinate (from a broken zoom or size) are
// dropped when they are recorded: they could never be clipped, merged or
// handed to the platform meaningfully.

namespace {

void arm(host::Timer* timer) {
    // A closed control has no timer any more; there is nothing to flush then.
    if (timer && timer->mode() == host::Timer::Mode::Off) timer->setMode(host::Timer::Mode::Single);
}

}  // namespace

void Driftpane::invalidateScrolling(double x, double y, double width, double height) {
    if (!finite(x, y, width, height)) return;
    const host::Size& size = host::Deref(mScrollingLayerSize, "scrolling layer size");
    const DoubleRect& bounds = host::Deref(mbounds, "scroll bounds");

    DoubleRectPtr r = snapped(x, y, width, height);
    const DoubleRect layer = layerRect(size);
    const bool intersects = r->Intersects(layer);
    const bool contained = layer.Contains(*r);
    if (!intersects && !contained) return;
    if (intersects && !contained) r = r->Intersection(layer);

    // An entry that already covers r stays as it is (r is added as well);
    // every other overlapping entry is absorbed into r.
    auto& list = InvalidRegionsScrolling;
    for (auto it = list.begin(); it != list.end();) {
        const DoubleRect& e = **it;
        if (!e.Contains(*r) && e.Intersects(*r)) {
            r = r->Union(e);
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    list.push_back(r);

    // Split into the part in view, rendered by the next run, and the hidden
    // pieces, which wait in the list until they scroll into view.
    const DoubleRect visible(std::max(0.0, -bounds.left() / mZoom), std::max(0.0, -bounds.top() / mZoom),
                             Width() / mZoom, Height() / mZoom);
    if (visible.Intersects(*r)) {
        const std::vector<DoubleRectPtr> hidden = RectSubtract(std::make_shared<DoubleRect>(visible), r);
        list.back() = visible.Intersection(*r);
        list.insert(list.end(), hidden.begin(), hidden.end());
    }
    arm(RefreshTimer.get());
}

void Driftpane::invalidateDrag(double x, double y, double width, double height) {
    if (!finite(x, y, width, height)) return;
    const host::Size& size = host::Deref(mScrollingLayerSize, "scrolling layer size");

    DoubleRectPtr r = snapped(x, y, width, height);
    const DoubleRect layer = layerRect(size);
    const bool intersects = r->Intersects(layer);
    if (!intersects && !layer.Contains(*r)) return;
    if (intersects) r = r->Intersection(layer);

    auto& list = InvalidRegionsDrag;
    for (auto it = list.begin(); it != list.end();) {
        if ((*it)->Intersects(*r)) {
            r = r->Union(**it);
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    list.push_back(r);
    arm(RefreshTimer.get());
}

void Driftpane::invalidateStatic(Int32 x, Int32 y, Int32 width, Int32 height) {
    InvalidRegionsStatic.push_back(DoubleRect::New(x, y, width, height));
    arm(RefreshTimer.get());
}

void Driftpane::invalidateArea(DoubleRectPtr area) {
    if (!finite(host::Deref(area, "area"))) return;
    // The containment tests catch rectangles of zero size, which the open
    // overlap test misses. Areas that only touch stay apart.
    auto& list = InvalidRegions;
    for (auto it = list.begin(); it != list.end();) {
        const DoubleRect& e = **it;
        if (e.Intersects(*area) || e.Contains(*area) || area->Contains(e)) {
            area = e.Union(*area);
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    list.push_back(std::move(area));
    arm(RefreshTimer.get());
}

// ---- Rectangle arithmetic ------------------------------------------------------

std::vector<Driftpane::DoubleRectPtr> Driftpane::RectDivide(const DoubleRectPtr& a, const DoubleRectPtr& b) {
    const DoubleRect& ra = host::Deref(a, "rectangle a");
    const DoubleRect& rb = host::Deref(b, "rectangle b");
    std::vector<DoubleRectPtr> result;
    if (!ra.Intersects(rb)) return result;

    std::array<double, 4> xs{ra.left(), rb.left(), ra.right(), rb.right()};
    std::array<double, 4> ys{ra.top(), rb.top(), ra.bottom(), rb.bottom()};
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());

    // The bounding box cut into a grid of at most 3 x 3 cells, numbered row
    // by row. A cut splits a cell at an absolute coordinate; the cell keeps
    // the part left of (above) the cut.
    std::array<DoubleRectPtr, 9> cell;
    auto cutX = [](const DoubleRectPtr& c, double v) { return c->SplitHorizontal(v - c->left()); };
    auto cutY = [](const DoubleRectPtr& c, double v) { return c->SplitVertical(v - c->top()); };
    cell[0] = ra.Union(rb);
    cell[1] = cutX(cell[0], xs[1]);
    cell[2] = cutX(cell[1] ? cell[1] : cell[0], xs[2]);
    for (int col = 0; col < 3; ++col)
        if (cell[col]) cell[3 + col] = cutY(cell[col], ys[1]);
    for (int col = 0; col < 3; ++col) {
        const DoubleRectPtr& source = cell[3 + col] ? cell[3 + col] : cell[col];
        if (source) cell[6 + col] = cutY(source, ys[2]);
    }

    for (const DoubleRectPtr& c : cell)
        if (c && c->width() != 0 && c->height() != 0 && !ra.Contains(*c)) result.push_back(c);
    return result;
}

// b minus a. The intersection lies inside b, so the grid spans b itself.
// Meant for rectangles that intersect: for disjoint ones the result is empty.
std::vector<Driftpane::DoubleRectPtr> Driftpane::RectSubtract(const DoubleRectPtr& a, const DoubleRectPtr& b) {
    const DoubleRect& rb = host::Deref(b, "rectangle b");
    return RectDivide(host::Deref(a, "rectangle a").Intersection(rb), b);
}

// ---- The refresh run ---------------------------------------------------------------
//
// A run must end even when the host records a region from inside the paint
// events it raises (or the platform from inside its invalidation). Each pass
// therefore walks only the entries that were listed when the pass began;
// whatever is recorded during the run waits for the next run, which that
// recording arms (the single-shot timer is off while its action runs). An
// entry that a recording during the pass absorbed into a newer one is left to
// that newer entry.
//
// The view areas that the passes themselves record are handed to the
// platform by the same run, so they leave no further run behind: the timer
// stays armed at the end only when something is left to flush.

void Driftpane::RefreshTimerRun(host::Timer*) {
    // The host may close or destroy the control from the paint events.
    const std::shared_ptr<bool> alive = Alive;
    const bool armedBefore = RefreshTimer && RefreshTimer->mode() != host::Timer::Mode::Off;
    const DoubleRect view(0, 0, Width(), Height());
    const bool render = mrenderMode == Mode::Raster || (mrenderMode == Mode::Hybrid && mZoom < 1);

    // The area on screen of a content region, widened to whole pixels at the
    // current zoom; `z` receives the widened region in content coordinates.
    auto onScreen = [this](const DoubleRectPtr& e, DoubleRectPtr& z) {
        const DoubleRect& bounds = host::Deref(mbounds, "scroll bounds");
        DoubleRectPtr copy = e->Clone();
        z = ZoomRect(copy);
        return DoubleRect::New(z->left() * mZoom + bounds.left(), z->top() * mZoom + bounds.top(),
                               z->width() * mZoom, z->height() * mZoom);
    };

    // Scrolling layer: only what is in view is rendered and consumed.
    const std::vector<DoubleRectPtr> scrolling = InvalidRegionsScrolling;
    for (const DoubleRectPtr& e : scrolling) {
        if (std::find(InvalidRegionsScrolling.begin(), InvalidRegionsScrolling.end(), e) ==
            InvalidRegionsScrolling.end())
            continue;
        DoubleRectPtr z;
        DoubleRectPtr s = onScreen(e, z);
        if (!view.Intersects(*s) && !view.Contains(*s)) continue;
        removeEntry(InvalidRegionsScrolling, e);
        if (render) {
            DoubleRectPtr area = e;
            RedrawScollingLayer(area);
            if (Gone(alive, this)) return;
        } else if (RenderImage) {
            LayerBuffersMissedChanges = true;
        }
        invalidateArea(s);
    }

    // Drag layer: every entry is consumed.
    const std::vector<DoubleRectPtr> drag = InvalidRegionsDrag;
    for (const DoubleRectPtr& e : drag) {
        if (std::find(InvalidRegionsDrag.begin(), InvalidRegionsDrag.end(), e) == InvalidRegionsDrag.end()) continue;
        DoubleRectPtr z;
        DoubleRectPtr s = onScreen(e, z);
        removeEntry(InvalidRegionsDrag, e);
        if (render) {
            RedrawDragLayer(z);
            if (Gone(alive, this)) return;
        } else if (RenderDrag) {
            LayerBuffersMissedChanges = true;
        }
        invalidateArea(s);
    }

    // Static overlay: already in view coordinates.
    std::vector<DoubleRectPtr> statics;
    statics.swap(InvalidRegionsStatic);
    while (!statics.empty()) {
        DoubleRectPtr e = statics.back();
        statics.pop_back();
        invalidateArea(e);
    }

    // View areas go to the platform, last first.
    std::vector<DoubleRectPtr> areas;
    areas.swap(InvalidRegions);
    while (!areas.empty()) {
        const DoubleRectPtr e = areas.back();
        areas.pop_back();
        if (!finite(*e)) continue;
        // Whole pixels that cover the area: at a fractional zoom the edges
        // fall between pixels, and a truncated edge would leave a column or
        // row of stale pixels on screen.
        const double l = std::floor(e->left()), t = std::floor(e->top());
        PlatformInvalidate(host::Int32(l), host::Int32(t), host::Int32(std::ceil(e->right()) - l),
                           host::Int32(std::ceil(e->bottom()) - t), false);
    }

    // Left to flush: anything recorded during the run. Scrolling entries
    // that were already waiting out of view arm nothing; the next recording
    // brings them up again.
    bool pending = !InvalidRegionsDrag.empty() || !InvalidRegionsStatic.empty() || !InvalidRegions.empty();
    for (const DoubleRectPtr& e : InvalidRegionsScrolling)
        if (std::find(scrolling.begin(), scrolling.end(), e) == scrolling.end()) pending = true;
    if (pending)
        arm(RefreshTimer.get());
    else if (!armedBefore && RefreshTimer)
        RefreshTimer->setMode(host::Timer::Mode::Off);
}

void Driftpane::RefreshScroller(Scroller&, const DoubleRectPtr& area) { invalidateArea(area); }

// ---- Platform overrides and the layers' refresh operations -----------------------------

void Driftpane::Invalidate(bool) { invalidateArea(DoubleRect::New(0, 0, Width(), Height())); }

void Driftpane::Refresh(bool) {
    ZoomRectComplete = nullptr;
    RenderDrag = nullptr;
    RenderImage = nullptr;
    RenderImageScaled = nullptr;
    renderDragScaled = nullptr;
    // The buffers are rebuilt whole by the next run that redraws a layer.
    // While the screen is painted from them, record the visible part of both
    // layers so that such a run follows: otherwise the content would stay
    // missing until the host happened to record something.
    const bool buffered = mrenderMode == Mode::Raster || (mrenderMode == Mode::Hybrid && mZoom < 1);
    if (mScrollingLayerSize && mbounds && buffered) {
        const double z = mZoom;
        const double x = std::max(0.0, -mbounds->left() / z), y = std::max(0.0, -mbounds->top() / z);
        invalidateScrolling(x, y, Width() / z, Height() / z);
        invalidateDrag(x, y, Width() / z, Height() / z);
    }
    RefreshRect(0, 0, Width(), Height(), true);
}

void Driftpane::RefreshRect(Int32 x, Int32 y, Int32 width, Int32 height, bool) {
    PlatformInvalidate(x, y, width, height, Backdrop != nullptr);
}

void Driftpane::RefreshRectScrollingLayer(Int32 x, Int32 y, Int32 width, Int32 height) {
    invalidateScrolling(x, y, width, height);
}

void Driftpane::RefreshRectStaticLayer(Int32 x, Int32 y, Int32 width, Int32 height) {
    invalidateStatic(x, y, width, height);
}

void Driftpane::RefreshRectDragLayer(Int32 x, Int32 y, Int32 width, Int32 height) {
    invalidateDrag(x, y, width, height);
}
