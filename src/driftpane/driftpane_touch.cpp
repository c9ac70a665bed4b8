// Touch screens, as phones and tablets behave.
//
// A touch whose first finger lands where the host takes a press (its
// overlay's or scrolling layer's MouseDown event answers true) is the host's:
// it hears that finger as a press, drags and a release, as from a mouse, and
// further fingers are not used. Any other touch moves the content: one
// finger pans it pixel for pixel, and beyond an edge the content follows
// with growing resistance (never more than 100 pixels out; the excursion is
// reported once through ScrollPastX / ScrollPastY). At lift-off the content
// glides on with the fingers' speed, measured over their last 100 ms of
// movement, with the wheel's glide (Friction), and an axis beyond an edge
// springs back as after the wheel. Two fingers zoom by the change of their
// distance about their centre, and the centre's movement pans. A touch the
// system cancels ends without a glide; the host hears its release.
//
// A touch stops a glide under way: the fingers hold the content.
#include <algorithm>
#include <cmath>
#include <limits>

#include "driftpane/driftpane.h"
#include "driftpane/scrollmodel.h"
#include "host/errors.h"
#include "input/pointerstate.h"
#include "input/touchstate.h"

namespace driftpane {

namespace {

using Int32 = std::int32_t;

// The fingers' speed at lift-off is measured over this much of their last
// movement, ms.
constexpr std::int64_t kVelocityWindowMs = 100;
// Fingers that have not moved for this long before lift-off rest: no glide.
constexpr std::int64_t kFingerRestMs = 50;
// A glide slower than this, view pixels per motion step, is not started:
// a finger put down with care does not drift away.
constexpr double kLeastFling = 0.5;
// Beyond an edge the content shows at most this far out, view pixels (the
// glide's own limit is 100).
constexpr double kBandLimit = 100;
// Beyond an edge the content first follows the finger at this ratio, less
// and less the further it is pulled.
constexpr double kBandStiffness = 0.55;

// How far beyond an edge the content shows for a pull of `pull` pixels
// beyond it, and the pull that shows as `shown`.
double band(double pull) { return kBandLimit * (1 - 1 / (1 + kBandStiffness * pull / kBandLimit)); }
double unband(double shown) {
    shown = std::min(shown, kBandLimit * 0.999);
    return kBandLimit / kBandStiffness * (1 / (1 - shown / kBandLimit) - 1);
}

// The offset of an axis after the fingers moved it by `delta` pixels.
double panAxis(double offset, double delta, double maxOffset, bool scrollPast) {
    double pull = offset < 0           ? -unband(-offset)
                  : offset > maxOffset ? maxOffset + unband(offset - maxOffset)
                                       : offset;
    pull += delta;
    if (!scrollPast) return std::clamp(pull, 0.0, maxOffset);
    if (pull < 0) return -band(-pull);
    if (pull > maxOffset) return maxOffset + band(pull - maxOffset);
    return pull;
}

// The fingers' centre, and their mean distance from it.
struct Centre {
    double x = 0;       // view px; default 0
    double y = 0;       // view px; default 0
    double spread = 0;  // view px; default 0
};

Centre centreOf(const std::vector<host::TouchPoint>& points) {
    Centre c;
    if (points.empty()) return c;
    for (const host::TouchPoint& p : points) {
        c.x += p.x;
        c.y += p.y;
    }
    c.x /= double(points.size());
    c.y /= double(points.size());
    for (const host::TouchPoint& p : points) c.spread += std::hypot(p.x - c.x, p.y - c.y);
    c.spread /= double(points.size());
    return c;
}

std::vector<Int32> idsOf(const std::vector<host::TouchPoint>& points) {
    std::vector<Int32> ids;
    for (const host::TouchPoint& p : points) ids.push_back(p.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

const host::TouchPoint* findPoint(const host::TouchInput& t, Int32 id) {
    for (const host::TouchPoint& p : t.points)
        if (p.id == id) return &p;
    return nullptr;
}

Int32 viewPixel(double v) {
    return Int32(std::clamp(std::round(v), double(std::numeric_limits<Int32>::min()),
                            double(std::numeric_limits<Int32>::max())));
}

}  // namespace

void Driftpane::TouchPanBy(double dx, double dy) {
    if (!Scroll->HasBounds()) return;
    const bool useX = dx != 0 && Scroll->MaxXOffset() >= 1, useY = dy != 0 && Scroll->MaxYOffset() >= 1;
    if (!useX && !useY) return;
    const bool past = MotionScrollPast();
    const double x0 = Scroll->XOffset(), y0 = Scroll->YOffset();
    const double x = useX ? panAxis(x0, -dx, Scroll->MaxXOffset(), past) : x0;
    const double y = useY ? panAxis(y0, -dy, Scroll->MaxYOffset(), past) : y0;
    // An excursion is reported once, when it begins.
    auto excursion = [&](double offset, Int32 maxOffset, bool& notified, Report what) {
        if (0 <= offset && offset <= maxOffset) {
            notified = false;
        } else if (!notified) {
            notified = true;
            report(what, offset < 0);
        }
    };
    if (useX) excursion(x, Scroll->MaxXOffset(), Scroll->MotionX.notified, Report::ScrollPastX);
    if (useY) excursion(y, Scroll->MaxYOffset(), Scroll->MotionY.notified, Report::ScrollPastY);
    MoveContentTo(x, y);
}

void Driftpane::TouchRelease(bool fling, std::int64_t ms) {
    double vx = 0, vy = 0;
    if (fling && !Touches->TouchSamples.empty() && ms - Touches->TouchSamples.back().ms <= kFingerRestMs) {
        const TouchState::TouchSample& last = Touches->TouchSamples.back();
        // From the oldest position within the window; a single movement in
        // it is measured from the position before.
        auto first =
            std::find_if(Touches->TouchSamples.begin(), Touches->TouchSamples.end(),
                         [&](const TouchState::TouchSample& s) { return last.ms - s.ms <= kVelocityWindowMs; });
        if (first == std::prev(Touches->TouchSamples.end()) && first != Touches->TouchSamples.begin()) --first;
        const double dt = double(last.ms - first->ms);
        if (dt > 0) {
            // The content moves with the fingers: its offset runs against them.
            vx = -(last.x - first->x) / dt * KineticMotion::kStepMs;
            vy = -(last.y - first->y) / dt * KineticMotion::kStepMs;
        }
    }
    Touches->TouchSamples.clear();
    Touches->TouchFingers.clear();
    if (!Scroll->HasBounds()) return;
    auto axis = [&](double v, Int32 maxOffset, KineticMotion& m) {
        if (maxOffset < 1) return false;
        m.velocity = std::abs(v) < kLeastFling ? 0 : v;
        if (m.offset < 0 || m.offset > maxOffset) m.phase = KineticMotion::Phase::Returning;  // springs back
        return m.Active();
    };
    const bool mx = axis(vx, Scroll->MaxXOffset(), Scroll->MotionX);
    const bool my = axis(vy, Scroll->MaxYOffset(), Scroll->MotionY);
    if (mx || my) host::Deref(Scroll->MoverTimerX, "motion timer").setMode(host::Timer::Mode::Multiple);
}

bool Driftpane::Touch(const host::TouchInput& t) {
    using host::TouchPhase;
    if (Life.Closed) return false;
    const Operation op(*this);
    const std::shared_ptr<bool> alive = AliveToken();
    // A touch event may move the content and zoom it in several steps (a
    // pan, then the zoom about the new centre): the operation reports each
    // change once, when the event is done.

    // Makes `fingers` the ones that pan, from where they are.
    auto anchor = [&](std::vector<host::TouchPoint> fingers) {
        const Centre c = centreOf(fingers);
        Touches->TouchFingers = std::move(fingers);
        Touches->TouchLastX = c.x;
        Touches->TouchLastY = c.y;
        Touches->TouchSpread = c.spread;
        Touches->TouchSamples.assign(1, TouchState::TouchSample{t.timeMs, c.x, c.y});
    };
    // The host's finger lifted (or was taken away) at (x, y).
    auto hostRelease = [&](double x, double y) {
        const bool overlay = Pointer->MouseDownOverlay;
        Pointer->MouseDownOverlay = false;
        if (overlay)
            raise(events.MouseUpOverlayLayer, viewPixel(x), viewPixel(y));
        else if (Scroll->HasBounds())
            raise(events.MouseUpScrollingLayer, ContentX(x), ContentY(y));
    };

    if (t.phase == TouchPhase::Begin) {
        // A touch whose end never came is over.
        if (Touches->TouchOwnerNow == TouchState::TouchOwner::Host) {
            hostRelease(Touches->TouchLastX, Touches->TouchLastY);
            if (Gone(alive, this)) return true;
        }
        Touches->TouchOwnerNow = TouchState::TouchOwner::None;
        Touches->TouchSamples.clear();
        Touches->TouchFingers.clear();
        // The fingers hold the content: a glide or a spring-back under way
        // stops where it is.
        Scroll->Stop();
        Scroll->MotionX.pendingMs = Scroll->MotionY.pendingMs = 0;
        Scroll->MotionClockSet = false;
        if (Scroll->MoverTimerX) Scroll->MoverTimerX->setMode(host::Timer::Mode::Off);
        // Content within its range is past any excursion: the next is
        // reported again. Content caught beyond an edge is still in one.
        const double maxX = Scroll->MaxXOffset(), maxY = Scroll->MaxYOffset();
        if (0 <= Scroll->XOffset() && Scroll->XOffset() <= maxX) Scroll->MotionX.notified = false;
        if (0 <= Scroll->YOffset() && Scroll->YOffset() <= maxY) Scroll->MotionY.notified = false;
        std::vector<host::TouchPoint> down;
        for (const host::TouchPoint& p : t.points)
            if (!p.released) down.push_back(p);
        if (down.empty()) return true;

        // One finger: the host's, when it takes the press there.
        if (down.size() == 1) {
            const host::TouchPoint p = down.front();
            const bool overlay = raise(events.MouseDownOverlayLayer, viewPixel(p.x), viewPixel(p.y));
            if (Gone(alive, this)) return true;
            bool host = overlay;
            if (!host && Scroll->HasBounds()) {
                host = raise(events.MouseDownScrollingLayer, ContentX(p.x), ContentY(p.y));
                if (Gone(alive, this)) return true;
            }
            if (host) {
                Pointer->MouseDownOverlay = overlay;
                Touches->TouchOwnerNow = TouchState::TouchOwner::Host;
                Touches->TouchHostId = p.id;
                Touches->TouchLastX = p.x;
                Touches->TouchLastY = p.y;
                return true;
            }
        }
        Touches->TouchOwnerNow = TouchState::TouchOwner::Pan;
        anchor(std::move(down));
        return true;
    }

    switch (Touches->TouchOwnerNow) {
        case TouchState::TouchOwner::None: return true;
        case TouchState::TouchOwner::Ignored:
            if (t.phase == TouchPhase::Update) return true;
            Touches->TouchOwnerNow = TouchState::TouchOwner::None;
            TouchRelease(false, t.timeMs);  // back from beyond an edge
            return true;
        case TouchState::TouchOwner::Host: {
            const host::TouchPoint* p = findPoint(t, Touches->TouchHostId);
            if (t.phase == TouchPhase::Update && p && !p->released) {
                if (p->x == Touches->TouchLastX && p->y == Touches->TouchLastY) return true;
                Touches->TouchLastX = p->x;
                Touches->TouchLastY = p->y;
                if (Pointer->MouseDownOverlay)
                    raise(events.MouseDragOverlayLayer, viewPixel(p->x), viewPixel(p->y));
                else if (Scroll->HasBounds())
                    raise(events.MouseDragScrollingLayer, ContentX(p->x), ContentY(p->y));
                return true;
            }
            if (t.phase == TouchPhase::Update && !p) return true;  // another finger
            // The host's finger lifted (the other fingers then move nothing
            // until all are lifted), or the touch ended or was cancelled.
            if (p && t.phase != TouchPhase::Cancel) {
                Touches->TouchLastX = p->x;
                Touches->TouchLastY = p->y;
            }
            Touches->TouchOwnerNow =
                t.phase == TouchPhase::Update ? TouchState::TouchOwner::Ignored : TouchState::TouchOwner::None;
            hostRelease(Touches->TouchLastX, Touches->TouchLastY);
            if (Gone(alive, this)) return true;
            if (Touches->TouchOwnerNow == TouchState::TouchOwner::None) TouchRelease(false, t.timeMs);
            return true;
        }
        case TouchState::TouchOwner::Pan: break;
    }

    if (t.phase == TouchPhase::Cancel) {
        Touches->TouchOwnerNow = TouchState::TouchOwner::None;
        TouchRelease(false, t.timeMs);
        return true;
    }

    // The panning fingers at their new places (those lifted now at their
    // last ones); a finger the event does not list has not moved.
    std::vector<host::TouchPoint> moved = Touches->TouchFingers;
    for (host::TouchPoint& f : moved) {
        if (const host::TouchPoint* p = findPoint(t, f.id)) {
            f.x = p->x;
            f.y = p->y;
        }
    }
    if (!moved.empty()) {
        const Centre c = centreOf(moved);
        const double dx = c.x - Touches->TouchLastX, dy = c.y - Touches->TouchLastY;
        const double factor =
            moved.size() >= 2 && Touches->TouchSpread > 0 && c.spread > 0 ? c.spread / Touches->TouchSpread : 1;
        Touches->TouchLastX = c.x;
        Touches->TouchLastY = c.y;
        Touches->TouchSpread = c.spread;
        if (dx != 0 || dy != 0) {
            Touches->TouchSamples.push_back(TouchState::TouchSample{t.timeMs, c.x, c.y});
            // One position before the window is kept (see TouchRelease).
            while (Touches->TouchSamples.size() > 2 && t.timeMs - Touches->TouchSamples[1].ms > kVelocityWindowMs)
                Touches->TouchSamples.pop_front();
            // The content point under the old centre comes under the new
            // one, and a pinch zooms about it.
            TouchPanBy(dx, dy);
            if (Gone(alive, this)) return true;
        }
        if (factor != 1) {
            ZoomAt(factor, c.x, c.y);
            if (Gone(alive, this)) return true;
        }
    }

    // The fingers that stay, and those put down now.
    std::vector<host::TouchPoint> down;
    if (t.phase == TouchPhase::Update) {
        for (const host::TouchPoint& f : moved) {
            const host::TouchPoint* p = findPoint(t, f.id);
            if (!p || !p->released) down.push_back(f);
        }
        for (const host::TouchPoint& p : t.points)
            if (!p.released && std::none_of(Touches->TouchFingers.begin(), Touches->TouchFingers.end(),
                                            [&](const host::TouchPoint& f) { return f.id == p.id; }))
                down.push_back(p);
    }
    if (t.phase == TouchPhase::End || down.empty()) {
        Touches->TouchOwnerNow = TouchState::TouchOwner::None;
        TouchRelease(true, t.timeMs);
        return true;
    }
    // Fingers put down or lifted: all go on from where they are.
    if (idsOf(down) != idsOf(Touches->TouchFingers))
        anchor(std::move(down));
    else
        Touches->TouchFingers = std::move(down);
    return true;
}

}  // namespace driftpane
