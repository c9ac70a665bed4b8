// Zoom control and zoomed drawing: the zoom factor and its zoom point,
// pixel-exact alignment of regions at a zoom, and the reduced copies of the
// content layers used below a zoom of 1.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <numeric>

#include "driftpane/driftpane.h"
#include "driftpane/scrollmodel.h"
#include "driftpane/viewport.h"
#include "host/errors.h"
#include "host/int32.h"
#include "host/timer.h"
#include "render/drawahead.h"
#include "render/layerbuffers.h"
#include "render/refreshscheduler.h"
#include "render/zoombuild.h"
#include "scroller/scroller.h"

namespace driftpane {

using host::Int32;
using Vantry::DoubleRect;

namespace {

// Largest multiple tried when looking for a whole multiple of a zoom.
constexpr std::int32_t kMinMultipleSearch = 10000;
// Zoom factors accepted by the setter.
constexpr double kLargestZoom = 1000.0;
// Most parts of the view reduced one by one on a zoom change, around the
// pieces still waiting to be rendered; beyond it the view is reduced whole
// (each reduction costs a pass of its own).
constexpr std::size_t kMostHeldParts = 8;
// Parts beyond which the subtraction stops early.
constexpr std::size_t kStopHeldParts = 4 * kMostHeldParts;

}  // namespace

void Driftpane::setZoom(double z) { ZoomTo(z, nullptr); }

void Driftpane::ZoomTo(double z, const ZoomAnchor* anchor) {
    const double stored = std::round(z * 100) / 100;
    if (!std::isfinite(z) || !(stored > 0) || z > kLargestZoom) {
        host::Warn("driftpane: zoom %g ignored: the zoom must be a number from 0.005 to %g\n", z,
                     kLargestZoom);
        return;
    }
    const Operation op(*this);  // Scrolled and ZoomChanged once the zoom is set up
    const bool zoomed = stored != mZoom;
    mZoom = stored;
    MinMultiple = GetMinMultiple(z);

    if (Scroll->HasBounds() && mScrollingLayerSize) {
        const host::Size& size = *mScrollingLayerSize;
        DoubleRectPtr r = scrollBounds();
        r->setWidth(size.Width * z);
        r->setHeight(size.Height * z);
        if (!mZoomPoint) SetZoomPoint(r);
        if (anchor) {
            // The anchor's content point back under its view point.
            if (Width() < r->width())
                r->setLeft(std::clamp(anchor->viewX - anchor->contentX * z, Width() - r->width(), 0.0));
            if (Height() < r->height())
                r->setTop(std::clamp(anchor->viewY - anchor->contentY * z, Height() - r->height(), 0.0));
        } else if (mZoomPoint) {
            if (Width() < r->width()) r->setLeft(Width() / 2.0 - mZoomPoint->X * z);
            if (Height() < r->height()) r->setTop(Height() / 2.0 - mZoomPoint->Y * z);
        }
        if (z >= 1) {
            Buffers->RenderImageScaled = nullptr;
            Buffers->renderDragScaled = nullptr;
        }
        // What the reduced copy held was drawn at the old zoom.
        ZoomRectComplete = nullptr;
        ResumeDeferredRegions();
        if (Build->ZoomPreview) {
            // The view shown from the overview is painted again whatever
            // the new zoom.
            Build->ZoomPreview = false;
            Build->DeferredReductions.clear();
        }
        Build->DirectUntilBuilt = false;
        setScrollBounds(r);
        if (Buffers->RenderImageScaled && UseAlpha)
            Buffers->RenderImageScaled->Graphics().ClearRect(0, 0, Buffers->RenderImageScaled->Width(),
                                                             Buffers->RenderImageScaled->Height());

        // Regions recorded out of view stay listed: their content changed
        // whatever the zoom, and they are rendered once they come into view.
        Regions->InvalidRegions.clear();
        const bool buffered = BuffersInUse(mrenderMode, z);
        if (buffered && z < 1 && mrenderMode == Mode::Hybrid && UseAlpha &&
            (Buffers->LayerBuffersMissedChanges || !LayerBufferCurrent(Buffers->RenderImage)) &&
            DirectFirstFrameCheaper(z)) {
            // Hybrid coming from a zoom where the host drew the view: when
            // the host draws it faster than the overview, it draws the first
            // frame, and the buffers are set up by the build's first tick.
            Build->DirectUntilBuilt = true;
            ZoomRectComplete = nullptr;
            StartBuild();
        } else {
            const double t0 = host::MonotonicMs();
            BufferZoomedView(z, true);
            if (Build->ZoomPreview) Build->PreviewSetupMs = host::MonotonicMs() - t0;
        }
        if (mrenderMode == Mode::Raster && z > 1 && Interpolation) StartZoomSettling();
        Invalidate(true);
        // A pinch is motion too: its frames keep to the budget.
        if (zoomed) NoteMotion(false, true);
    }
    LastBounds = nullptr;
    NotifyAccessibility(host::AccessibleChange::Zoomed);
    PlatformInvalidate(0, 0, Width(), Height(), false);
    report(Report::ZoomChanged);
}

void Driftpane::BufferZoomedView(double z, bool allowPreview) {
    const host::Size& size = *mScrollingLayerSize;
    const DoubleRect& r = Scroll->Rect();
    DoubleRectPtr v = DoubleRect::New(std::max(0.0, (0 - r.left()) / z), std::max(0.0, (0 - r.top()) / z),
                                      std::min<double>(size.Width, Width() / z),
                                      std::min<double>(size.Height, Height() / z));
    // The zoom-1 buffers do not depend on the zoom: where they hold the
    // layer, the new zoom is shown from them and the host draws nothing.
    // Hybrid mode leaves them alone at a zoom of 1 or more; if the host
    // changed the content meanwhile, they are rebuilt.
    const bool buffered = BuffersInUse(mrenderMode, z);
    if (buffered && mrenderMode == Mode::Hybrid && Buffers->LayerBuffersMissedChanges) {
        Buffers->RenderImage = nullptr;
        Buffers->RenderDrag = nullptr;
        Buffers->RenderImageScaled = nullptr;
        Buffers->renderDragScaled = nullptr;
    }
    if (buffered) Buffers->LayerBuffersMissedChanges = false;
    const bool held = buffered && LayerBufferCurrent(Buffers->RenderImage);
    // The list keeps its own copy: the reduction below aligns v in place.
    if (buffered && !held) Regions->InvalidRegionsScrolling.push_back(v->Clone());
    // Below zoom 1 the view shows much more of the layer: what has to
    // be rendered there first is rendered piece by piece after the
    // change, and the host draws the view directly meanwhile. Masked
    // buffers are rendered at once: their reduced copy is not made
    // twice over the same pixels at a fractional screen ratio.
    // With an overview of the whole layer, the first frame comes from it,
    // and what the view shows is rendered and reduced afterwards.
    const bool preview = allowPreview && buffered && z < 1 && UseAlpha && OverviewReady();
    if (buffered && z < 1 && UseAlpha) {
        // A buffer that is not there yet is made now, holding nothing:
        // the whole layer waits, and the part in view is rendered
        // piece by piece like any other. Made by the refresh run
        // instead, it would be rendered in view at once, on top of the
        // host's drawing of the same frame.
        if (!held && PrepareRenderImage())
            Regions->InvalidRegionsScrolling.Add(DoubleRect::New(0, 0, size.Width, size.Height));
        DeferRegionsInView(*v);
    }
    if (z < 1 && mrenderMode != Mode::Vector) {
        // Only the part in view is reduced now; the rest follows as it
        // comes into view (setScrollBounds).
        ZoomRectComplete = v->Clone();
        DoubleRectPtr area = v->Clone();
        std::vector<DoubleRectPtr> parts;
        if (!Build->DeferredRegionsScrolling.empty()) parts = HeldParts(*v);
        if (preview) {
            // Reduced by the build, the held parts first.
            if (Build->DeferredRegionsScrolling.empty() || parts.size() > kMostHeldParts)
                Build->DeferredReductions.push_back(area->Clone());
            else
                Build->DeferredReductions.assign(parts.begin(), parts.end());
            if (LayerReducible()) area = ZoomRect(area);
            Build->ZoomPreview = true;
            StartBuild();
        } else if (Build->DeferredRegionsScrolling.empty() || parts.size() > kMostHeldParts) {
            ZoomDrawing(area);
        } else {
            // The pieces waiting to be rendered are reduced once they
            // are: only what the buffer holds already is reduced now.
            for (DoubleRectPtr& part : parts) ZoomDrawing(part);
            if (LayerReducible()) area = ZoomRect(area);
        }
        ZoomRectComplete = area;
        if (held && LayerBufferCurrent(Buffers->RenderDrag)) {
            if (UseAlpha) {
                DoubleRectPtr dragArea = v->Clone();
                ZoomDragging(dragArea);
            } else {
                // A masked drag layer keeps its coverage only while it
                // is drawn: the host draws the part in view again.
                invalidateDrag(v->left(), v->top(), v->width(), v->height());
            }
        }
    } else {
        ZoomRectComplete = nullptr;
    }
}

namespace {

// Largest piece of a deferred region rendered at once, content pixels a side.
constexpr double kBuildPiece = 256;
// Most pieces a zoom change defers: beyond it (content far larger than the
// usual buffers, with a raised picture limit) the pieces are larger.
constexpr std::size_t kMostBuildPieces = 4096;
// Wall time a build tick may spend rendering before it waits for the next.
constexpr double kBuildTickMs = 8;
// Period of the build timer.
constexpr std::int32_t kBuildPeriodMs = 5;
// Time the zoom has to stay put before an enlarged view is smoothed: longer
// than the gap between the steps of a wheel or pinch zoom.
constexpr std::int32_t kZoomSettleMs = 150;
// What drawing the view from the overview is taken to cost before it was
// ever measured (ms).
constexpr double kPreviewGuessMs = 0.3;

}  // namespace

void Driftpane::DeferRegionsInView(const DoubleRect& view) {
    // Content that cannot be buffered is drawn directly: nothing to build,
    // and the regions stay listed (however far out the view reaches).
    if (!mScrollingLayerSize || !ContentBuffered()) return;
    // The parts in view, in pieces, so that a tick renders only what fits
    // in it; the rest stays listed until it comes into view. The parts lie
    // within the layer, which the buffers hold: their pieces are as many as
    // the buffers hold pieces, and never more than kMostBuildPieces.
    const std::vector<DoubleRectPtr> parts = Regions->InvalidRegionsScrolling.TakeVisible(view);
    double area = 0;
    for (const DoubleRectPtr& e : parts) area += std::max(0.0, e->width()) * std::max(0.0, e->height());
    const double side = std::max(kBuildPiece, std::sqrt(area / double(kMostBuildPieces)));
    for (const DoubleRectPtr& e : parts) {
        const std::size_t room = kMostBuildPieces - std::min(kMostBuildPieces, Build->DeferredRegionsScrolling.size());
        for (DoubleRectPtr& piece : Vantry::RectTiles(*e, side, std::max<std::size_t>(1, room)))
            Build->DeferredRegionsScrolling.push_back(std::move(piece));
    }
    if (Build->DeferredRegionsScrolling.empty()) return;
    Build->DeferredBuffer = Buffers->RenderImage;
    StartBuild();
}

void Driftpane::StartBuild() {
    if (!Build->BuildTimer) {
        Build->BuildTimer = std::make_unique<host::Timer>();
        Build->BuildTimer->setPeriod(kBuildPeriodMs);
        Build->BuildTimer->setAction([this](host::Timer& t) { BuildTimerRun(t); });
    }
    Build->BuildTimer->setMode(host::Timer::Mode::Multiple);
}

std::vector<Driftpane::DoubleRectPtr> Driftpane::HeldParts(const DoubleRect& area) const {
    // Beyond kStopHeldParts the caller reduces the area whole: the rest of
    // the subtraction is not needed.
    const std::vector<DoubleRectPtr> holes(Build->DeferredRegionsScrolling.begin(),
                                           Build->DeferredRegionsScrolling.end());
    return Vantry::RectsOutside({area.Clone()}, holes, kStopHeldParts);
}

void Driftpane::ResumeDeferredRegions() {
    for (const DoubleRectPtr& e : Build->DeferredRegionsScrolling) Regions->InvalidRegionsScrolling.push_back(e);
    Build->DeferredRegionsScrolling.clear();
    if (Build->BuildTimer) Build->BuildTimer->setMode(host::Timer::Mode::Off);
}

void Driftpane::BuildTimerRun(host::Timer& t) {
    const bool buffered = BuffersInUse(mrenderMode, mZoom);
    if (Life.Closed || !buffered || !mScrollingLayerSize || !Scroll->HasBounds()) {
        // Nothing to build into: the regions wait in the list as others do.
        if (!Life.Closed) ResumeDeferredRegions();
        t.setMode(host::Timer::Mode::Off);
        if (!Life.Closed && (Build->ZoomPreview || Build->DirectUntilBuilt)) {
            Build->ZoomPreview = false;
            Build->DirectUntilBuilt = false;
            Build->DeferredReductions.clear();
            Invalidate(true);
        }
        return;
    }
    // Nothing is rendered while the control cannot be seen: the build goes
    // on once it is shown (VisibilityChanged).
    if (!Visible()) {
        t.setMode(host::Timer::Mode::Off);
        return;
    }
    const std::shared_ptr<bool> alive = Life.Alive;
    if (Build->DirectUntilBuilt) {
        // The host drew the first frame: the buffers are set up now, and the
        // screen goes on showing the host's drawing of what they miss.
        Build->DirectUntilBuilt = false;
        if (mScrollingLayerSize->Width > 0)
            BufferZoomedView(Scroll->Rect().width() / mScrollingLayerSize->Width, false);
        if (Gone(alive, this)) return;
        if (Build->DeferredRegionsScrolling.empty() && Build->DeferredReductions.empty()) {
            t.setMode(host::Timer::Mode::Off);
            Invalidate(true);
            return;
        }
    }
    // A buffer made anew since (by the refresh run) was rendered whole.
    if (Buffers->RenderImage && Buffers->RenderImage != Build->DeferredBuffer.lock())
        Build->DeferredRegionsScrolling.clear();
    const double start = t.Now();
    // The parts the buffer holds are reduced first: they take no rendering.
    // A piece out of view still changes the reduced copy's pixels around it
    // (RepaintReducedInView).
    while (!Build->DeferredReductions.empty() && t.Now() - start < kBuildTickMs) {
        DoubleRectPtr area = Build->DeferredReductions.front();
        Build->DeferredReductions.pop_front();
        ZoomDrawing(area);
        RepaintReducedInView(area);
    }
    while (!Build->DeferredRegionsScrolling.empty() && t.Now() - start < kBuildTickMs) {
        DoubleRectPtr area = Build->DeferredRegionsScrolling.front();
        Build->DeferredRegionsScrolling.pop_front();
        // A buffer that is made anew is rendered whole at once.
        const bool whole = !LayerBufferCurrent(Buffers->RenderImage);
        RedrawScollingLayer(area);
        if (Gone(alive, this)) return;
        RepaintReducedInView(area);
        if (whole && LayerBufferCurrent(Buffers->RenderImage)) Build->DeferredRegionsScrolling.clear();
    }
    if (!Build->DeferredRegionsScrolling.empty() || !Build->DeferredReductions.empty()) return;
    t.setMode(host::Timer::Mode::Off);
    // Everything is buffered: from now on the screen is painted from it.
    Build->ZoomPreview = false;
    Invalidate(true);
}

void Driftpane::RepaintReducedInView(const DoubleRectPtr& area) {
    if (!area || mZoom >= 1 || !Scroll->HasBounds()) return;
    const DoubleRect s = ShownViewport().ToView(*area);
    if (s.Intersects(DoubleRect(0, 0, Width(), Height()))) invalidateArea(std::make_shared<DoubleRect>(s));
}

bool Driftpane::DirectFirstFrameCheaper(double z) const {
    if (!(Build->DirectViewMs >= 0) || !(Build->DirectViewArea > 0) || !mScrollingLayerSize) return false;
    const host::Size& size = *mScrollingLayerSize;
    if (size.Width <= 0 || size.Height <= 0) return false;
    // The content the view shows at z, against what it showed when measured.
    const double area = std::min<double>(size.Width, Width() / z) * std::min<double>(size.Height, Height() / z);
    const double direct = Build->DirectViewMs * area / Build->DirectViewArea;
    return direct < (Build->PreviewMs >= 0 ? Build->PreviewMs + Build->PreviewSetupMs : kPreviewGuessMs);
}

void Driftpane::StartZoomSettling() {
    Build->ZoomSettling = true;
    if (!Build->ZoomSettleTimer) {
        Build->ZoomSettleTimer = std::make_unique<host::Timer>();
        Build->ZoomSettleTimer->setPeriod(kZoomSettleMs);
        Build->ZoomSettleTimer->setAction([this](host::Timer& t) { ZoomSettled(t); });
    }
    // Off and on again: the countdown restarts with every change.
    Build->ZoomSettleTimer->setMode(host::Timer::Mode::Off);
    Build->ZoomSettleTimer->setMode(host::Timer::Mode::Single);
}

void Driftpane::ZoomSettled(host::Timer&) {
    if (Life.Closed || !Build->ZoomSettling) return;
    Build->ZoomSettling = false;
    // Only a view that was enlarged without smoothing needs painting again.
    if (mrenderMode == Mode::Raster && mZoom > 1 && Interpolation) PlatformInvalidate(0, 0, Width(), Height(), false);
}

void Driftpane::SetZoomPoint(const DoubleRectPtr& bounds) {
    const DoubleRect& b = host::Deref(bounds, "bounds");
    auto c = [this](double edge, double extent) { return Int32((-edge + extent / 2) / mZoom); };
    if (!mZoomPoint) mZoomPoint = std::make_shared<host::Point>(c(b.left(), Width()), c(b.top(), Height()));
    auto p = std::make_shared<host::Point>(*mZoomPoint);
    if (b.left() < 1) p->X = c(b.left(), Width());
    if (b.top() < 1) p->Y = c(b.top(), Height());
    mZoomPoint = p;
}

Driftpane::Int32 Driftpane::GetMinMultiple(double x) {
    // The first n whose multiple of x is a whole number. The search is
    // bounded: for a factor with no small whole multiple the closest one
    // within the bound is taken.
    std::int32_t best = 1;
    double bestError = 1e300;
    for (std::int32_t n = 1; n <= kMinMultipleSearch; ++n) {
        const double p = n * x;
        if (double(Int32(p)) == p) return n;
        const double error = std::abs(p - std::round(p));
        if (error < bestError) {
            bestError = error;
            best = n;
        }
    }
    return best;
}

Driftpane::DoubleRectPtr Driftpane::ZoomRect(DoubleRectPtr& area) {
    DoubleRect& a = host::Deref(area, "area");
    const double z = mZoom;
    if (z == 1) return area;
    const double grow = std::max(1.0, 1 / z);
    a.setLeft(a.left() - grow);
    a.setTop(a.top() - grow);
    a.setWidth(a.width() + std::max(2.0, 2 / z));
    a.setHeight(a.height() + std::max(2.0, 2 / z));

    // Edges on whole pixels of the reduced copy, device pixels included: a
    // piece reduced later then leaves the pixels of its neighbours as they
    // were (an edge inside a device pixel would blend it anew).
    const std::int32_t m = std::lcm(std::max<std::int32_t>(1, MinMultiple), GetMinMultiple(z * BufferRatio()));
    const std::int32_t L = Int32(a.left() - (Int32(a.left()) % m));
    const std::int32_t T = Int32(a.top() - (Int32(a.top()) % m));
    const std::int32_t wa = Int32(a.width() + (a.left() - L));
    const std::int32_t wd = wa + m - (wa % m);
    const std::int32_t hb = Int32(a.height() + (a.top() - T));
    const std::int32_t ht = hb + m - (hb % m);

    a.setLeft(L * z);
    a.setTop(T * z);
    a.setWidth(wd * z);
    a.setHeight(ht * z);
    return DoubleRect::New(L, T, wd, ht);
}

void Driftpane::DrawScaledImage(host::Picture& source, host::Picture& destination, Int32 x, Int32 y, Int32 width,
                                Int32 height, double scale) {
    const std::int32_t x0 = Int32(std::max(0, x));
    const std::int32_t w = Int32(std::min<double>(width, scale * source.Width() - std::max(0, x)));
    const std::int32_t y0 = Int32(std::max(0, y));
    const std::int32_t h = Int32(std::min<double>(height, scale * source.Height() - std::max(0, y)));
    if (w < 1 || h < 1) return;
    host::RGBSurface& in = source.RGBSurface();
    host::RGBSurface& out = destination.RGBSurface();
    // In device pixels: both pictures have the same ratio.
    const double r = destination.DevicePixelRatio();
    const std::int32_t i0 = Int32(std::floor(x0 * r)), i1 = Int32(std::ceil((x0 + w) * r));
    const std::int32_t j0 = Int32(std::floor(y0 * r)), j1 = Int32(std::ceil((y0 + h) * r));
    out.CopyScaled(in, i0, j0, i1, j1, scale);
}

namespace {

struct IntRect {
    std::int32_t x, y, w, h;
};
IntRect edges(const Vantry::DoubleRect& r) {
    return {Int32(r.left()), Int32(r.top()), Int32(r.width()), Int32(r.height())};
}

}  // namespace

// Makes sure `scaled` is a reduced copy of the kind and size that the
// current UseAlpha asks for: an alpha picture of the layer's size, or a
// 32-bit picture the size of the zoomed content with a transparent mask.
bool Driftpane::EnsureReducedCopy(host::PicturePtr& scaled) {
    try {
        MakeReducedCopy(scaled);
        return true;
    } catch (const host::PictureError& e) {
        // Within the same limit as the layers; without a reduced copy the
        // layers are drawn directly.
        LayerBuffersUnavailable("reduced copy", *mScrollingLayerSize, e.what());
        return false;
    } catch (const std::bad_alloc&) {
        LayerBuffersUnavailable("reduced copy", *mScrollingLayerSize, "out of memory");
        return false;
    }
}

void Driftpane::MakeReducedCopy(host::PicturePtr& scaled) {
    const host::Size& size = host::Deref(mScrollingLayerSize, "scrolling layer size");
    const double ratio = BufferRatio();
    // The zoomed content's size: the reduced copy needs no more.
    const host::Rect px = Scroll->Rect().Rect();
    const int w = std::max(1, std::min(size.Width, px.Width)), h = std::max(1, std::min(size.Height, px.Height));
    if (UseAlpha) {
        if (!scaled || !scaled->HasAlphaChannel() || scaled->Width() != w || scaled->Height() != h ||
            scaled->DevicePixelRatio() != ratio) {
            scaled = host::Picture::NewAlpha(w, h, ratio);
            SetInterpolationQuality(&scaled->Graphics());
        }
    } else {
        if (!scaled || scaled->HasAlphaChannel() || scaled->Width() != px.Width || scaled->Height() != px.Height ||
            scaled->DevicePixelRatio() != ratio) {
            scaled = host::Picture::New32(px.Width, px.Height, ratio);
            WhitenMask(*scaled->Mask());
        }
    }
}

bool Driftpane::LayerReducible() {
    return Buffers->RenderImage && Buffers->RenderImage->HasAlphaChannel() == UseAlpha && ContentBuffered() &&
           Buffers->RenderImage->Width() == mScrollingLayerSize->Width &&
           Buffers->RenderImage->Height() == mScrollingLayerSize->Height;
}

void Driftpane::ZoomDrawing(DoubleRectPtr& area) {
    // A zoom-1 buffer of the other kind (UseAlpha changed since it was
    // made) or of an earlier content size is rebuilt by the next redraw;
    // nothing to reduce until then.
    if (!LayerReducible()) return;
    // Without a part known to be reduced (after the buffers were dropped)
    // the reduced copy starts from the view; the rest is reduced when it
    // comes into view (setScrollBounds).
    if (!ZoomRectComplete) ZoomRectComplete = VisibleLayerPart();
    DoubleRectPtr R = ZoomRect(area);
    const DoubleRect& a = *area;
    const DoubleRect& sb = Scroll->Rect();
    const double z = mZoom;
    if (!EnsureReducedCopy(Buffers->RenderImageScaled)) return;
    host::Picture& scaled = *Buffers->RenderImageScaled;
    const IntRect e = edges(a);

    if (UseAlpha) {
        if (NativeScaling) {
            ClipImage(&scaled, e.x, e.y, e.w, e.h, true);
            scaled.Graphics().ClearRect(e.x, e.y, e.w, e.h);
            scaled.Graphics().DrawPicture(*Buffers->RenderImage, 0, 0, Int32(sb.width()), Int32(sb.height()), 0, 0,
                                          Buffers->RenderImage->Width(), Buffers->RenderImage->Height());
            ClipImage(&scaled, e.x, e.y, e.w, e.h, false);
        } else {
            scaled.Graphics().ClearRect(e.x, e.y, e.w, e.h);
            DrawScaledImage(*Buffers->RenderImage, scaled, e.x, e.y, e.w, e.h, z);
        }
    } else {
        if (NativeScaling) {
            // The whole layer scaled under a clip to the area: only the
            // area's pixels are read and written.
            host::Picture& mask = *scaled.Mask();
            ClipImage(&mask, e.x, e.y, e.w, e.h, true);
            ClipImage(&scaled, e.x, e.y, e.w, e.h, true);
            if (!mSimulateAlpha && !Buffers->RenderImage->HasMask()) {
                // Without simulated alpha the layer is opaque: its reduction
                // covers the zoomed layer, and the layer is drawn without
                // a mask to carry.
                mask.Graphics().setForeColor(host::Color(0, 0, 0));
                mask.Graphics().FillRect(0, 0, Int32(sb.width()), Int32(sb.height()));
            } else {
                mask.Graphics().DrawPicture(*Buffers->RenderImage->Mask(), 0, 0, Int32(sb.width()), Int32(sb.height()),
                                            0, 0, Buffers->RenderImage->Width(), Buffers->RenderImage->Height());
            }
            scaled.Graphics().DrawPicture(*Buffers->RenderImage, 0, 0, Int32(sb.width()), Int32(sb.height()), 0, 0,
                                          Buffers->RenderImage->Width(), Buffers->RenderImage->Height());
            ClipImage(&scaled, e.x, e.y, e.w, e.h, false);
            ClipImage(&mask, e.x, e.y, e.w, e.h, false);
        } else {
            DrawScaledImage(*Buffers->RenderImage, scaled, e.x, e.y, e.w, e.h, z);
            DrawScaledImage(*Buffers->RenderImage->Mask(), *scaled.Mask(), e.x, e.y, e.w, e.h, z);
        }
    }
    area = R;
}

Driftpane::DoubleRectPtr Driftpane::VisibleLayerPart() const {
    const DoubleRect& b = Scroll->Rect();
    const host::Size& size = host::Deref(mScrollingLayerSize, "scrolling layer size");
    const double z = mZoom;
    return DoubleRect::New(std::max(0.0, std::floor(-b.left())) / z, std::max(0.0, std::floor(-b.top())) / z,
                           std::min<double>(size.Width, std::ceil(Width() / z)),
                           std::min<double>(size.Height, std::ceil(Height() / z)));
}

bool Driftpane::LayerBufferCurrent(const host::PicturePtr& buffer) {
    if (!buffer || !mScrollingLayerSize) return false;
    return buffer->HasAlphaChannel() == UseAlpha && buffer->Width() == mScrollingLayerSize->Width &&
           buffer->Height() == mScrollingLayerSize->Height && buffer->DevicePixelRatio() == BufferRatio() &&
           ContentBuffered();
}

void Driftpane::ZoomDragging(DoubleRectPtr& area) {
    if (!Buffers->RenderDrag || Buffers->RenderDrag->HasAlphaChannel() != UseAlpha || !ContentBuffered() ||
        Buffers->RenderDrag->Width() != mScrollingLayerSize->Width ||
        Buffers->RenderDrag->Height() != mScrollingLayerSize->Height)
        return;
    DoubleRectPtr R = ZoomRect(area);
    const DoubleRect& a = *area;
    const DoubleRect& sb = Scroll->Rect();
    const double z = mZoom;
    if (!EnsureReducedCopy(Buffers->renderDragScaled)) return;
    host::Picture& scaled = *Buffers->renderDragScaled;
    const IntRect e = edges(a);

    if (UseAlpha) {
        if (NativeScaling) {
            host::Graphics& g = scaled.Graphics();
            ClipGraphics(&g, e.x, e.y, e.w, e.h, true);
            g.ClearRect(0, 0, Int32(sb.width()), Int32(sb.height()));
            g.DrawPicture(*Buffers->RenderDrag, 0, 0, Int32(sb.width()), Int32(sb.height()), 0, 0,
                          Buffers->RenderDrag->Width(), Buffers->RenderDrag->Height());
            ClipGraphics(&g, e.x, e.y, e.w, e.h, false);
        } else {
            scaled.Graphics().ClearRect(e.x, e.y, e.w, e.h);
            DrawScaledImage(*Buffers->RenderDrag, scaled, e.x, e.y, e.w, e.h, z);
        }
    } else {
        if (NativeScaling) {
            host::Picture& mask = *scaled.Mask();
            const Int32 w = Int32(sb.width()), h = Int32(sb.height());
            ClipImage(&mask, e.x, e.y, e.w, e.h, true);
            ClipImage(&scaled, e.x, e.y, e.w, e.h, true);
            mask.Graphics().ClearRect(e.x, e.y, e.w, e.h);
            mask.Graphics().DrawPicture(*Buffers->RenderDrag->Mask(), 0, 0, w, h, 0, 0, Buffers->RenderDrag->Width(),
                                        Buffers->RenderDrag->Height());
            BlackenMask(*Buffers->RenderDrag->Mask());
            scaled.Graphics().DrawPicture(*Buffers->RenderDrag, 0, 0, w, h, 0, 0, Buffers->RenderDrag->Width(),
                                          Buffers->RenderDrag->Height());
            ClipImage(&scaled, e.x, e.y, e.w, e.h, false);
            ClipImage(&mask, e.x, e.y, e.w, e.h, false);
        } else {
            DrawScaledImage(*Buffers->RenderDrag, scaled, e.x, e.y, e.w, e.h, z);
            DrawScaledImage(*Buffers->RenderDrag->Mask(), *scaled.Mask(), e.x, e.y, e.w, e.h, z);
        }
        WhitenMask(*Buffers->RenderDrag->Mask());
    }
    area = R;
}

}  // namespace driftpane
