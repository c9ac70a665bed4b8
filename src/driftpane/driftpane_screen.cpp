// Reusing the pixels on screen when the content moves.
//
// Every mover (inertia, keys, scrolling from code, edge scrolling, the
// scroll bars) ends with ContentMoved. When the layout on screen differs from
// the last one only by a whole number of logical pixels (whole device pixels
// too, since positions are snapped to them), and nothing that stays put lies
// under or over the content, the platform shifts its pixels and repaints
// only the strips the shift uncovers; the scroll bars' thumbs, which do not
// move with the content, are repainted where they were painted and where
// they are now. The control then draws (and the host paints) those areas
// alone, instead of the whole control at every step of a glide.
//
// The content must look the same wherever it lies for this to be exact:
// pictures are placed on whole device pixels and the host draws from whole
// logical pixels, so both must have moved by the same whole number of
// logical pixels (always so at a ratio of 1). Raster above a zoom of 1
// enlarges its buffer from a content pixel that lies on a whole device
// pixel of the screen, so its pixels move with the content as well.
//
// Screen remembers the layout that the platform's pixels show. It is set
// whenever the whole control is handed to the platform, and moved along
// with every shift; a move that cannot be shifted records the whole control.
#include <algorithm>
#include <cmath>

#include "driftpane/driftpane.h"
#include "driftpane/scrollmodel.h"
#include "driftpane/viewport.h"
#include "host/int32.h"
#include "render/drawahead.h"
#include "render/refreshscheduler.h"
#include "render/screenrecord.h"
#include "scroller/scroller.h"

namespace driftpane {

using Vantry::DoubleRect;

namespace {

// Room around a scroll bar's thumb that its drawing may touch (border and
// smoothing), logical pixels.
constexpr double kScrollerMargin = 2;
// How far inwards from a thumb's inner edge what lies under its track is
// kept, logical pixels: a shift carries the thumb's pixels that far at most
// to be put back without the host.
constexpr double kTrackReach = 32;

}  // namespace

DoubleRect Driftpane::ShownBounds() const {
    const DoubleRect b = Scroll->Rect();
    return OnScreen->Moving ? OnMotionGrid(b, MotionGrid(BufferRatio()), Width(), Height()) : b;
}

Viewport Driftpane::ShownViewport() const { return Viewport::At(ShownBounds(), mZoom, Width(), Height()); }

ScreenLayout Driftpane::CurrentLayout() const {
    ScreenLayout s;
    if (!Scroll->HasBounds()) return s;
    const Vantry::DoubleRect bounds = ShownBounds();
    s.known = std::isfinite(bounds.left()) && std::isfinite(bounds.top());
    if (!s.known) return s;
    s.hostLeft = std::round(bounds.left());
    s.hostTop = std::round(bounds.top());
    // Where the host draws the content itself, the pictures go with it;
    // otherwise they lie on whole device pixels.
    const bool direct = !BuffersInUse(mrenderMode, mZoom);
    const double ratio = BufferRatio();
    s.left = direct ? s.hostLeft : std::round(bounds.left() * ratio) / ratio;
    s.top = direct ? s.hostTop : std::round(bounds.top() * ratio) / ratio;
    s.width = bounds.width();
    s.height = bounds.height();
    s.zoom = mZoom;
    s.mode = mrenderMode;
    s.viewWidth = Width();
    s.viewHeight = Height();
    s.ratio = BufferRatio();
    return s;
}

bool Driftpane::ScreenShiftable() const {
    if (BackdropImage || Backdrop || mOverlayImage) return false;
    if (events.PaintOverlayLayer && !OnScreen->OverlayDrewNothing) return false;
    return true;
}

bool Driftpane::CoversView(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) const {
    return x <= 0 && y <= 0 && x + width >= Width() && y + height >= Height();
}

void Driftpane::InvalidateCovering(const DoubleRect& area) {
    const double l = std::floor(area.left()), t = std::floor(area.top());
    PlatformInvalidate(host::Int32(l), host::Int32(t), host::Int32(std::ceil(area.right()) - l),
                       host::Int32(std::ceil(area.bottom()) - t), false);
}

void Driftpane::PlatformInvalidate(Int32 x, Int32 y, Int32 width, Int32 height, bool eraseBackground) {
    // What the screen shows there changes, unless only the thumbs move.
    if (!OnScreen->RepairingThumbs) OnScreen->Under.Forget(DoubleRect(x, y, width, height));
    // The whole control is repainted in the layout of the moment.
    if (CoversView(x, y, width, height)) OnScreen->Screen = CurrentLayout();
    host::Canvas::PlatformInvalidate(x, y, width, height, eraseBackground);
}

void Driftpane::ContentMoved() { ContentMoved(false); }

void Driftpane::ContentMoved(bool glideStep) {
    // A glide ends with the step after which its timer stops.
    NoteMotion(glideStep && !(Scroll->MoverTimerX && Scroll->MoverTimerX->mode() != host::Timer::Mode::Off));
    // On a screen whose device pixels are finer than its logical ones the
    // platform can shift the content only by whole pixels of both: while it
    // moves, the content is placed on the motion grid. A glide places it so
    // until its last step, which puts it where it rests; jumps (a dragged
    // thumb, keys, scrolling from code) until none has come for a moment.
    if (MotionPlacedApart(BufferRatio())) {
        const bool gliding = Scroll->MotionX.Active() || Scroll->MotionY.Active();
        OnScreen->Moving = !glideStep || gliding;
        if (OnScreen->SettleTimer)
            OnScreen->SettleTimer->setMode(glideStep ? host::Timer::Mode::Off : host::Timer::Mode::Single);
    } else if (OnScreen->Moving) {
        MotionSettled();
    }
    const ScreenLayout now = CurrentLayout();
    const Int32 W = Width(), H = Height();
    const DoubleRect view(0, 0, W, H);
    // A repaint of the whole control already waiting makes a shift useless.
    bool wholePending = false;
    for (const DoubleRectPtr& e : Regions->InvalidRegions)
        if (e->Contains(view)) wholePending = true;

    bool shifted = false;
    if (!wholePending && ScreenLayout::SameMapping(OnScreen->Screen, now) && ScreenShiftable()) {
        const double dx = now.left - OnScreen->Screen.left, dy = now.top - OnScreen->Screen.top;
        // The host draws from whole logical pixels: they must have moved by
        // the same.
        const bool exact =
            now.hostLeft - OnScreen->Screen.hostLeft == dx && now.hostTop - OnScreen->Screen.hostTop == dy;
        if (exact && dx == 0 && dy == 0) {
            shifted = true;
        } else if (exact && dx == std::round(dx) && dy == std::round(dy) && std::abs(dx) < W && std::abs(dy) < H &&
                   PlatformScroll(host::Int32(dx), host::Int32(dy))) {
            ++OnScreen->ScreenShifts;
            shifted = true;
        }
        if (shifted) {
            // The thumbs stay put: where they were painted (and where the
            // shift carried those pixels) and where they are now are
            // repainted, each apart (merged, they would span the view).
            OnScreen->Under.Shift(dx, dy);
            for (DoubleRect& r : OnScreen->ThumbRepairs)
                r = DoubleRect(r.left() + dx, r.top() + dy, r.width(), r.height());
            // Where what lies under the tracks is kept, on its grid (whole
            // device pixels), so the platform's repaint of the area cuts no
            // pixel that would have to be drawn apart.
            const double grid = OnScreen->Under.Grid();
            auto repaint = [this, grid](const DoubleRect& r) {
                DoubleRect area(r.left() - kScrollerMargin, r.top() - kScrollerMargin, r.width() + 2 * kScrollerMargin,
                                r.height() + 2 * kScrollerMargin);
                if (grid > 1) area = UnderThumbs::OnGrid(area, grid, true);
                // A few paints' worth at most (a control that is not painted
                // meanwhile draws them as any other area).
                if (OnScreen->ThumbRepairs.size() >= 16) OnScreen->ThumbRepairs.clear();
                OnScreen->ThumbRepairs.push_back(area);
                OnScreen->RepairingThumbs = true;
                InvalidateCovering(area);
                OnScreen->RepairingThumbs = false;
            };
            // One area a thumb: the places overlap mostly, and an area is a
            // paint of its own where the host draws the content.
            for (int i = 0; i < 2; ++i) {
                DoubleRectPtr& painted = OnScreen->ThumbsOnScreen[std::size_t(i)];
                DoubleRectPtr area;
                if (painted) {
                    const DoubleRect carried(painted->left() + dx, painted->top() + dy, painted->width(),
                                             painted->height());
                    area = painted->Union(carried);
                    painted = nullptr;
                }
                const std::shared_ptr<Scroller>& s = i == 0 ? ScrollH : ScrollV;
                if (s && s->Bounds && s->Opacity() > 0) area = area ? area->Union(*s->Bounds) : s->Bounds->Clone();
                if (area) repaint(*area);
            }
        }
    }
    if (!shifted) {
        Invalidate(true);
        return;
    }
    OnScreen->Screen = now;
    // Buffered content that has just come into view is rendered, and the
    // strips handed to the platform, before the platform paints.
    // The run takes the timer's place: the timer is off while it runs, as
    // when it fires, so nothing is left armed when nothing is left to do.
    if (Regions->RefreshTimer && Regions->RefreshTimer->mode() != host::Timer::Mode::Off) {
        Regions->RefreshTimer->setMode(host::Timer::Mode::Off);
        RefreshTimerRun(Regions->RefreshTimer.get());
    }
}

bool Driftpane::KeepUnderThumbs(bool direct, double ratio) {
    const double grid = MotionGrid(ratio);
    UnderThumbs& under = OnScreen->Under;
    if (!direct || !(grid > 0) || !ScreenShiftable() || !OnScreen->Screen.known ||
        !ScreenLayout::SameLayout(OnScreen->Screen, CurrentLayout())) {
        under.Clear();
        return false;
    }
    const double W = Width(), H = Height();
    bool kept = false;
    for (int i = 0; i < 2; ++i) {
        const std::shared_ptr<Scroller>& s = i == 0 ? ScrollH : ScrollV;
        DoubleRect track(0, 0, 0, 0);
        if (s && s->Bounds && s->Maximum() > 0) {
            // From a little inside the thumb's inner edge (the room its
            // drawing may touch and kTrackReach) to the view's edge, along
            // the whole view.
            if (i == 1) {
                const double l = std::floor((s->Bounds->left() - kScrollerMargin - kTrackReach) / grid) * grid;
                if (l < W) track = DoubleRect(std::max(0.0, l), 0, W - std::max(0.0, l), H);
            } else {
                const double t = std::floor((s->Bounds->top() - kScrollerMargin - kTrackReach) / grid) * grid;
                if (t < H) track = DoubleRect(0, std::max(0.0, t), W, H - std::max(0.0, t));
            }
        }
        if (under.Keep(i, track, ratio, grid)) kept = true;
    }
    return kept;
}

void Driftpane::MotionSettled() {
    if (OnScreen->SettleTimer) OnScreen->SettleTimer->setMode(host::Timer::Mode::Off);
    if (!OnScreen->Moving) return;
    const ScreenLayout moving = CurrentLayout();
    OnScreen->Moving = false;
    // A corner off the motion grid moves by a fraction of a pixel: the
    // pixels on screen cannot follow it, the whole control is repainted.
    if (!ScreenLayout::SameLayout(moving, CurrentLayout())) Invalidate(true);
}

}  // namespace driftpane
