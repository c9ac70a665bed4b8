// Layer buffers: the rendered copies of the dynamic scrolling layer and the
// drag layer at zoom 1, rebuilt region by region by the refresh run.
//
// The host paints the scrolling layer straight into RenderImage, under a
// clip to the area; only simulated alpha (a coverage mask of the host's own)
// needs the staging picture BufferImage. A RenderImage made anew renders
// what is in view, and the rest of the layer waits in the region list until
// it scrolls into view. The drag layer has a buffer only while the host
// draws something in it.
//
// With UseAlpha the buffers are alpha pictures: whatever the host leaves
// undrawn stays transparent. Without it they are 32-bit pictures whose grey
// mask carries transparency (white transparent, black opaque): the drag
// layer always carries the host's coverage in its mask; the scrolling layer
// does so only with SimulateAlpha, and is opaque (white where nothing is
// drawn) otherwise.
//
// Content that cannot be buffered (an empty layer, or one whose buffers would
// not fit in memory) is not buffered at all: compositing then asks the host
// to draw it directly, as in Vector mode.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "driftpane/clipscope.h"
#include "driftpane/driftpane.h"
#include "host/errors.h"
#include "host/int32.h"
#include "render/layerbuffers.h"
#include "render/refreshscheduler.h"

namespace driftpane {

using host::Int32;
using Vantry::DoubleRect;

namespace {

// Layer-sized pictures the control may keep for the content: RenderImage,
// RenderDrag and the two reduced copies (which are at most layer-sized),
// and BufferImage with simulated alpha. Without alpha each one also has a
// mask of the same size.
constexpr std::int64_t kLayerPictures = 4;
constexpr std::int64_t kBytesPerPixel = 4;

// In device pixels: ratio x ratio of them for every logical pixel.
std::int64_t contentBufferBytes(const host::Size& size, bool useAlpha, bool simulated, double ratio) {
    const double pixels = std::ceil(size.Width * ratio) * std::ceil(size.Height * ratio);
    return std::int64_t(std::min(pixels, 1e15)) * kBytesPerPixel * (kLayerPictures + (simulated ? 1 : 0)) *
           (useAlpha ? 1 : 2);
}

struct IntRect {
    std::int32_t x, y, w, h;
};

IntRect edges(const DoubleRect& r) { return {Int32(r.left()), Int32(r.top()), Int32(r.width()), Int32(r.height())}; }

// The whole pixels an area touches: a piece of the layer that ends within a
// pixel renders that pixel whole, so that no pixel falls between two pieces.
Vantry::DoubleRectPtr coveringPixels(const DoubleRect& r) {
    const double l = std::floor(r.left()), t = std::floor(r.top());
    return DoubleRect::New(l, t, std::ceil(r.right()) - l, std::ceil(r.bottom()) - t);
}

bool needsPicture(const host::PicturePtr& p, const host::Size& size, bool alpha, double ratio) {
    return !p || p->Width() != size.Width || p->Height() != size.Height || p->HasAlphaChannel() != alpha ||
           p->DevicePixelRatio() != ratio;
}

host::PicturePtr newLayerPicture(const host::Size& size, bool alpha, double ratio) {
    return alpha ? host::Picture::NewAlpha(size.Width, size.Height, ratio)
                 : host::Picture::New32(size.Width, size.Height, ratio);
}

}  // namespace

bool Driftpane::ContentBuffered() {
    const host::Size& size = host::Deref(mScrollingLayerSize, "scrolling layer size");
    const bool sameSize = size == Buffers->UnbufferedLayerSize;
    const bool empty = size.Width <= 0 || size.Height <= 0;
    const std::int64_t bytes = empty ? 0 : contentBufferBytes(size, UseAlpha, !UseAlpha && mSimulateAlpha, BufferRatio());
    const bool tooLarge = bytes > host::Picture::MaxBytes();
    if (!empty && !tooLarge && !(sameSize && Buffers->LayerAllocationFailed)) return true;

    if (!sameSize) {
        Buffers->UnbufferedLayerSize = size;
        Buffers->LayerAllocationFailed = false;
        if (empty)
            host::Warn("driftpane: content of %d x %d pixels cannot be kept in layer buffers; "
                                 "its layers are drawn directly\n",
                         size.Width, size.Height);
        else
            host::Warn("driftpane: content of %d x %d pixels needs %" PRId64 " bytes of layer buffers, "
                                 "more than the limit of %" PRId64 "; its layers are drawn directly\n",
                         size.Width, size.Height, bytes, std::int64_t(host::Picture::MaxBytes()));
    }
    Buffers->RenderImage = nullptr;
    Buffers->BufferImage = nullptr;
    Buffers->RenderDrag = nullptr;
    Buffers->RenderImageScaled = nullptr;
    Buffers->renderDragScaled = nullptr;
    return false;
}

namespace {

// Runs f, turning a picture that cannot be had into a false answer.
template <class F>
bool allocated(F&& f, std::string& problem) {
    try {
        f();
        return true;
    } catch (const host::PictureError& e) {
        problem = e.what();
    } catch (const std::bad_alloc&) {
        problem = "out of memory";
    }
    return false;
}

}  // namespace

bool Driftpane::PrepareRenderImage() {
    const host::Size& size = host::Deref(mScrollingLayerSize, "scrolling layer size");
    if (!ContentBuffered()) return false;
    const double ratio = BufferRatio();
    if (!needsPicture(Buffers->RenderImage, size, UseAlpha, ratio)) return false;

    std::string problem;
    const bool ready = allocated(
        [&] {
            Buffers->RenderImage = nullptr;
            host::PicturePtr image = newLayerPicture(size, UseAlpha, ratio);
            if (UseAlpha)
                SetInterpolationQuality(&image->Graphics());
            else if (mSimulateAlpha)
                WhitenMask(*image->Mask());
            Buffers->RenderImage = image;
            // A reduced copy of the other kind cannot be updated from it.
            if (Buffers->RenderImageScaled && (Buffers->RenderImageScaled->HasAlphaChannel() != UseAlpha ||
                                               Buffers->RenderImageScaled->DevicePixelRatio() != ratio))
                Buffers->RenderImageScaled = nullptr;
        },
        problem);
    if (!ready) {
        LayerBuffersUnavailable("layer buffers", size, problem);
        return false;
    }
    return true;
}


bool Driftpane::RaiseBufferPaint(const char* what, const decltype(Events::PaintScrollingLayer)& handler,
                                 host::Graphics& g, host::Graphics* mask, const DoubleRectPtr& area, double scale,
                                 bool& threw) const {
    try {
        return raise(handler, g, mask, area, scale, 0.0, 0.0);
    } catch (const std::exception& e) {
        host::ReportException(what, e.what());
    } catch (...) {
        host::ReportException(what, "unknown exception");
    }
    threw = true;
    return false;
}

void Driftpane::RedrawScollingLayer(DoubleRectPtr& area) {
    // The host may close or destroy the control from its paint event.
    const std::shared_ptr<bool> alive = Life.Alive;
    const host::Size& size = host::Deref(mScrollingLayerSize, "scrolling layer size");
    area = coveringPixels(host::Deref(area, "area"));
    if (!ContentBuffered()) return;

    if (PrepareRenderImage()) {
        // A buffer made anew holds nothing: the rest of the layer is listed
        // and rendered once it is in view (the refresh run lists the whole
        // layer before it gets here, so this is for callers outside a run).
        const std::vector<DoubleRectPtr> rest =
            Vantry::RectSubtract(area, DoubleRect::New(0, 0, size.Width, size.Height));
        for (const DoubleRectPtr& piece : rest) Regions->InvalidRegionsScrolling.Add(piece);
        if (!rest.empty() && Regions->RefreshTimer && Regions->RefreshTimer->mode() == host::Timer::Mode::Off)
            Regions->RefreshTimer->setMode(host::Timer::Mode::Single);
    }
    if (!Buffers->RenderImage) return;  // it cannot be had: the layers are drawn directly

    const host::PicturePtr render = Buffers->RenderImage;
    const bool simulated = !UseAlpha && mSimulateAlpha;
    const IntRect e = edges(*area);
    const host::Rect areaRect(e.x, e.y, e.w, e.h);
    // A host that throws has its area drawn empty (the cleared buffer shows
    // it so), and tried once more by the next run.
    bool threw = false;
    auto afterPaint = [&] {
        if (!threw) {
            if (!Regions->FailedScrollingPaints.empty()) Regions->FailedScrollingPaints.RemoveWithin(*area);
        } else if (RefreshScheduler::RetryAfterFailedPaint(Regions->FailedScrollingPaints, area)) {
            ListScrollingAgain(area);
        }
    };

    if (!simulated) {
        // The host draws straight into the buffer, under a clip to the area:
        // only the area changes, whatever the host draws beyond it.
        Buffers->BufferImage = nullptr;
        // One painter on the buffer for the clear and all the host draws.
        host::PaintSession session(render->Graphics());
        render->Graphics().ClearRect(e.x, e.y, e.w, e.h);
        ClipScope clip(render, areaRect);
        if (mImage) render->Graphics().DrawPicture(*mImage, e.x, e.y, e.w, e.h, e.x, e.y, e.w, e.h);
        // An answer of false means the host drew nothing: the area is empty,
        // which the cleared buffer already shows; it is carried on like any
        // other area, so the reduced copy shows the area empty as well.
        RaiseBufferPaint("paint scrolling layer", events.PaintScrollingLayer, render->Graphics(), nullptr, area, 1.0,
                         threw);
        if (Gone(alive, this)) return;
        afterPaint();
    } else {
        // With simulated alpha the host draws its coverage into a mask of
        // its own, which is then carried into RenderImage's mask: a staging
        // picture is needed for that.
        std::string problem;
        const bool ready = allocated(
            [&] {
                const double ratio = BufferRatio();
                if (needsPicture(Buffers->BufferImage, size, UseAlpha, ratio)) {
                    Buffers->BufferImage = nullptr;
                    Buffers->BufferImage = newLayerPicture(size, UseAlpha, ratio);
                }
            },
            problem);
        if (!ready) {
            LayerBuffersUnavailable("layer buffers", size, problem);
            return;
        }
        const host::PicturePtr staging = Buffers->BufferImage;
        host::Picture& buffer = *staging;
        host::Graphics* mask = &buffer.Mask()->Graphics();
        WhitenMask(*buffer.Mask());

        render->Graphics().ClearRect(e.x, e.y, e.w, e.h);
        buffer.Graphics().ClearRect(e.x, e.y, e.w, e.h);
        render->Mask()->Graphics().ClearRect(e.x, e.y, e.w, e.h);

        RaiseBufferPaint("paint scrolling layer", events.PaintScrollingLayer, buffer.Graphics(), mask, area, 1.0,
                         threw);
        if (Gone(alive, this)) return;
        afterPaint();

        // Carry the host's coverage of the area into RenderImage's mask: a
        // black patch drawn through the coverage turns the mask black where
        // the host drew and leaves it white (transparent) elsewhere.
        const host::Rect part = areaRect.Intersection(host::Rect(0, 0, size.Width, size.Height));
        if (part.Width > 0 && part.Height > 0) {
            host::PicturePtr patch = host::Picture::New32(part.Width, part.Height, render->DevicePixelRatio());
            BlackenMask(*patch);
            patch->Mask()->Graphics().DrawPicture(*buffer.Mask(), 0, 0, part.Width, part.Height, part.Left, part.Top,
                                                  part.Width, part.Height);
            render->Mask()->Graphics().DrawPicture(*patch, part.Left, part.Top);
        }
        // The colours are copied without blending.
        BlackenMask(*buffer.Mask());
        render->Graphics().DrawPicture(buffer, e.x, e.y, e.w, e.h, e.x, e.y, e.w, e.h);
    }

    if (mZoom < 1)
        ZoomDrawing(area);
    else if (mZoom > 1)
        area = ZoomRect(area);
}

void Driftpane::RedrawDragLayer(DoubleRectPtr& area) {
    // The host may close or destroy the control from its paint event.
    const std::shared_ptr<bool> alive = Life.Alive;
    const host::Size& size = host::Deref(mScrollingLayerSize, "scrolling layer size");
    area = coveringPixels(host::Deref(area, "area"));
    if (!ContentBuffered()) return;

    // Without a handler nothing is ever drawn in the drag layer: it keeps
    // no buffer at all.
    if (!events.PaintDragLayer || Life.Closed) {
        Buffers->RenderDrag = nullptr;
        Buffers->renderDragScaled = nullptr;
        return;
    }

    std::string problem;
    bool fresh = false;
    const bool ready = allocated(
        [&] {
            const double ratio = BufferRatio();
            if (!needsPicture(Buffers->RenderDrag, size, UseAlpha, ratio)) return;
            Buffers->RenderDrag = nullptr;
            host::PicturePtr drag = newLayerPicture(size, UseAlpha, ratio);
            if (UseAlpha)
                SetInterpolationQuality(&drag->Graphics());
            else
                WhitenMask(*drag->Mask());
            Buffers->RenderDrag = drag;
            if (Buffers->renderDragScaled && (Buffers->renderDragScaled->HasAlphaChannel() != UseAlpha ||
                                              Buffers->renderDragScaled->DevicePixelRatio() != ratio))
                Buffers->renderDragScaled = nullptr;
            fresh = true;
        },
        problem);
    if (!ready) {
        LayerBuffersUnavailable("drag layer buffer", size, problem);
        return;
    }

    // A buffer made anew is drawn whole: the host's drag layer holds the
    // few objects being dragged, wherever they are.
    if (fresh) area = DoubleRect::New(0, 0, size.Width, size.Height);
    const host::PicturePtr dragPicture = Buffers->RenderDrag;
    host::Picture& drag = *dragPicture;
    const IntRect e = edges(*area);
    bool drawn = false;
    bool threw = false;
    {
        // One painter on the buffer for the clear and all the host draws.
        host::PaintSession session(drag.Graphics());
        if (!fresh) drag.Graphics().ClearRect(e.x, e.y, e.w, e.h);
        host::Graphics* mask = nullptr;
        if (!UseAlpha) {
            mask = &drag.Mask()->Graphics();
            if (!fresh) WhitenMask(*drag.Mask());
        }
        drawn = RaiseBufferPaint("paint drag layer", events.PaintDragLayer, drag.Graphics(), mask, area, 1.0, threw);
    }
    if (Gone(alive, this)) return;
    if (threw) {
        // The area is drawn empty, and tried once more by the next run; the
        // rest of the layer stays as it is.
        if (RefreshScheduler::RetryAfterFailedPaint(Regions->FailedDragPaints, area)) {
            Regions->InvalidRegionsDrag.Add(area->Clone());
            if (Regions->RefreshTimer && Regions->RefreshTimer->mode() == host::Timer::Mode::Off)
                Regions->RefreshTimer->setMode(host::Timer::Mode::Single);
        }
        drawn = true;
    } else if (!Regions->FailedDragPaints.empty()) {
        Regions->FailedDragPaints.RemoveWithin(*area);
    }
    if (drawn) {
        if (mZoom < 1)
            ZoomDragging(area);
        else if (mZoom > 1)
            area = ZoomRect(area);
        return;
    }

    // Nothing in the drag layer: it is empty as a whole, and needs no buffer
    // until the host draws in it again.
    Buffers->RenderDrag = nullptr;
    Buffers->renderDragScaled = nullptr;
}

void Driftpane::LayerBuffersUnavailable(const char* which, const host::Size& size, const std::string& problem) {
    host::Warn("driftpane: no %s for content of %d x %d pixels (%s); its layers are drawn directly\n",
                 which, size.Width, size.Height, problem.c_str());
    Buffers->UnbufferedLayerSize = size;
    Buffers->LayerAllocationFailed = true;
    ContentBuffered();
}

double Driftpane::BufferRatio() const {
    const double r = DevicePixelRatio();
    return std::isfinite(r) && r > 0 ? r : 1;
}

}  // namespace driftpane
