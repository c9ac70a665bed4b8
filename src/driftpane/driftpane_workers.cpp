// Drawing on worker threads. A host that sets PaintOnWorkers has the pieces
// of the scrolling layer that the buffers lack drawn on the control's own
// threads, each into a picture of its own, with its PaintScrollingLayer
// handler; the user-interface thread hands the jobs out, shows a stand-in
// meanwhile and copies each picture into the layer buffer once it is done.
// It never waits for a job. A job whose content changed while it was drawn
// is dropped and its area listed again; one drawn for a layer buffer that
// has been replaced since (a new size, ratio or mode, a refresh) is dropped.
//
// Only the modes that keep buffers with alpha use workers, and only for
// the scrolling layer; everything else is drawn on the user-interface
// thread as before.
#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "driftpane/driftpane.h"
#include "driftpane/scrollmodel.h"
#include "driftpane/viewport.h"
#include "host/errors.h"
#include "host/int32.h"
#include "render/drawahead.h"
#include "render/layerbuffers.h"
#include "render/refreshscheduler.h"
#include "render/rendermode.h"

namespace driftpane {

using host::Int32;
using Vantry::DoubleRect;

void Driftpane::setPaintOnWorkers(bool v) {
    mPaintOnWorkers = v;
    // Jobs already handed out are collected as ever.
}

bool Driftpane::UseWorkers() const {
    return mPaintOnWorkers && !Life.Closed && UseAlpha && events.PaintScrollingLayer && mScrollingLayerSize &&
           BuffersInUse(mrenderMode, mZoom) && Buffers->RenderImage;
}

bool Driftpane::SubmitTile(const DoubleRect& area) {
    std::vector<DoubleRectPtr> parts = Regions->InvalidRegionsScrolling.TakeVisible(area);
    if (parts.empty()) return false;
    // The whole pixels the parts cover, within the layer.
    const host::Size& size = *mScrollingLayerSize;
    double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
    for (const DoubleRectPtr& p : parts) {
        l = std::min(l, p->left()), t = std::min(t, p->top());
        r = std::max(r, p->right()), b = std::max(b, p->bottom());
    }
    l = std::max(0.0, std::floor(l)), t = std::max(0.0, std::floor(t));
    r = std::min<double>(size.Width, std::ceil(r)), b = std::min<double>(size.Height, std::ceil(b));
    if (!(r > l) || !(b > t)) return true;  // nothing of the layer: taken, nothing to draw

    auto job = std::make_shared<TileJob>();
    job->area = DoubleRect(l, t, r - l, b - t);
    job->parts = std::move(parts);
    job->target = Buffers->RenderImage;
    if (!Ahead->Pool) Ahead->Pool = std::make_unique<WorkerPool>(WorkerPool::DefaultThreads());
    const std::uint64_t id = Ahead->NextJob++;
    Ahead->Jobs[id] = job;
    // Everything the worker reads is copied now, on this thread.
    const auto handler = events.PaintScrollingLayer;
    const host::PicturePtr image = mImage;
    const double ratio = BufferRatio();
    Ahead->Pool->Submit(id, [job, handler, image, ratio] {
        const DoubleRect a = job->area;
        const Int32 x = Int32(a.left()), y = Int32(a.top()), w = Int32(a.width()), h = Int32(a.height());
        try {
            host::PicturePtr picture = host::Picture::NewAlpha(w, h, ratio);
            {
                host::PaintSession session(picture->Graphics());
                if (image) picture->Graphics().DrawPicture(*image, 0, 0, w, h, x, y, w, h);
                handler(picture->Graphics(), nullptr, DoubleRect::New(x, y, w, h), 1.0, x, y);
            }
            job->picture = std::move(picture);
        } catch (const std::exception& e) {
            job->threw = true;
            job->error = e.what();
        } catch (...) {
            job->threw = true;
            job->error = "unknown exception";
        }
    });
    return true;
}

void Driftpane::JobsChangedUnder(const DoubleRect& area) {
    for (auto& [id, job] : Ahead->Jobs)
        if (job->area.Intersects(area)) job->stale = true;
}

bool Driftpane::CollectTiles(const std::shared_ptr<bool>& alive) {
    if (!Ahead->Pool) return true;
    for (const std::uint64_t id : Ahead->Pool->TakeFinished()) {
        auto found = Ahead->Jobs.find(id);
        if (found == Ahead->Jobs.end()) continue;
        const std::shared_ptr<TileJob> job = found->second;
        Ahead->Jobs.erase(found);
        const host::PicturePtr render = Buffers->RenderImage;
        // Drawn for a buffer that is gone: the new one lists what it lacks.
        if (!render || job->target.lock() != render) continue;
        if (job->stale) {
            for (const DoubleRectPtr& p : job->parts) ListScrollingAgain(p);
            continue;
        }
        const DoubleRectPtr area =
            DoubleRect::New(job->area.left(), job->area.top(), job->area.width(), job->area.height());
        if (job->threw) {
            host::ReportException("paint scrolling layer", job->error.c_str());
            if (RefreshScheduler::RetryAfterFailedPaint(Regions->FailedScrollingPaints, area)) {
                for (const DoubleRectPtr& p : job->parts) ListScrollingAgain(p);
                continue;
            }
        } else if (!Regions->FailedScrollingPaints.empty()) {
            Regions->FailedScrollingPaints.RemoveWithin(*area);
        }
        const Int32 x = Int32(area->left()), y = Int32(area->top());
        {
            host::PaintSession session(render->Graphics());
            render->Graphics().ClearRect(x, y, Int32(area->width()), Int32(area->height()));
            if (job->picture) render->Graphics().DrawPicture(*job->picture, x, y);
        }
        DoubleRectPtr copy = area->Clone();
        const DoubleRectPtr z = ZoomRect(copy);
        const DoubleRect s = ShownViewport().ToView(*z);
        DoubleRectPtr reduced = area;
        if (mZoom < 1) ZoomDrawing(reduced);
        if (Gone(alive, this)) return false;
        if (s.right() > 0 && s.bottom() > 0 && s.left() < Width() && s.top() < Height())
            invalidateArea(std::make_shared<DoubleRect>(s));
    }
    return true;
}

void Driftpane::CancelJobs(bool atRest) {
    if (!Ahead->Pool || Ahead->Jobs.empty()) return;
    // While moving, jobs that the view left behind (more than a view away)
    // give way to those in and ahead of it; at rest every queued job gives
    // way: what is in view is handed out again as fewer, larger jobs (the
    // host is asked fewer times), and nothing is drawn ahead any more.
    const DoubleRect v = VisibleContent();
    const DoubleRect around(v.left() - v.width(), v.top() - v.height(), 3 * v.width(), 3 * v.height());
    for (auto it = Ahead->Jobs.begin(); it != Ahead->Jobs.end();) {
        const DoubleRect& a = it->second->area;
        const bool unwanted = atRest || !a.Intersects(around);
        if (unwanted && Ahead->Pool->Cancel(it->first)) {
            for (const DoubleRectPtr& p : it->second->parts) Regions->InvalidRegionsScrolling.push_back(p);
            it = Ahead->Jobs.erase(it);
        } else {
            ++it;
        }
    }
}

bool Driftpane::JobsInView(const DoubleRect& visible) const {
    return std::any_of(Ahead->Jobs.begin(), Ahead->Jobs.end(),
                       [&](const auto& j) { return j.second->area.Intersects(visible); });
}

void Driftpane::StopWorkers() {
    if (Ahead->Pool) Ahead->Pool->Stop();
    Ahead->Jobs.clear();
}

}  // namespace driftpane
