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
#include <numeric>
#include <string>
#include <utility>

#include "driftpane/driftpane.h"
#include "driftpane/scrollmodel.h"
#include "host/errors.h"
#include "host/int32.h"
#include "host/timer.h"
#include "render/drawahead.h"
#include "render/layerbuffers.h"
#include "render/refreshscheduler.h"
#include "render/screenrecord.h"
#include "render/underthumbs.h"
#include "render/zoombuild.h"
#include "scroller/scroller.h"

namespace driftpane {

using host::Int32;
using Vantry::DoubleRect;

namespace {

// A rectangle on whole pixels as the framework's.
host::Rect WholeRect(const Vantry::DoubleRect& r) {
    return host::Rect(host::Int32(r.left()), host::Int32(r.top()), host::Int32(r.width()), host::Int32(r.height()));
}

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

}  // namespace

bool Driftpane::FollowScreenRatio() {
    const double ratio = BufferRatio();
    const host::PicturePtr& existing = Buffers->RenderImage ? Buffers->RenderImage : Buffers->RenderDrag;
    if (!existing || existing->DevicePixelRatio() == ratio) return false;
    // Rebuilt at once, in the device pixels of the new screen.
    Refresh(false);
    RefreshTimerRun(Regions->RefreshTimer.get());
    return true;
}

void Driftpane::Paint(host::Graphics& g, const std::vector<host::Rect>& areas) {
    // The host may close or destroy the control from any event raised
    // here: the paint stops at once then, touching nothing of the control.
    const std::shared_ptr<bool> alive = Life.Alive;
    bool wholeControl = false;
    Ahead->Budget.StartFrame();
    if (!PrepareFrame(wholeControl)) return;
    Compose(g, areas, wholeControl, alive);
}

bool Driftpane::PrepareFrame(bool& wholeControl) {
    const std::shared_ptr<bool> alive = Life.Alive;
    AdjustBounds();
    if (Gone(alive, this) || !RenderPendingInView()) return false;
    wholeControl = FollowScreenRatio();
    return !Gone(alive, this);
}

void Driftpane::Compose(host::Graphics& g, const std::vector<host::Rect>& areas, bool wholeControl,
                        const std::shared_ptr<bool>& alive) {
    SetInterpolationQuality(&g);
    // Painting in another layout than the one the screen is known to show
    // (the bounds were changed without a repaint of the whole control):
    // the screen can no longer be shifted until it is repainted whole.
    if (!ScreenLayout::SameLayout(OnScreen->Screen, CurrentLayout())) OnScreen->Screen.known = false;
    Buffers->ViewBufferGraphics = &g;
    // The paint's graphics lives no longer than the paint.
    ScopeExit forgetGraphics([this, alive] {
        if (*alive) Buffers->ViewBufferGraphics = nullptr;
    });

    const double z = mZoom;
    const Int32 W = Width();
    const Int32 H = Height();
    std::vector<host::Rect> list;
    if (!(z >= 1 && !UseAlpha) && !wholeControl) list = areas;
    if (list.empty()) list.emplace_back(0, 0, W, H);

    // Device pixels per logical pixel of the target: pictures are placed on
    // whole device pixels.
    const double ratio = g.DevicePixelRatio() > 0 ? g.DevicePixelRatio() : 1;
    auto snap = [ratio](double v) { return std::round(v * ratio) / ratio; };

    const bool simulated = !UseAlpha && mSimulateAlpha;
    // The content layers are drawn by the host when the mode keeps no
    // buffers at this zoom, or when the content cannot be buffered.
    const bool buffersInUse = BuffersInUse(mrenderMode, z);
    // After a zoom change below 1 the content in view that the buffers do
    // not hold yet is rendered piece by piece: until then the host draws
    // those pieces directly, and the rest comes from the reduced copies
    // (all of it from the host when there is no reduced copy to show).
    const bool building = z < 1 && !Build->DeferredRegionsScrolling.empty();
    // Until then, when the zoom change found an overview of the whole layer,
    // the content in view comes from it instead.
    const bool preview = z < 1 && Build->ZoomPreview && Build->Overview && OverviewKept();
    const bool direct =
        !preview &&
        (!buffersInUse || !mScrollingLayerSize || !ContentBuffered() || (z < 1 && Build->DirectUntilBuilt) ||
         (building && (!UseAlpha || !Buffers->RenderImageScaled || !LayerBufferCurrent(Buffers->RenderImage))));
    // The pieces still waiting (content coordinates), joined along rows and
    // then down columns of the same span, so that the host is asked for a
    // few areas rather than for every piece.
    std::vector<DoubleRect> waiting;
    if (building && !direct && !preview) {
        std::vector<DoubleRect> rows;
        for (const DoubleRectPtr& e : Build->DeferredRegionsScrolling) {
            if (!rows.empty() && rows.back().top() == e->top() && rows.back().height() == e->height() &&
                rows.back().right() == e->left())
                rows.back().setWidth(rows.back().width() + e->width());
            else
                rows.push_back(*e);
        }
        for (const DoubleRect& r : rows) {
            auto above = std::find_if(waiting.begin(), waiting.end(), [&](const DoubleRect& w) {
                return w.left() == r.left() && w.width() == r.width() && w.bottom() == r.top();
            });
            if (above != waiting.end())
                above->setHeight(above->height() + r.height());
            else
                waiting.push_back(r);
        }
    }
    host::Graphics* const noMask = nullptr;
    // Content in view that the buffers do not hold yet while the content
    // moves: shown from the overview until it is drawn.
    const std::vector<DoubleRect> standIns = direct || preview ? std::vector<DoubleRect>{} : StandInAreas();
    // Where the host draws the content at every paint (Hybrid from zoom 1
    // on), a frame keeps to the budget while the content moves.
    const bool directBudget = direct && DirectBudgetApplies() && InMotion();

    // Clips a graphics until the returned guard goes out of scope.
    // The guard restores the graphics alone, also after the control is gone.
    auto clip = [this](host::Graphics& target, double x, double y, double w, double h) {
        ClipGraphics(&target, Int32(x), Int32(y), Int32(w), Int32(h), true);
        return ScopeExit([&target] { target.RestoreState(); });
    };

    // Copies the visible content at zoom 1 into the zoom buffer, limited to
    // the content pixels under area A (with a margin for smoothing). Its
    // pixel (0, 0) is the content pixel r.Left, r.Top (the visible area's
    // top left corner, rounded down). The buffer carries transparency, so
    // whatever lies below the content shows through it.
    auto buildZoomBuffer = [&](const host::Rect& A, const host::Rect& r) -> bool {
        const Int32 bw = r.Width;
        const Int32 bh = r.Height;
        if (!Buffers->ZoomBuffer || Buffers->ZoomBuffer->Width() != bw || Buffers->ZoomBuffer->Height() != bh ||
            !Buffers->ZoomBuffer->HasAlphaChannel() || Buffers->ZoomBuffer->DevicePixelRatio() != ratio) {
            Buffers->ZoomBuffer = nullptr;
            const char* problem = nullptr;
            std::string what;
            try {
                host::PicturePtr p = host::Picture::NewAlpha(bw, bh, ratio);
                SetInterpolationQuality(&p->Graphics());
                Buffers->ZoomBuffer = p;
            } catch (const host::PictureError& e) {
                what = e.what();
                problem = what.c_str();
            } catch (const std::bad_alloc&) {
                problem = "out of memory";
            }
            if (problem) {
                if (!Buffers->ZoomBufferFailed)
                    host::Warn("driftpane: no zoom buffer of %d x %d pixels (%s); the content is drawn "
                                         "directly\n",
                                 bw, bh, problem);
                Buffers->ZoomBufferFailed = true;
                return false;
            }
            Buffers->ZoomBufferFailed = false;
        }
        host::Graphics& zg = Buffers->ZoomBuffer->Graphics();
        // The area in buffer pixels: buffer x = (view x - sb.left) / z - r.Left.
        const DoubleRect sb = ShownBounds();
        const double bx = std::floor((A.Left - sb.left()) / z) - r.Left;
        const double by = std::floor((A.Top - sb.top()) / z) - r.Top;
        constexpr int kMargin = 3;
        auto bufferClip = clip(zg, bx - kMargin, by - kMargin, std::ceil(A.Width / z) + 2 * kMargin + 1,
                               std::ceil(A.Height / z) + 2 * kMargin + 1);
        zg.ClearRect(0, 0, bw, bh);
        if (simulated && mImage) zg.DrawPicture(*mImage, 0, 0, bw, bh, r.Left, r.Top, bw, bh);
        if (Buffers->RenderImage) zg.DrawPicture(*Buffers->RenderImage, 0, 0, bw, bh, r.Left, r.Top, bw, bh);
        if (Buffers->RenderDrag) zg.DrawPicture(*Buffers->RenderDrag, 0, 0, bw, bh, r.Left, r.Top, bw, bh);
        return true;
    };

    // The content's edges on screen, within the control, on whole device
    // pixels.
    struct Edges {
        double l, t, r, b;
    };
    auto contentOnScreen = [&] {
        const DoubleRect sb = ShownBounds();
        return Edges{snap(std::max(0.0, sb.left())), snap(std::max(0.0, sb.top())),
                     snap(std::min<double>(W, sb.right())), snap(std::min<double>(H, sb.bottom()))};
    };
    // Whether an area lies wholly within them.
    auto contentCovers = [&](const host::Rect& A) {
        const Edges c = contentOnScreen();
        return A.Left >= c.l && A.Top >= c.t && double(A.Left) + A.Width <= c.r && double(A.Top) + A.Height <= c.b;
    };

    // The stand-ins under an area: the overview enlarged, over what the
    // buffers show there (the content's corner at sl, st).
    auto drawStandIns = [&](const host::Rect& A, double sl, double st) {
        if (standIns.empty()) return;
        const host::Picture& o = *Build->Overview;
        const double k = z / Build->OverviewScale;
        for (const DoubleRect& c : standIns) {
            const double l = std::max<double>(A.Left, std::floor(sl + c.left() * z));
            const double t = std::max<double>(A.Top, std::floor(st + c.top() * z));
            const double r = std::min<double>(double(A.Left) + A.Width, std::ceil(sl + c.right() * z));
            const double b = std::min<double>(double(A.Top) + A.Height, std::ceil(st + c.bottom() * z));
            if (!(r > l) || !(b > t)) continue;
            auto partClip = clip(g, l, t, r - l, b - t);
            g.ClearRect(Int32(l), Int32(t), Int32(r - l), Int32(b - t));
            if (BackdropImage) drawAt(g, *BackdropImage, A);
            g.DrawPictureAt(o, sl, st, o.Width() * k, o.Height() * k, 0, 0, o.Width(), o.Height());
        }
    };

    // Whether the overlay handler drew anywhere: a shift of the screen would
    // carry its drawing along.
    bool overlayDrew = false;
    const bool wholeView = std::any_of(list.begin(), list.end(), [&](const host::Rect& a) {
        return CoversView(a.Left, a.Top, a.Width, a.Height);
    });
    // Where the host draws the content, what lies under the thumbs' tracks
    // is kept (render/underthumbs.h): the old place of a thumb that a shift
    // carried away is put back from it, and the host draws the rest.
    // The thumbs' old places are drawn last: what the other areas (the
    // strips a shift uncovered) draw along the tracks is held by then.
    const bool keepUnder = KeepUnderThumbs(direct, ratio);
    std::vector<DoubleRect> later, first;
    if (keepUnder) {
        std::vector<host::Rect> drawnFirst;
        for (const host::Rect& A : list) {
            // Only what lies in the view is painted.
            const DoubleRect a = *DoubleRect(A.Left, A.Top, A.Width, A.Height).Intersection(DoubleRect(0, 0, W, H));
            if (!(a.width() > 0) || !(a.height() > 0)) continue;
            if (std::any_of(OnScreen->ThumbRepairs.begin(), OnScreen->ThumbRepairs.end(),
                            [&](const DoubleRect& r) { return r.Contains(a); }))
                later.push_back(a);
            else
                drawnFirst.push_back(WholeRect(a)), first.push_back(a);
        }
        list = drawnFirst;
    }
    OnScreen->ThumbRepairs.clear();
    std::vector<int> putBack(list.size(), -1);  // per area: the track it is put back from, or -1
    auto drawThumbs = [&](const host::Rect& A) {
        for (int i = 0; i < 2; ++i) {
            const std::shared_ptr<Scroller>& s = i == 0 ? ScrollH : ScrollV;
            if (s && s->Opacity() > 0 && s->Bounds && s->Bounds->Intersects(A)) {
                DoubleRectPtr& shown = OnScreen->ThumbsOnScreen[std::size_t(i)];
                shown = shown ? shown->Union(*s->Bounds) : s->Bounds->Clone();
                s->DrawInto(g);
            }
        }
    };
    for (std::size_t k = 0;; ++k) {
        if (k == list.size() && !later.empty()) {
            for (const UnderThumbs::Part& p : OnScreen->Under.Split(later, first)) {
                list.push_back(WholeRect(p.area));
                putBack.push_back(p.track);
            }
            later.clear();
        }
        if (k == list.size()) break;
        const host::Rect& A = list[k];
        auto areaClip = clip(g, A.Left, A.Top, A.Width, A.Height);
        // (Drawn as any other should the track be gone meanwhile.)
        if (putBack[k] >= 0 && OnScreen->Under.At(putBack[k]).pixels) {
            const host::Picture& p = *OnScreen->Under.At(putBack[k]).pixels;
            g.ClearRect(A.Left, A.Top, A.Width, A.Height);
            for (const UnderThumbs::Piece& piece :
                 OnScreen->Under.Pieces(putBack[k], DoubleRect(A.Left, A.Top, A.Width, A.Height))) {
                const DoubleRect& v = piece.view;
                auto pieceClip = clip(g, v.left(), v.top(), v.width(), v.height());
                g.DrawPictureAt(p, v.left() - piece.x, v.top() - piece.y, p.Width(), p.Height(), 0, 0, p.Width(),
                                p.Height());
            }
            drawThumbs(A);
            continue;
        }
        // Raster at zoom 1 over an area wholly within the content, with
        // nothing beneath: the layer buffer, copied, is the cleared area with
        // the buffer drawn on it (where the target allows a copy).
        const bool copyLayer = Scroll->HasBounds() && z == 1 && !direct && !simulated && !BackdropImage &&
                               Buffers->RenderImage && contentCovers(A);
        if (!copyLayer) g.ClearRect(A.Left, A.Top, A.Width, A.Height);
        if (BackdropImage) drawAt(g, *BackdropImage, A);

        if (!Scroll->HasBounds()) {
            // No content yet: only the layers that do not scroll.
        } else {
            const DoubleRect sb = ShownBounds();
            // The content's rectangle on screen, on whole device pixels.
            const Edges e = contentOnScreen();
            auto contentClip = clip(g, std::floor(e.l), std::floor(e.t), std::ceil(e.r) - std::floor(e.l),
                                    std::ceil(e.b) - std::floor(e.t));
            // The content's top-left corner on whole device pixels: the
            // buffers are placed from it. The host, which draws in whole
            // logical pixels, draws from the corner on whole logical pixels,
            // and so do the pictures drawn with it. Either way, content
            // drawn at one position is the same pixels shifted at any other.
            const double hl = std::round(sb.left()), ht = std::round(sb.top());
            const double sl = direct ? hl : snap(sb.left()), st = direct ? ht : snap(sb.top());
            DoubleRectPtr V = DoubleRect::New(-sb.left() / z, -sb.top() / z, W / z, H / z);
            // The content under the area: what the host is asked to draw
            // directly.
            auto underArea = [&] {
                return DoubleRect::New((A.Left - hl) / z, (A.Top - ht) / z, A.Width / z, A.Height / z);
            };
            // False when the host closed or destroyed the control.
            auto raiseContent = [&] {
                Buffers->RelativeArea = underArea();
                raise(events.PaintScrollingLayer, g, noMask, Buffers->RelativeArea, z, -hl / z, -ht / z);
                if (Gone(alive, this)) return false;
                raise(events.PaintDragLayer, g, noMask, Buffers->RelativeArea, z, -hl / z, -ht / z);
                return !Gone(alive, this);
            };
            Buffers->RelativeArea = V;
            auto drawScrollingImage = [&] {
                if (mImage)
                    g.DrawPictureAt(*mImage, sl, st, mImage->Width() * z, mImage->Height() * z, 0, 0,
                                    mImage->Width(), mImage->Height());
            };
            if (z < 1) {
                Buffers->RelativeArea = DoubleRect::New(A.Left - sl, A.Top - st, A.Width, A.Height);
                if (simulated) drawScrollingImage();
                if (direct) {
                    if (!simulated) drawScrollingImage();
                    if (!raiseContent()) return;
                } else {
                    // The reduced copies hold content pixel (x, y) at (x z, y z).
                    auto drawCopy = [&](const host::PicturePtr& copy) {
                        if (copy)
                            g.DrawPictureAt(*copy, sl, st, copy->Width(), copy->Height(), 0, 0, copy->Width(),
                                            copy->Height());
                    };
                    if (preview) {
                        // Enlarged from the overview, unsmoothed: it is
                        // shown for a few frames only.
                        const host::Picture& o = *Build->Overview;
                        const double k = z / Build->OverviewScale;
                        const bool smooth = g.Interpolation();
                        g.setInterpolation(false);
                        const double t0 = host::MonotonicMs();
                        g.DrawPictureAt(o, sl, st, o.Width() * k, o.Height() * k, 0, 0, o.Width(), o.Height());
                        if (wholeView) Build->PreviewMs = host::MonotonicMs() - t0;
                        g.setInterpolation(smooth);
                    } else if (waiting.empty()) {
                        drawCopy(Buffers->RenderImageScaled);
                        drawStandIns(A, sl, st);
                    } else {
                        // The waiting pieces on screen, on whole pixels.
                        std::vector<DoubleRectPtr> hostParts;
                        for (const DoubleRect& d : waiting) {
                            const double l = std::max<double>(A.Left, std::floor(hl + d.left() * z));
                            const double t = std::max<double>(A.Top, std::floor(ht + d.top() * z));
                            const double r = std::min<double>(A.Left + A.Width, std::ceil(hl + d.right() * z));
                            const double b = std::min<double>(A.Top + A.Height, std::ceil(ht + d.bottom() * z));
                            if (r > l && b > t) hostParts.push_back(DoubleRect::New(l, t, r - l, b - t));
                        }
                        // The reduced copy everywhere else.
                        for (const DoubleRectPtr& c :
                             Vantry::RectsOutside({DoubleRect::New(A.Left, A.Top, A.Width, A.Height)}, hostParts)) {
                            auto partClip = clip(g, c->left(), c->top(), c->width(), c->height());
                            drawCopy(Buffers->RenderImageScaled);
                        }
                        for (const DoubleRectPtr& h : hostParts) {
                            auto partClip = clip(g, h->left(), h->top(), h->width(), h->height());
                            drawScrollingImage();
                            Buffers->RelativeArea = DoubleRect::New((h->left() - hl) / z, (h->top() - ht) / z,
                                                                    h->width() / z, h->height() / z);
                            raise(events.PaintScrollingLayer, g, noMask, Buffers->RelativeArea, z, -hl / z, -ht / z);
                            if (Gone(alive, this)) return;
                        }
                        Buffers->RelativeArea = DoubleRect::New(A.Left - sl, A.Top - st, A.Width, A.Height);
                    }
                    drawCopy(Buffers->renderDragScaled);
                }
            } else if (z == 1 && !direct) {
                // The layer buffers hold the content as it is on screen: they
                // are drawn straight, only where the area is.
                if (simulated) drawScrollingImage();
                const bool copied = copyLayer && g.CopyPictureAt(*Buffers->RenderImage, sl, st);
                if (copyLayer && !copied) g.ClearRect(A.Left, A.Top, A.Width, A.Height);
                for (const host::PicturePtr& layer : {Buffers->RenderImage, Buffers->RenderDrag}) {
                    if (layer && !(copied && layer == Buffers->RenderImage))
                        g.DrawPictureAt(*layer, sl, st, layer->Width(), layer->Height(), 0, 0, layer->Width(),
                                        layer->Height());
                    if (layer == Buffers->RenderImage) drawStandIns(A, sl, st);
                }
            } else {
                // The content under the view, from a content pixel that lies
                // on a whole device pixel both of the buffers (every second
                // one at ratio 1.5) and of the screen at this zoom: the
                // content then lies on screen where the position alone puts
                // it, so that pixels shifted with the content stay exact.
                // Smoothing reads a content pixel beyond those in view on
                // every side: they are taken along, so that a pixel at the
                // view's edge is blended as it is anywhere else (the edge
                // of one step of a glide lies inside the view at the next).
                // Nothing is taken beyond the content's edges: smoothing
                // goes no further than the content, whose edges stay sharp.
                // (In doubles: content near the end of the Int32 range
                // would overflow one pixel further.)
                const host::Rect inView = V->Rect();
                double left = double(inView.Left) - 1, top = double(inView.Top) - 1;
                double right = double(inView.Left) + inView.Width + 1, bottom = double(inView.Top) + inView.Height + 1;
                if (mScrollingLayerSize) {
                    left = std::max(0.0, left), top = std::max(0.0, top);
                    right = std::min(double(mScrollingLayerSize->Width), right);
                    bottom = std::min(double(mScrollingLayerSize->Height), bottom);
                }
                const double bufferRatio = BufferRatio();
                const Int32 step = std::lcm(GetMinMultiple(bufferRatio), GetMinMultiple(z * bufferRatio));
                if (step > 1) {
                    left = std::floor(left / step) * step;
                    top = std::floor(top / step) * step;
                }
                const host::Rect r(host::Int32(left), host::Int32(top), host::Int32(right - left),
                                   host::Int32(bottom - top));
                // The scrolling layer alone is enlarged straight from its
                // buffer, through the same content rectangle as the zoom
                // buffer would hold it.
                const bool layerAlone = !direct && Buffers->RenderImage && !Buffers->RenderDrag && !simulated &&
                                        Buffers->RenderImage->DevicePixelRatio() == ratio;
                // A buffer enlarged: unsmoothed while the zoom settles.
                auto enlarge = [&](const host::Picture& buffer, int left, int top) {
                    const bool smooth = g.Interpolation();
                    if (Build->ZoomSettling) g.setInterpolation(false);
                    g.DrawPictureAt(buffer, snap(sb.left() + r.Left * z), snap(sb.top() + r.Top * z), r.Width * z,
                                    r.Height * z, left, top, r.Width, r.Height);
                    g.setInterpolation(smooth);
                };
                if (!direct && (r.Width <= 0 || r.Height <= 0)) {
                    // No content in view: nothing to enlarge.
                } else if (layerAlone) {
                    enlarge(*Buffers->RenderImage, r.Left, r.Top);
                    drawStandIns(A, snap(sb.left()), snap(sb.top()));
                    Buffers->ZoomBuffer = nullptr;
                } else if (direct && directBudget &&
                           !(CoversView(A.Left, A.Top, A.Width, A.Height) ? Ahead->Budget.ViewFits()
                                                                          : Ahead->Budget.Fits()) &&
                           (LayerStandsIn(*underArea()) || StandInCovers(*underArea()))) {
                    // No room in this frame for the host: the zoom-1 layer
                    // buffer, where it holds the area, or else the overview
                    // stands in (both hold the scrolling picture too), and
                    // the area is drawn once the content rests. The drag
                    // layer, a few objects, is drawn as ever.
                    if (LayerStandsIn(*underArea())) {
                        const host::Picture& b = *Buffers->RenderImage;
                        const bool smooth = g.Interpolation();
                        g.setInterpolation(false);
                        g.DrawPictureAt(b, hl, ht, b.Width() * z, b.Height() * z, 0, 0, b.Width(), b.Height());
                        g.setInterpolation(smooth);
                    } else {
                        const host::Picture& o = *Build->Overview;
                        const double k = z / Build->OverviewScale;
                        g.DrawPictureAt(o, hl, ht, o.Width() * k, o.Height() * k, 0, 0, o.Width(), o.Height());
                    }
                    Buffers->RelativeArea = underArea();
                    Ahead->Owed.Add(Buffers->RelativeArea->Clone());
                    Ahead->StandInShown = true;
                    raise(events.PaintDragLayer, g, noMask, Buffers->RelativeArea, z, -hl / z, -ht / z);
                    if (Gone(alive, this)) return;
                } else if (direct || !buildZoomBuffer(A, r)) {
                    drawScrollingImage();
                    const double t0 = host::MonotonicMs();
                    if (!raiseContent()) return;
                    if (direct && CoversView(A.Left, A.Top, A.Width, A.Height))
                        Ahead->Budget.ViewDrawn(host::MonotonicMs() - t0, directBudget);
                    else if (directBudget)
                        Ahead->Budget.Spent(host::MonotonicMs() - t0);
                    if (direct && !Ahead->Owed.empty()) {
                        // The host draws from whole pixels: what lies within
                        // a pixel of the area's edges is drawn as well.
                        const DoubleRectPtr u = underArea();
                        Ahead->Owed.TakeVisible(
                            DoubleRect(u->left() - 1 / z, u->top() - 1 / z, u->width() + 2 / z, u->height() + 2 / z));
                        for (std::size_t i = Ahead->Owed.size(); i-- > 0;)
                            if (!Shows(*Ahead->Owed[i])) Ahead->Owed.Remove(Ahead->Owed[i]);
                    }
                    if (CoversView(A.Left, A.Top, A.Width, A.Height) && mScrollingLayerSize) {
                        // For the choice of the next zoom change's first frame.
                        Build->DirectViewMs = host::MonotonicMs() - t0;
                        Build->DirectViewArea = std::min<double>(mScrollingLayerSize->Width, W / z) *
                                                std::min<double>(mScrollingLayerSize->Height, H / z);
                    }
                } else {
                    // Enlarged at exactly the zoom, its pixel (0, 0) where
                    // content pixel (r.Left, r.Top) lies on screen.
                    enlarge(*Buffers->ZoomBuffer, 0, 0);
                    drawStandIns(A, snap(sb.left()), snap(sb.top()));
                }
            }
        }

        if (raise(events.PaintOverlayLayer, g, noMask, A)) overlayDrew = true;
        if (Gone(alive, this)) return;
        if (mOverlayImage) drawAt(g, *mOverlayImage, A);
        // What now lies under the thumbs' tracks, before they go on top.
        if (keepUnder)
            for (int i = 0; i < 2; ++i) {
                const DoubleRect c = OnScreen->Under.Copyable(i, DoubleRect(A.Left, A.Top, A.Width, A.Height));
                if (!(c.width() > 0) || !(c.height() > 0)) continue;
                host::Picture& p = *OnScreen->Under.At(i).pixels;
                bool copied = true;
                for (const UnderThumbs::Piece& piece : OnScreen->Under.Pieces(i, c))
                    copied =
                        g.CopyAreaTo(WholeRect(piece.view), p, host::Int32(piece.x), host::Int32(piece.y)) && copied;
                if (copied) OnScreen->Under.Held(i, c);
            }
        drawThumbs(A);
    }
    if (overlayDrew)
        OnScreen->OverlayDrewNothing = false;
    else if (wholeView)
        OnScreen->OverlayDrewNothing = true;
    // A whole paint also makes the pictures of hidden thumbs that a scroll
    // can show, so that the first step of a scroll, which shows them, does
    // not.
    if (wholeView)
        for (const std::shared_ptr<Scroller>& s : {ScrollH, ScrollV})
            if (s && s->Opacity() == 0 && s->Maximum() > 0) s->PrepareImage(ratio);
}

}  // namespace driftpane
