// Paint compositing: every area the platform asks for is composed from the
// layers, back to front: backdrop, scrolling picture, dynamic scrolling
// layer, drag layer, the host's overlay, the static overlay picture and the
// scrollers.
//
// Below a zoom of 1 the content layers come from their reduced copies
// (Raster, Hybrid) or from the host directly (Vector). At a zoom of 1 or more
// Raster mode copies the visible content at zoom 1 into the zoom buffer and
// enlarges that once per area; Vector and Hybrid ask the host to draw.
//
// Every clip set here is undone by a scope guard, so the graphics leaves each
// area with the state it came in with, also when a host handler throws.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "driftpane/driftpane.h"
#include "host/errors.h"
#include "host/int32.h"
#include "scroller/scroller.h"

using host::Int32;
using Vantry::DoubleRect;

namespace {

// Runs an action when the scope ends, however it ends.
template <class F>
class ScopeExit {
public:
    explicit ScopeExit(F f) : f_(std::move(f)) {}
    ~ScopeExit() { f_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F f_;
};

// Draws a picture unscaled at an area (destination and source alike).
void drawAt(host::Graphics& g, const host::Picture& p, const host::Rect& a) {
    g.DrawPicture(p, a.Left, a.Top, a.Width, a.Height, a.Left, a.Top, a.Width, a.Height);
}

// Draws a source rectangle given in doubles into an area.
void drawInto(host::Graphics& g, const host::Picture& p, const host::Rect& a, double sx, double sy, double sw,
              double sh) {
    g.DrawPicture(p, a.Left, a.Top, a.Width, a.Height, Int32(sx), Int32(sy), Int32(sw), Int32(sh));
}

}  // namespace

void Driftpane::Paint(host::Graphics& g, const std::vector<host::Rect>& areas) {
    SetInterpolationQuality(&g);
    AdjustBounds();
    ViewBufferGraphics = &g;
    // The paint's graphics lives no longer than the paint.
    ScopeExit forgetGraphics([this] { ViewBufferGraphics = nullptr; });

    const double z = mZoom;
    const Int32 W = Width();
    const Int32 H = Height();
    std::vector<host::Rect> list;
    if (!(z >= 1 && !UseAlpha)) list = areas;
    if (list.empty()) list.emplace_back(0, 0, W, H);

    const bool simulated = !UseAlpha && mSimulateAlpha;
    // The content layers are drawn by the host when the mode keeps no
    // buffers at this zoom, or when the content cannot be buffered.
    const bool buffersInUse = mrenderMode == Mode::Raster || (mrenderMode == Mode::Hybrid && z < 1);
    const bool direct = !buffersInUse || !mScrollingLayerSize || !ContentBuffered();
    host::Graphics* const noMask = nullptr;

    // Clips a graphics until the returned guard goes out of scope.
    auto clip = [this](host::Graphics& target, double x, double y, double w, double h) {
        ClipGraphics(&target, Int32(x), Int32(y), Int32(w), Int32(h), true);
        return ScopeExit([this, &target] { ClipGraphics(&target, 0, 0, 0, 0, false); });
    };

    // Copies the visible content at zoom 1 into the zoom buffer, limited to
    // the content pixels under area A. Its pixel (0, 0) is the content pixel
    // r.Left, r.Top (the visible area's top left corner, rounded down).
    auto buildZoomBuffer = [&](const host::Rect& A, const host::Rect& r) -> bool {
        const Int32 bw = Int32(r.Width + z);
        const Int32 bh = Int32(r.Height + z);
        if (!ZoomBuffer || ZoomBuffer->Width() != bw || ZoomBuffer->Height() != bh ||
            ZoomBuffer->HasAlphaChannel() != UseAlpha) {
            ZoomBuffer = nullptr;
            const char* problem = nullptr;
            std::string what;
            try {
                host::PicturePtr p = UseAlpha ? host::Picture::NewAlpha(bw, bh) : host::Picture::New32(bw, bh);
                if (UseAlpha) SetInterpolationQuality(&p->Graphics());
                ZoomBuffer = p;
            } catch (const host::PictureError& e) {
                what = e.what();
                problem = what.c_str();
            } catch (const std::bad_alloc&) {
                problem = "out of memory";
            }
            if (problem) {
                if (!ZoomBufferFailed)
                    host::Warn("driftpane: no zoom buffer of %d x %d pixels (%s); the content is drawn "
                                         "directly\n",
                                 bw, bh, problem);
                ZoomBufferFailed = true;
                return false;
            }
            ZoomBufferFailed = false;
        }
        host::Graphics& zg = ZoomBuffer->Graphics();
        zg.ClearRect(0, 0, r.Width, r.Height);
        auto bufferClip = clip(zg, std::floor(A.Left / z) - 1, std::floor(A.Top / z) - 1, std::ceil(A.Width / z) + 3,
                               std::ceil(A.Height / z) + 3);
        if (simulated) {
            if (BackdropImage)
                zg.DrawPicture(*BackdropImage, 0, 0, r.Width, r.Height, 0, 0, Int32(r.Width * z),
                               Int32(r.Height * z));
            if (mImage) zg.DrawPicture(*mImage, 0, 0, r.Width, r.Height, r.Left, r.Top, r.Width, r.Height);
        }
        if (RenderImage) zg.DrawPicture(*RenderImage, 0, 0, r.Width, r.Height, r.Left, r.Top, r.Width, r.Height);
        if (RenderDrag) zg.DrawPicture(*RenderDrag, 0, 0, r.Width, r.Height, r.Left, r.Top, r.Width, r.Height);
        return true;
    };

    for (const host::Rect& A : list) {
        auto areaClip = clip(g, A.Left, A.Top, A.Width, A.Height);
        g.ClearRect(A.Left, A.Top, A.Width, A.Height);

        if (!mbounds) {
            // No content yet: only the layers that do not scroll.
            if (BackdropImage) drawAt(g, *BackdropImage, A);
        } else if (z < 1) {
            const DoubleRect& sb = *mbounds;
            if (BackdropImage) drawAt(g, *BackdropImage, A);
            DoubleRectPtr R = DoubleRect::New(A.Left - sb.left(), A.Top - sb.top(), A.Width, A.Height);
            RelativeArea = R;
            auto drawScrollingImage = [&] {
                drawInto(g, *mImage, A, R->left() / z, R->top() / z, R->width() / z, R->height() / z);
            };
            if (simulated && mImage) drawScrollingImage();
            if (direct) {
                if (mImage) drawScrollingImage();
                DoubleRectPtr V = DoubleRect::New(-sb.left() / z, -sb.top() / z, W / z, H / z);
                RelativeArea = V;
                auto contentClip = clip(g, std::max<double>(sb.left(), A.Left), std::max<double>(sb.top(), A.Top),
                                        std::min<double>(sb.width(), A.Width), std::min<double>(sb.height(), A.Height));
                raise(events.PaintScrollingLayer, g, noMask, V, z, V->left(), V->top());
                raise(events.PaintDragLayer, g, noMask, V, z, V->left(), V->top());
            } else {
                if (RenderImageScaled) drawInto(g, *RenderImageScaled, A, R->left(), R->top(), R->width(), R->height());
                if (renderDragScaled) drawInto(g, *renderDragScaled, A, R->left(), R->top(), R->width(), R->height());
            }
        } else {
            const DoubleRect& sb = *mbounds;
            DoubleRectPtr V = DoubleRect::New(-sb.left() / z, -sb.top() / z, W / z, H / z);
            RelativeArea = V;
            const host::Rect r = V->Rect();
            const bool fromHost = direct || !buildZoomBuffer(A, r);

            if (!simulated && BackdropImage) drawAt(g, *BackdropImage, A);
            auto contentClip = clip(g, std::max(0.0, sb.left()), std::max(0.0, sb.top()),
                                    std::min<double>(sb.width() - 1, W), std::min<double>(sb.height() - 1, H));
            if (fromHost) {
                if (BackdropImage) drawAt(g, *BackdropImage, A);
                if (mImage)
                    drawInto(g, *mImage, A, (A.Left - sb.left()) / z, (A.Top - sb.top()) / z, A.Width / z,
                             A.Height / z);
                raise(events.PaintScrollingLayer, g, noMask, V, z, V->left(), V->top());
                raise(events.PaintDragLayer, g, noMask, V, z, V->left(), V->top());
            } else {
                // Enlarged at exactly the zoom: the buffer holds one content
                // pixel more than the visible width (and height), which
                // covers the fraction of a pixel scrolled off at the left.
                const double offsetX = (V->left() - r.Left) * z;
                const double offsetY = (V->top() - r.Top) * z;
                g.DrawPicture(*ZoomBuffer, Int32(std::floor(-offsetX)), Int32(std::floor(-offsetY)),
                              Int32(r.Width * z), Int32(r.Height * z), 0, 0, r.Width, r.Height);
            }
        }

        raise(events.PaintOverlayLayer, g, noMask, A);
        if (mOverlayImage) drawAt(g, *mOverlayImage, A);
        for (const std::shared_ptr<Scroller>& s : {ScrollH, ScrollV})
            if (s && s->Opacity() > 0 && s->Bounds && s->Bounds->Intersects(A)) s->DrawInto(g);
    }
}
