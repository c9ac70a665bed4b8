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
#include "driftpane/scrollmodel.h"
#include "driftpane/viewport.h"
#include "host/errors.h"
#include "host/int32.h"
#include "render/drawahead.h"
#include "render/layerbuffers.h"
#include "render/refreshscheduler.h"
#include "render/zoombuild.h"

namespace driftpane {

using Vantry::DoubleRect;

namespace {

bool finite(double x, double y, double width, double height) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
}

}  // namespace

// ---- Recording ----------------------------------------------------------------
//
// The refresh scheduler keeps the lists (see render/refreshscheduler.h); the
// control gives it the layer's size and the content in view. An area that is
// not finite is dropped before either is asked for.

void Driftpane::invalidateScrolling(double x, double y, double width, double height) {
    if (!finite(x, y, width, height)) return;
    const host::Size& size = host::Deref(mScrollingLayerSize, "scrolling layer size");
    const DoubleRect visible = ShownViewport().VisibleContent();
    if (const DoubleRectPtr r = Regions->RecordScrolling(x, y, width, height, size, visible)) {
        MarkOverview(*r);
        JobsChangedUnder(*r);
    }
}

void Driftpane::ListScrollingAgain(const DoubleRectPtr& area) {
    Regions->ListScrollingAgain(host::Deref(area, "area"));
}

void Driftpane::invalidateDrag(double x, double y, double width, double height) {
    if (!finite(x, y, width, height)) return;
    Regions->RecordDrag(x, y, width, height, host::Deref(mScrollingLayerSize, "scrolling layer size"));
}

void Driftpane::invalidateStatic(Int32 x, Int32 y, Int32 width, Int32 height) {
    Regions->RecordStatic(x, y, width, height);
}

void Driftpane::invalidateArea(DoubleRectPtr area) { Regions->RecordView(area); }

// ---- Rectangle arithmetic ------------------------------------------------------

std::vector<Driftpane::DoubleRectPtr> Driftpane::RectDivide(const DoubleRectPtr& a, const DoubleRectPtr& b) {
    return Vantry::RectDivide(a, b);
}

std::vector<Driftpane::DoubleRectPtr> Driftpane::RectSubtract(const DoubleRectPtr& a, const DoubleRectPtr& b) {
    return Vantry::RectSubtract(a, b);
}

// ---- The refresh run ---------------------------------------------------------------
//
// A run must end even when the host records a region from inside the paint
// events it raises (or the platform from inside its invalidation). Each pass
// therefore takes its entries out of the list when it begins; whatever is
// recorded during the run, from any paint event of the run, waits for the
// next run, which the run leaves armed (the single-shot timer is off while
// its action runs). A paint event that throws is reported and its area is
// listed once more, for the next run (see RetryAfterFailedPaint).
//
// The view areas that the passes themselves record are handed to the
// platform by the same run, so they leave no further run behind: the timer
// stays armed at the end only when something is left to flush.

void Driftpane::RefreshTimerRun(host::Timer*) {
    // The host may close or destroy the control from the paint events.
    const std::shared_ptr<bool> alive = Life.Alive;
    // A control that cannot be seen renders nothing: what is listed waits
    // until it is shown again (VisibilityChanged).
    if (!Visible()) return;
    const bool armedBefore = Regions->RefreshTimer && Regions->RefreshTimer->mode() != host::Timer::Mode::Off;
    // Until the build sets up the buffers (DirectUntilBuilt) the host draws
    // the view, and changes reach the screen only.
    const bool render = BuffersInUse(mrenderMode, mZoom) && !Build->DirectUntilBuilt;
    // Regions are placed with the bounds the next paint shows: a pending
    // layout check (after a zoom or size change) may still move the content.
    if (Scroll->HasBounds()) {
        AdjustBounds();
        if (Gone(alive, this)) return;
    }
    // Scrolling regions recorded from here on, by the host from its paint
    // events included, are for the next run.
    const std::size_t recordedBefore = Regions->ScrollingRecordings;

    // The area on screen of a content region, widened to whole pixels at the
    // current zoom; `z` receives the widened region in content coordinates.
    auto onScreen = [this](const DoubleRectPtr& e, DoubleRectPtr& z) {
        DoubleRectPtr copy = e->Clone();
        z = ZoomRect(copy);
        return std::make_shared<DoubleRect>(ShownViewport().ToView(*z));
    };

    // Scrolling layer: only the parts in view are rendered and consumed;
    // the rest of each region stays listed until it scrolls into view.
    if (!Regions->InvalidRegionsScrolling.empty() && !RenderScrollingInView(render, alive)) return;
    if (!RenderOverview(alive)) return;

    // Drag layer: every entry is consumed (none without scroll bounds).
    if (!Regions->InvalidRegionsDrag.empty()) Scroll->Rect();
    for (const DoubleRectPtr& e : Regions->InvalidRegionsDrag.TakeAll()) {
        DoubleRectPtr z;
        DoubleRectPtr s = onScreen(e, z);
        if (render) {
            RedrawDragLayer(z);
            if (Gone(alive, this)) return;
        } else if (Buffers->RenderDrag) {
            Buffers->LayerBuffersMissedChanges = true;
        }
        invalidateArea(s);
    }

    // Static overlay: already in view coordinates.
    std::vector<DoubleRectPtr> statics = Regions->InvalidRegionsStatic.TakeAll();
    while (!statics.empty()) {
        DoubleRectPtr e = statics.back();
        statics.pop_back();
        invalidateArea(e);
    }

    // View areas go to the platform.
    FlushViewAreas();

    // Left to flush: anything recorded during the run. Scrolling entries
    // that were already waiting out of view arm nothing; the next recording
    // brings them up again.
    const bool pending = !Regions->InvalidRegionsDrag.empty() || !Regions->InvalidRegionsStatic.empty() ||
                         !Regions->InvalidRegions.empty() || Regions->ScrollingRecordings != recordedBefore ||
                         (OverviewWaiting() && (!InMotion() || Ahead->Zooming));
    if (pending)
        Regions->Arm();
    else if (!armedBefore && Regions->RefreshTimer)
        Regions->RefreshTimer->setMode(host::Timer::Mode::Off);
    // The overview waits for the motion to end: the draw-ahead timer sees
    // it end and arms the run again.
    if (OverviewWaiting() && InMotion() && Ahead->Timer && Ahead->Timer->mode() == host::Timer::Mode::Off) {
        Ahead->Timer->setPeriod(DrawAhead::kTickMs);
        Ahead->Timer->setMode(host::Timer::Mode::Single);
    }
}

bool Driftpane::RenderScrollingInView(bool render, const std::shared_ptr<bool>& alive) {
    if (Regions->InvalidRegionsScrolling.empty()) return true;
    const DoubleRect visible = VisibleContent();
    // While the view is shown from the overview, what comes into view (the
    // layout check after the zoom change may move the content) joins the
    // build.
    if (render && Build->ZoomPreview && mZoom < 1 && LayerBufferCurrent(Buffers->RenderImage)) {
        DeferRegionsInView(visible);
        return true;
    }
    // While the content moves, a frame keeps to its budget; a zoom change's
    // view is set up by the zoom build, piece by piece, as ever.
    if (render && InMotion() && !Ahead->Zooming && BudgetApplies()) return RenderTiles(false, alive);
    // A buffer made anew holds nothing yet: the whole layer is pending then,
    // and only what is in view is rendered now.
    if (render && PrepareRenderImage())
        Regions->InvalidRegionsScrolling.Add(
            DoubleRect::New(0, 0, mScrollingLayerSize->Width, mScrollingLayerSize->Height));
    // Parts that lie close together are drawn as one (a glide leaves the
    // content in view cut into many): fewer host draws for what is left.
    for (const DoubleRectPtr& e : RegionList::JoinCompact(Regions->InvalidRegionsScrolling.TakeVisible(visible))) {
        DoubleRectPtr copy = e->Clone();
        const DoubleRectPtr z = ZoomRect(copy);
        DoubleRectPtr s = std::make_shared<DoubleRect>(ShownViewport().ToView(*z));
        if (render) {
            DoubleRectPtr area = e;
            RedrawScollingLayer(area);
            if (Gone(alive, this)) return false;
        } else if (Buffers->RenderImage) {
            Buffers->LayerBuffersMissedChanges = true;
        }
        invalidateArea(s);
    }
    return true;
}

bool Driftpane::RenderPendingInView() {
    const bool buffered = BuffersInUse(mrenderMode, mZoom);
    if (!buffered || !Scroll->HasBounds() || !mScrollingLayerSize || !Buffers->RenderImage) return true;
    const std::shared_ptr<bool> alive = Life.Alive;
    return RenderScrollingInView(true, alive);
}

Vantry::DoubleRect Driftpane::VisibleContent() const {
    const DoubleRect bounds = ShownBounds();
    const double z = mZoom;
    // Away from zoom 1 a screen pixel mixes content pixels around it
    // (smoothing, and below 1 the whole-pixel steps of the reduced copy): a
    // margin of those is rendered with the view. Above 1 the enlarged part
    // starts a whole step of content pixels before the view (up to 100 at a
    // zoom of 1.13), but what lies outside the view of it never shows:
    // rendering it would make one frame of a pinch draw a band around the
    // view.
    const double steps = z < 1 ? std::max<Int32>(1, MinMultiple) : 0;
    const double margin = z == 1 ? 0 : std::ceil(std::max(1.0, 1 / z)) + steps + 3;
    const double l = std::floor(-bounds.left() / z - margin), t = std::floor(-bounds.top() / z - margin);
    const double r = std::ceil((Width() - bounds.left()) / z + margin);
    const double b = std::ceil((Height() - bounds.top()) / z + margin);
    return DoubleRect(l, t, r - l, b - t);
}

void Driftpane::RefreshScroller(Scroller&, const DoubleRectPtr& area) { invalidateArea(area); }

void Driftpane::VisibilityChanged() {
    if (Life.Closed || !Visible()) return;
    // Shown again: what was recorded while hidden is rendered, and the
    // build goes on.
    if (!Regions->InvalidRegionsScrolling.empty() || !Regions->InvalidRegionsDrag.empty() ||
        !Regions->InvalidRegionsStatic.empty() || !Regions->InvalidRegions.empty() || OverviewWaiting())
        Regions->Arm();
    if (!Build->DeferredRegionsScrolling.empty() || !Build->DeferredReductions.empty() || Build->DirectUntilBuilt)
        StartBuild();
}

// ---- Platform overrides and the layers' refresh operations -----------------------------

void Driftpane::Invalidate(bool) { invalidateArea(DoubleRect::New(0, 0, Width(), Height())); }

void Driftpane::Refresh(bool) {
    ZoomRectComplete = nullptr;
    Buffers->RenderDrag = nullptr;
    Buffers->RenderImage = nullptr;
    Buffers->RenderImageScaled = nullptr;
    Buffers->renderDragScaled = nullptr;
    // The buffers are made anew by the next run that redraws a layer, which
    // renders what is in view and lists the rest of the layer for later.
    // While the screen is painted from them, record the visible part of both
    // layers so that such a run follows: otherwise the content would stay
    // missing until the host happened to record something.
    const bool buffered = BuffersInUse(mrenderMode, mZoom);
    if (mScrollingLayerSize && Scroll->HasBounds() && buffered) {
        const DoubleRect v = ShownViewport().VisibleContent();
        invalidateScrolling(v.left(), v.top(), v.width(), v.height());
        invalidateDrag(v.left(), v.top(), v.width(), v.height());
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

}  // namespace driftpane
