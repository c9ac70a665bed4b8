// The overview: a small picture of the whole scrolling layer. Rendering the
// content that a zoom change below 1 brings into view can take many frames
// when the content is large; the overview shows all of it at once, a little
// soft, while the build makes the sharp view piece by piece.
#include <algorithm>
#include <cmath>
#include <new>

#include "driftpane/clipscope.h"
#include "driftpane/driftpane.h"
#include "driftpane/scrollmodel.h"
#include "host/errors.h"
#include "host/int32.h"
#include "host/timer.h"
#include "render/drawahead.h"
#include "render/refreshscheduler.h"
#include "render/zoombuild.h"

namespace driftpane {

using host::Int32;
using Vantry::DoubleRect;

namespace {

// Overview pixels per content pixel, at most.
constexpr double kOverviewScale = 0.25;
// Overview pixels, at most: the scale is lowered for larger content (4 MB).
constexpr double kOverviewPixels = 1024.0 * 1024.0;
// Largest piece of the layer rendered into the overview at once, content
// pixels a side.
constexpr double kOverviewPiece = 1024;
// Wall time a refresh run may spend on the overview; the rest waits for the
// next run (ms).
constexpr double kOverviewRunMs = 8;

}  // namespace

void Driftpane::MarkOverview(const DoubleRect& area) { Build->OverviewPending.Add(area.Clone()); }

bool Driftpane::OverviewReady() const {
    return Build->Overview && Build->OverviewPending.empty() && mScrollingLayerSize && Build->OverviewScale > 0 &&
           Build->Overview->Width() == std::max(1, int(std::ceil(mScrollingLayerSize->Width * Build->OverviewScale))) &&
           Build->Overview->Height() == std::max(1, int(std::ceil(mScrollingLayerSize->Height * Build->OverviewScale)));
}

bool Driftpane::OverviewKept() {
    return mrenderMode != Mode::Vector && UseAlpha && mScrollingLayerSize && ContentBuffered();
}

bool Driftpane::OverviewWaiting() { return Build->Overview && !Build->OverviewPending.empty() && OverviewKept(); }

bool Driftpane::RenderOverview(const std::shared_ptr<bool>& alive) {
    if (!OverviewKept()) return true;
    const host::Size& size = *mScrollingLayerSize;
    const double area = double(size.Width) * double(size.Height);
    const double scale = std::min(kOverviewScale, std::sqrt(kOverviewPixels / area));
    const int w = std::max(1, int(std::ceil(size.Width * scale)));
    const int h = std::max(1, int(std::ceil(size.Height * scale)));
    // An overview made anew or out of date all over is drawn as at rest,
    // moving or not: nothing of it can stand in until it is, and a zoom
    // below 1 needs it.
    bool fresh = false;
    if (!Build->Overview || Build->Overview->Width() != w || Build->Overview->Height() != h ||
        Build->OverviewScale != scale) {
        fresh = true;
        Build->Overview = nullptr;
        Build->OverviewPending.clear();
        try {
            Build->Overview = host::Picture::NewAlpha(w, h, 1);
        } catch (const host::PictureError&) {
            return true;  // the zoom change then shows the content as it is rendered
        } catch (const std::bad_alloc&) {
            return true;
        }
        Build->OverviewScale = scale;
        Build->OverviewPending.Add(DoubleRect::New(0, 0, size.Width, size.Height));
    }
    if (Build->OverviewPending.empty()) return true;
    fresh = fresh ||
            std::any_of(Build->OverviewPending.begin(), Build->OverviewPending.end(), [&](const RegionList::Rect& e) {
                return e->left() <= 0 && e->top() <= 0 && e->right() >= size.Width && e->bottom() >= size.Height;
            });
    // While the content moves, only once frames fall behind (a stand-in
    // has shown), draw on the workers or zoom (a zoom below 1 is shown from
    // it while the build works), and within what the frame's budget
    // has left: the frames come first, and while they keep up the overview
    // waits until the content rests (the refresh run stays armed for it).
    const bool moving = InMotion() && !fresh;
    if (moving && (!(Ahead->StandInShown || UseWorkers() || Ahead->Zooming) || !Ahead->Budget.Fits())) return true;
    // Kept here: the host may destroy the control from its paint event.
    const host::PicturePtr overview = Build->Overview;
    host::Graphics& g = overview->Graphics();
    // One painter for every area.
    host::PaintSession session(g);
    const double start = host::MonotonicMs();
    std::vector<DoubleRectPtr> pieces;
    // While moving, pieces of a tile's size: each costs about what drawing
    // a tile does, which the budget knows.
    const double side = moving ? DrawAhead::kTile : kOverviewPiece;
    for (const DoubleRectPtr& e : Build->OverviewPending.TakeAll())
        for (DoubleRectPtr& piece : Vantry::RectTiles(*e, side)) pieces.push_back(piece);
    // Pieces not rendered wait for the next run: those beyond the run's
    // time, and when something fails outside the host's paint, the piece it
    // failed in and the rest. A piece whose paint throws is left empty and
    // tried once more by the next run.
    std::size_t i = 0;
    auto keepTheRest = [&] {
        for (; i < pieces.size(); ++i) Build->OverviewPending.Add(pieces[i]);
    };
    try {
        for (; i < pieces.size(); ++i) {
            if (i > 0 && (host::MonotonicMs() - start >= kOverviewRunMs || (moving && !Ahead->Budget.Fits()))) break;
            const DoubleRect& e = *pieces[i];
            // The overview pixels the piece touches, and the content under them.
            const int l = std::max(0, int(std::floor(e.left() * scale)));
            const int t = std::max(0, int(std::floor(e.top() * scale)));
            const int r = std::min(w, int(std::ceil(e.right() * scale)));
            const int b = std::min(h, int(std::ceil(e.bottom() * scale)));
            if (r <= l || b <= t) continue;
            const ClipScope clip(overview, host::Rect(l, t, r - l, b - t));
            g.ClearRect(l, t, r - l, b - t);
            if (mImage)
                g.DrawPictureAt(*mImage, 0, 0, mImage->Width() * scale, mImage->Height() * scale, 0, 0,
                                mImage->Width(), mImage->Height());
            const DoubleRectPtr area = DoubleRect::New(l / scale, t / scale, (r - l) / scale, (b - t) / scale);
            bool threw = false;
            const double t0 = host::MonotonicMs();
            RaiseBufferPaint("paint scrolling layer", events.PaintScrollingLayer, g, nullptr, area, scale, threw);
            if (Gone(alive, this)) return false;  // nothing of the control is touched any more
            Ahead->Budget.Spent(host::MonotonicMs() - t0);
            if (!threw) {
                if (!Regions->FailedOverviewPaints.empty()) Regions->FailedOverviewPaints.RemoveWithin(*area);
            } else if (RefreshScheduler::RetryAfterFailedPaint(Regions->FailedOverviewPaints, area)) {
                Build->OverviewPending.Add(pieces[i]);
            }
        }
    } catch (...) {
        keepTheRest();
        throw;
    }
    keepTheRest();
    return true;
}

}  // namespace driftpane
