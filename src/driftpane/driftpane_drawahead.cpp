// Drawing within the frame budget: while the content moves, a frame does not
// wait for the host to draw content the buffers do not hold yet. That
// content is drawn in tiles, nearest the view's centre first, for as long as
// the frame's budget lasts (render/drawahead.h); a tile that does not fit
// shows from the overview, enlarged, until a later frame or the time between
// frames draws it, and the tiles the motion is about to uncover (as far as
// the glide still goes, one view at most) are drawn ahead. The buffers are
// the layer's own: drawing ahead takes no memory beyond them. Once the
// content rests, whatever is left in view is drawn at once, in as few host
// draws as it takes, and the screen is sharp.
//
// A tile the overview cannot stand in for (it is out of date there, or there
// is none) is drawn in the frame, whatever the budget says: a frame never
// shows content blank or stale.
#include <algorithm>
#include <cmath>

#include "driftpane/driftpane.h"
#include "driftpane/scrollmodel.h"
#include "driftpane/viewport.h"
#include "host/timer.h"
#include "render/drawahead.h"
#include "render/layerbuffers.h"
#include "render/refreshscheduler.h"
#include "render/screenrecord.h"
#include "render/zoombuild.h"

namespace driftpane {

using Vantry::DoubleRect;

void Driftpane::NoteMotion(bool ended, bool zoom) {
    const double now = host::MonotonicMs();
    Ahead->Zooming = zoom;
    Ahead->Budget.StartFrame();
    // The way the view went in content px, for moves that are not a glide
    // (a pan, keys): it is taken to go on that way.
    if (Scroll->HasBounds()) {
        const DoubleRect b = Scroll->Rect();
        const bool recent = now - Ahead->LastMoveMs < DrawAhead::kRestMs && Ahead->LastZoom == mZoom;
        Ahead->DirectionX = recent ? (Ahead->LastLeft - b.left()) / mZoom : 0;
        Ahead->DirectionY = recent ? (Ahead->LastTop - b.top()) / mZoom : 0;
        Ahead->LastLeft = b.left();
        Ahead->LastTop = b.top();
        Ahead->LastZoom = mZoom;
    }
    // A glide's last step ends the motion: its frame still keeps to the
    // budget, and the next run of the timer finishes what is left.
    Ahead->LastMoveMs = ended ? -1e300 : now;
    Ahead->Ending = ended;
    if (!Ahead->Timer) return;
    if (ended) {
        // A frame after the last step: that step is on screen by then.
        Ahead->Timer->setPeriod(DrawAhead::kEndMs);
        Ahead->Timer->setMode(host::Timer::Mode::Single);
    } else if (Ahead->Timer->mode() == host::Timer::Mode::Off && (BudgetApplies() || DirectBudgetApplies())) {
        Ahead->Timer->setPeriod(DrawAhead::kTickMs);
        Ahead->Timer->setMode(host::Timer::Mode::Single);
    }
}

bool Driftpane::Gliding() const {
    return Scroll->MoverTimerX && Scroll->MoverTimerX->mode() != host::Timer::Mode::Off &&
           (Scroll->MotionX.Active() || Scroll->MotionY.Active());
}

bool Driftpane::InMotion() const {
    return Gliding() || Ahead->Ending || host::MonotonicMs() - Ahead->LastMoveMs < DrawAhead::kRestMs;
}

bool Driftpane::BudgetApplies() {
    return !Life.Closed && mScrollingLayerSize && Scroll->HasBounds() && BuffersInUse(mrenderMode, mZoom) &&
           !Build->DirectUntilBuilt && !Build->ZoomPreview && Buffers->RenderImage && OverviewKept();
}

bool Driftpane::Shows(const DoubleRect& area) const {
    // Rounding leaves slivers of a billionth of a pixel where areas met.
    return area.width() * mZoom >= 1e-3 && area.height() * mZoom >= 1e-3;
}

DoubleRect Driftpane::ContentInView() const {
    const DoubleRect b = ShownBounds();
    return DoubleRect(-b.left() / mZoom, -b.top() / mZoom, Width() / mZoom, Height() / mZoom);
}

bool Driftpane::DirectBudgetApplies() {
    return !Life.Closed && mScrollingLayerSize && Scroll->HasBounds() && mrenderMode == Mode::Hybrid &&
           !BuffersInUse(mrenderMode, mZoom) && OverviewKept();
}

bool Driftpane::StandInCovers(const DoubleRect& area) const {
    if (!Build->Overview || !(Build->OverviewScale > 0) || !mScrollingLayerSize) return false;
    const host::Size& size = *mScrollingLayerSize;
    if (Build->Overview->Width() != std::max(1, int(std::ceil(size.Width * Build->OverviewScale))) ||
        Build->Overview->Height() != std::max(1, int(std::ceil(size.Height * Build->OverviewScale))))
        return false;
    // The overview pixels at the area's edges mix in content around it.
    const double m = 1 / Build->OverviewScale;
    const DoubleRect around(area.left() - m, area.top() - m, area.width() + 2 * m, area.height() + 2 * m);
    return std::none_of(Build->OverviewPending.begin(), Build->OverviewPending.end(),
                        [&](const RegionList::Rect& e) { return e->Intersects(around); });
}

bool Driftpane::LayerStandsIn(const DoubleRect& area) {
    if (mrenderMode != Mode::Hybrid || Buffers->LayerBuffersMissedChanges || !LayerBufferCurrent(Buffers->RenderImage))
        return false;
    // Smoothing mixes in the content pixel around the area.
    const DoubleRect around(area.left() - 1, area.top() - 1, area.width() + 2, area.height() + 2);
    auto missing = [&](const auto& list) {
        return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e->Intersects(around); });
    };
    return !missing(Regions->InvalidRegionsScrolling) && !missing(Build->DeferredRegionsScrolling);
}

std::vector<DoubleRect> Driftpane::StandInAreas() const {
    std::vector<DoubleRect> areas;
    if (!(Ahead->StandInShown || !Ahead->Jobs.empty()) || !Buffers->RenderImage) return areas;
    const DoubleRect visible = VisibleContent();
    for (const auto& [id, job] : Ahead->Jobs) {
        const DoubleRect part = *job->area.Intersection(visible);
        if (part.width() > 0 && part.height() > 0 && StandInCovers(part)) areas.push_back(part);
    }
    for (const RegionList::Rect& e : Regions->InvalidRegionsScrolling) {
        const DoubleRect part = *e->Intersection(visible);
        if (part.width() > 0 && part.height() > 0 && StandInCovers(part)) areas.push_back(part);
    }
    return areas;
}

bool Driftpane::RenderTimed(const DoubleRectPtr& part, const std::shared_ptr<bool>& alive) {
    DoubleRectPtr copy = part->Clone();
    const DoubleRectPtr z = ZoomRect(copy);
    const DoubleRect s = ShownViewport().ToView(*z);
    DoubleRectPtr area = part;
    const double t0 = host::MonotonicMs();
    RedrawScollingLayer(area);
    if (Gone(alive, this)) return false;
    Ahead->Budget.Spent(host::MonotonicMs() - t0);
    if (s.right() > 0 && s.bottom() > 0 && s.left() < Width() && s.top() < Height())
        invalidateArea(std::make_shared<DoubleRect>(s));
    return true;
}

bool Driftpane::RenderTiles(bool ahead, const std::shared_ptr<bool>& alive) {
    if (PrepareRenderImage())
        Regions->InvalidRegionsScrolling.Add(
            DoubleRect::New(0, 0, mScrollingLayerSize->Width, mScrollingLayerSize->Height));
    if (!Buffers->RenderImage) return true;
    const DoubleRect visible = VisibleContent();
    const double z = mZoom;
    // Ahead: where the glide still goes, one view at most, in content px
    // (the view moves against the content).
    double aheadX = 0, aheadY = 0;
    if (ahead) {
        const bool gliding = Gliding();
        const double friction = MotionFriction();
        // A move that is not a glide is taken to go on for a few more of
        // the same steps.
        aheadX = gliding ? Scroll->MotionX.GlideDistance(friction) / z : Ahead->DirectionX * DrawAhead::kPanSteps;
        aheadY = gliding ? Scroll->MotionY.GlideDistance(friction) / z : Ahead->DirectionY * DrawAhead::kPanSteps;
        aheadX = std::clamp(aheadX, -visible.width(), visible.width());
        aheadY = std::clamp(aheadY, -visible.height(), visible.height());
    }
    // A tile covers about the same screen area at every zoom below 1.
    const double tile = DrawAhead::kTile / std::min(1.0, z);
    const std::vector<PendingTile> tiles = RankTiles(Regions->InvalidRegionsScrolling, visible, aheadX, aheadY,
                                                     mScrollingLayerSize->Width, mScrollingLayerSize->Height, tile);
    const bool workers = UseWorkers();
    if (!ahead && !workers) {
        // A frame draws what it shows in as few host calls as it takes
        // (each call has its cost, whatever its size); a part that does not
        // fit shows from the overview, and the time between frames draws it
        // tile by tile.
        for (const DoubleRectPtr& part :
             RegionList::JoinCompact(Regions->InvalidRegionsScrolling.TakeVisible(visible))) {
            if (!Ahead->Budget.Fits() && StandInCovers(*part)) {
                // Listed again as it is: merged, it would take in what is
                // drawn already.
                Regions->InvalidRegionsScrolling.push_back(part);
                Ahead->StandInShown = true;
                continue;
            }
            if (!RenderTimed(part, alive)) return false;
        }
        return true;
    }
    const std::size_t aheadJobs =
        DrawAhead::kAheadJobsPerThread * std::size_t(Ahead->Pool ? WorkerPool::DefaultThreads() : 1);
    for (const PendingTile& t : tiles) {
        if (workers) {
            // On the workers: in view where the overview stands in
            // meanwhile (else drawn here, below), and ahead of the view
            // while few jobs are in flight.
            if (t.priority == TilePriority::Visible && StandInCovers(*t.area.Intersection(visible))) {
                SubmitTile(t.area);
                Ahead->StandInShown = true;
                continue;
            }
            if (t.priority == TilePriority::Soon) {
                if (Ahead->Jobs.size() >= aheadJobs) break;
                SubmitTile(t.area);
                continue;
            }
        }
        if (!Ahead->Budget.Fits()) {
            if (t.priority != TilePriority::Visible) break;
            // Shown from the overview meanwhile, where it is up to date.
            if (StandInCovers(*t.area.Intersection(visible))) {
                Ahead->StandInShown = true;
                continue;
            }
        }
        // A frame draws what it shows; between frames whole tiles are drawn.
        const DoubleRect take = t.priority == TilePriority::Soon ? t.area : *t.area.Intersection(visible);
        for (const DoubleRectPtr& part : Regions->InvalidRegionsScrolling.TakeVisible(take))
            if (!RenderTimed(part, alive)) return false;
    }
    return true;
}

void Driftpane::FlushViewAreas() {
    // Last first, on whole pixels that cover each area: at a fractional
    // zoom the edges fall between pixels, and a truncated edge would leave
    // a column or row of stale pixels on screen.
    std::vector<DoubleRectPtr> areas = Regions->InvalidRegions.TakeAll();
    while (!areas.empty()) {
        const DoubleRectPtr e = areas.back();
        areas.pop_back();
        if (!std::isfinite(e->left()) || !std::isfinite(e->top()) || !std::isfinite(e->width()) ||
            !std::isfinite(e->height()))
            continue;
        InvalidateCovering(*e);
    }
}

void Driftpane::DrawAheadRun(host::Timer& t) {
    const std::shared_ptr<bool> alive = Life.Alive;
    Ahead->Ending = false;
    if (Life.Closed) return;
    // What the workers have drawn reaches the buffers, and the timer keeps
    // looking for more while jobs are out.
    if (!Ahead->Jobs.empty()) {
        if (!CollectTiles(alive)) return;
        FlushViewAreas();
    }
    auto poll = [&] {
        if (Ahead->Jobs.empty() || t.mode() != host::Timer::Mode::Off) return;
        t.setPeriod(DrawAhead::kTickMs);
        t.setMode(host::Timer::Mode::Single);
    };
    if (!Visible()) return poll();
    // The overview waits while the content moves: once it rests, the
    // refresh run brings it up to date (the timer looks again until then).
    if (OverviewWaiting()) {
        if (!InMotion()) {
            Regions->Arm();
        } else if (t.mode() == host::Timer::Mode::Off) {
            t.setPeriod(DrawAhead::kTickMs);
            t.setMode(host::Timer::Mode::Single);
        }
    }
    if (DirectBudgetApplies() || !Ahead->Owed.empty()) {
        // The host draws the content at every paint: what frames showed
        // from the overview is painted again once the content rests, as one
        // area (the host is asked once).
        if (InMotion()) {
            t.setPeriod(DrawAhead::kTickMs);
            t.setMode(host::Timer::Mode::Single);
            return;
        }
        Ahead->StandInShown = false;
        // What lies out of view is not on screen any more. The rest stays
        // owed until the paint has the host draw it.
        const DoubleRect visible = ContentInView();
        DoubleRectPtr box;
        for (const DoubleRectPtr& e : Ahead->Owed.TakeAll()) {
            const DoubleRect part = *e->Intersection(visible);
            if (Shows(part)) box = box ? box->Union(part) : part.Clone();
        }
        if (box) {
            Ahead->Owed.Add(box);
            // With a pixel to spare: the host draws from whole pixels, the
            // box lies between them.
            const DoubleRect v = ShownViewport().ToView(*box);
            InvalidateCovering(DoubleRect(v.left() - 2, v.top() - 2, v.width() + 4, v.height() + 4));
        }
        return;
    }
    if (!BudgetApplies()) {
        Ahead->StandInShown = !Ahead->Jobs.empty();
        return poll();
    }
    if (Scroll->HasBounds()) {
        AdjustBounds();
        if (Gone(alive, this)) return;
    }
    if (InMotion()) {
        // Between frames: what the frame's budget has left, once frames
        // fall behind (a stand-in shows) or on the workers. While every
        // frame draws what it uncovers, drawing ahead here would only make
        // the odd frame longer.
        CancelJobs(false);
        if ((Ahead->StandInShown || UseWorkers()) && !RenderTiles(true, alive)) return;
        if (!RenderOverview(alive)) return;
        FlushViewAreas();
        t.setPeriod(DrawAhead::kTickMs);
        t.setMode(host::Timer::Mode::Single);
        return;
    }
    // At rest: what is left in view is drawn now, on the workers (a few
    // areas, one job each) or here.
    if (UseWorkers()) {
        CancelJobs(true);
        std::vector<DoubleRectPtr> parts;
        const DoubleRect visible = VisibleContent();
        for (const RegionList::Rect& e : Regions->InvalidRegionsScrolling) {
            const DoubleRect part = *e->Intersection(visible);
            if (part.width() > 0 && part.height() > 0) parts.push_back(part.Clone());
        }
        for (const DoubleRectPtr& p : RegionList::JoinCompact(parts)) SubmitTile(*p);
    } else if (!RenderScrollingInView(true, alive)) {
        return;
    }
    Ahead->StandInShown = !Ahead->Jobs.empty();
    FlushViewAreas();
    poll();
}

bool Driftpane::Sharp() const {
    if (Life.Closed) return true;
    auto off = [](const std::unique_ptr<host::Timer>& t) { return !t || t->mode() == host::Timer::Mode::Off; };
    if (!off(Build->BuildTimer) || !off(Build->ZoomSettleTimer) || Build->ZoomPreview || Build->DirectUntilBuilt ||
        !Build->DeferredRegionsScrolling.empty() || !Regions->InvalidRegions.empty())
        return false;
    if (!Scroll->HasBounds()) return true;
    const DoubleRect inView = ContentInView();
    if (std::any_of(Ahead->Owed.begin(), Ahead->Owed.end(), [&](const RegionList::Rect& e) {
            const DoubleRect part = *e->Intersection(inView);
            return Shows(part);
        }))
        return false;
    const DoubleRect visible = VisibleContent();
    if (JobsInView(visible)) return false;
    if (!mScrollingLayerSize || !BuffersInUse(mrenderMode, mZoom) || !Buffers->RenderImage) return true;
    return std::none_of(Regions->InvalidRegionsScrolling.begin(), Regions->InvalidRegionsScrolling.end(),
                        [&](const RegionList::Rect& e) { return e->Intersects(visible); });
}

}  // namespace driftpane
