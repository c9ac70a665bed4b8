// Keys, trackpads and the glide they share with the wheel.
//
// Keys scroll by lines and pages or to the ends with the wheel's glide.
// A trackpad that reports its phases moves the content with the fingers
// while they touch and starts the glide at lift-off with their last speed;
// the system's own glide after lift-off is not taken. A trackpad without
// phases that sends its own glide (deltas that keep shrinking right after a
// swipe) is recognised and that tail is not added to the control's glide.
#include <algorithm>
#include <cmath>
#include <limits>

#include "driftpane/driftpane.h"
#include "driftpane/scrollmodel.h"
#include "host/errors.h"
#include "host/int32.h"
#include "host/services.h"
#include "input/pointerstate.h"
#include "input/trackpadstate.h"
#include "scroller/scroller.h"

namespace driftpane {

namespace {

using Int32 = std::int32_t;

// One line of a key or of a wheel notch at three lines a notch, view pixels.
constexpr double kLinePixels = 25;
// A page key scrolls the view's extent less this fraction of it, so that a
// little of the last page stays in sight.
constexpr double kPageOverlap = 0.1;
// Nominal period of a motion tick, ms (finger speeds are in pixels per tick).
constexpr double kTickMs = 10;
// Fingers that have not moved for this long before lift-off rest: no glide.
constexpr std::int64_t kFingerRestMs = 50;
// Weight of the newest movement in the fingers' smoothed speed.
constexpr double kFingerSpeedWeight = 0.5;
// Phase-less deltas that arrive within this time of the previous one and
// keep shrinking are the system's own glide.
constexpr std::int64_t kTailGapMs = 50;
// Friction of the glide with reduced motion, percent per tick: short and quick.
constexpr double kReducedMotionFriction = 50;
// A glide aims this fraction short of its destination, so that rounding
// never carries it past an edge.
constexpr double kGlideAimShort = 1e-6;

}  // namespace

double Driftpane::MotionFriction() const {
    return mReducedMotion ? std::max(Friction, kReducedMotionFriction) : Friction;
}

void Driftpane::setReducedMotion(bool v) {
    mReducedMotion = v;
    if (ScrollH) ScrollH->Fades = !v;
    if (ScrollV) ScrollV->Fades = !v;
}

void Driftpane::MoveContentTo(double xOffset, double yOffset) {
    if (!Scroll->HasBounds()) return;
    const std::shared_ptr<bool> alive = AliveToken();
    if (Scroll->ScrollsX()) Scroll->MoveAxis(false, xOffset);
    if (Scroll->ScrollsY()) Scroll->MoveAxis(true, yOffset);
    ApplyPosition();
    if (Gone(alive, this) || !Scroll->HasBounds()) return;  // the host ended the control from Scrolled
    SyncScrollers();
    // The bars show the move (a closed control has none left).
    if (ScrollV && !Pointer->MouseInScrollerV) ScrollV->Show(true);
    if (ScrollH && !Pointer->MouseInScrollerH) ScrollH->Show(true);
    SetZoomPoint(scrollBounds());
    ContentMoved();
}

void Driftpane::GlideBy(double dx, double dy) {
    const double f = MotionFriction() / 100;
    // Without a usable friction a glide would never end (or never start):
    // the content goes to its destination at once.
    const bool glides = f > 0 && f < 1;
    auto aim = [&](double d, Int32 maxOffset, KineticMotion& m) {
        if (d == 0 || maxOffset < 1) return false;
        // Where the glide under way ends (the motion adds v, v(1-f), ...).
        const bool underWay = glides && m.phase != KineticMotion::Phase::Returning;
        const double under = underWay ? m.velocity / f : 0;
        const double from = std::clamp(m.offset, 0.0, double(maxOffset));
        const double to = std::clamp(from + under + d, 0.0, double(maxOffset));
        const double velocity = glides ? (to - from) * f * (1 - kGlideAimShort) : 0;
        m.velocity = velocity;
        // The glide lands on `to`; it falls short of it by this aim's
        // shortening and by what the glide under way fell short of its own.
        const double shortBefore = underWay && !std::isnan(m.landing) ? m.landingSlack : 0;
        m.landing = velocity != 0 ? to : std::numeric_limits<double>::quiet_NaN();
        m.landingSlack = std::abs(to - from) * kGlideAimShort + shortBefore;
        if (m.offset != from) m.phase = KineticMotion::Phase::Rest;  // leaving an excursion: go on from the edge
        return true;
    };
    const double x = Scroll->XOffset(), y = Scroll->YOffset();
    const double maxX = Scroll->MaxXOffset(), maxY = Scroll->MaxYOffset();
    const bool mx = aim(dx, Scroll->MaxXOffset(), Scroll->MotionX);
    const bool my = aim(dy, Scroll->MaxYOffset(), Scroll->MotionY);
    if (!mx && !my) return;
    if (!glides) {
        MoveContentTo(std::clamp(x + dx, 0.0, maxX), std::clamp(y + dy, 0.0, maxY));
        return;
    }
    if (mx) Scroll->MoveAxis(false, std::clamp(x, 0.0, maxX));
    if (my) Scroll->MoveAxis(true, std::clamp(y, 0.0, maxY));
    ApplyPosition();
    host::Deref(Scroll->MoverTimerX, "motion timer").setMode(host::Timer::Mode::Multiple);
}

bool Driftpane::KeyDown(const host::KeyInput& key) {
    const Operation op(*this);
    const std::shared_ptr<bool> alive = AliveToken();
    if (raise(events.KeyDown, key)) return true;
    if (Gone(alive, this) || !Scroll->HasBounds()) return false;
    const bool ctrl = key.modifiers & host::ControlKey;
    const bool shift = key.modifiers & host::ShiftKey;
    if (key.modifiers & (host::AltKey | host::MetaKey)) return false;
    const bool canX = Scroll->MaxXOffset() >= 1, canY = Scroll->MaxYOffset() >= 1;
    const double pageY = Height() * (1 - kPageOverlap);

    double dx = 0, dy = 0;
    switch (key.key) {
        case host::Key::Up: dy = -kLinePixels; break;
        case host::Key::Down: dy = kLinePixels; break;
        case host::Key::Left: dx = -kLinePixels; break;
        case host::Key::Right: dx = kLinePixels; break;
        case host::Key::PageUp: dy = -pageY; break;
        case host::Key::PageDown: dy = pageY; break;
        case host::Key::Space:
            if (ctrl) return false;
            dy = shift ? -pageY : pageY;
            break;
        case host::Key::Home:
            if (!canY && !(ctrl && canX)) return false;
            ScrollTo(ctrl ? 0 : Scroll->MotionX.offset, 0, true);
            return true;
        case host::Key::End:
            if (!canY && !(ctrl && canX)) return false;
            ScrollTo(ctrl ? Scroll->MaxXOffset() : Scroll->MotionX.offset, Scroll->MaxYOffset(), true);
            return true;
        case host::Key::Plus:
        case host::Key::Minus:
            if (!ctrl) return false;
            ZoomAt(key.key == host::Key::Plus ? 1.25 : 0.8, Width() / 2.0, Height() / 2.0);
            return true;
        default: return false;
    }
    if (ctrl && key.key != host::Key::Space) return false;  // Ctrl+arrows and pages are the host's
    if (!(dx != 0 && canX) && !(dy != 0 && canY)) return false;
    GlideBy(dx, dy);
    return true;
}

bool Driftpane::Wheel(const host::WheelInput& w) {
    const Operation op(*this);
    if (w.modifiers & host::ControlKey) {
        // The host's layers first, then the turn zooms about the pointer.
        if (w.stepsX != 0 || w.stepsY != 0) {
            const std::shared_ptr<bool> alive = AliveToken();
            if (raise(events.MouseWheelOverlayLayer, w.x, w.y, w.stepsX, w.stepsY) || Gone(alive, this)) return true;
            if (Scroll->HasBounds() &&
                raise(events.MouseWheelScrollingLayer, ContentX(w.x), ContentY(w.y), w.stepsX, w.stepsY))
                return true;
            if (Gone(alive, this)) return true;
        }
        if (w.phase == host::ScrollPhase::Momentum) return true;
        return WheelZoom(w);
    }
    if (w.phase != host::ScrollPhase::None) return TrackpadWheel(w);
    if (!Scroll->HasBounds()) return w.stepsX != 0 || w.stepsY != 0 ? MouseWheel(w.x, w.y, w.stepsX, w.stepsY) : false;

    const bool scrollsX = Scroll->MaxXOffset() >= 1, scrollsY = Scroll->MaxYOffset() >= 1;
    if (w.pixelsX != 0 || w.pixelsY != 0) {
        // A trackpad without phases: its own glide after a swipe is a run of
        // shrinking deltas close behind each other, in the direction of the
        // control's glide. That run is dropped.
        const bool soon = Trackpad->LastWheelMs >= 0 && w.timeMs - Trackpad->LastWheelMs <= kTailGapMs;
        // A tail starts with a smaller delta in the direction of the glide
        // and goes on, as long as the deltas do not grow, after the glide
        // has ended.
        auto follows = [&](double now, double before, double velocity) {
            if (now == 0) return before == 0 || Trackpad->InMomentumTail;
            if (before == 0 || (now > 0) != (before > 0)) return false;
            if (Trackpad->InMomentumTail) return std::abs(now) <= std::abs(before);
            return velocity != 0 && (now > 0) == (velocity > 0) && std::abs(now) < std::abs(before);
        };
        Trackpad->InMomentumTail = soon && (w.pixelsX != 0 || w.pixelsY != 0) &&
                                   follows(w.pixelsX, Trackpad->LastWheelX, Scroll->MotionX.velocity) &&
                                   follows(w.pixelsY, Trackpad->LastWheelY, Scroll->MotionY.velocity);
        Trackpad->LastWheelMs = w.timeMs;
        Trackpad->LastWheelX = w.pixelsX;
        Trackpad->LastWheelY = w.pixelsY;
        if (Trackpad->InMomentumTail) return (w.pixelsX != 0 && scrollsX) || (w.pixelsY != 0 && scrollsY);
    }
    if (w.stepsX != 0 || w.stepsY != 0) return MouseWheel(w.x, w.y, w.stepsX, w.stepsY);
    // Less than a step: used when it is on an axis that scrolls.
    const double dx = w.pixelsX != 0 ? w.pixelsX : w.notchesX;
    const double dy = w.pixelsY != 0 ? w.pixelsY : w.notchesY;
    return (dx != 0 && scrollsX) || (dy != 0 && scrollsY);
}

bool Driftpane::TrackpadWheel(const host::WheelInput& w) {
    using host::ScrollPhase;
    if (!Scroll->HasBounds()) return false;
    auto touch = [&] {
        Trackpad->FingersDown = true;
        Trackpad->FingerSpeedX = Trackpad->FingerSpeedY = 0;
        Trackpad->LastFingerMs = w.timeMs;
        // The fingers hold the content: a glide under way stops, and with
        // it its aim.
        if (Scroll->MotionX.phase != KineticMotion::Phase::Returning) Scroll->MotionX.velocity = 0;
        if (Scroll->MotionY.phase != KineticMotion::Phase::Returning) Scroll->MotionY.velocity = 0;
        Scroll->MotionX.landing = Scroll->MotionY.landing = std::numeric_limits<double>::quiet_NaN();
    };
    switch (w.phase) {
        case ScrollPhase::Momentum: return true;  // the control glides by itself
        case ScrollPhase::Begin: touch(); return true;
        case ScrollPhase::End: {
            const bool moving = Trackpad->FingersDown && w.timeMs - Trackpad->LastFingerMs <= kFingerRestMs;
            Trackpad->FingersDown = false;
            if (!moving) return true;  // the fingers rested before lifting
            if (Scroll->MaxXOffset() >= 1) Scroll->MotionX.velocity = Trackpad->FingerSpeedX;
            if (Scroll->MaxYOffset() >= 1) Scroll->MotionY.velocity = Trackpad->FingerSpeedY;
            if (Scroll->MotionX.velocity != 0 || Scroll->MotionY.velocity != 0)
                host::Deref(Scroll->MoverTimerX, "motion timer").setMode(host::Timer::Mode::Multiple);
            return true;
        }
        default: break;
    }
    // Update: the content follows the fingers.
    if (!Trackpad->FingersDown) touch();
    if (w.stepsX != 0 || w.stepsY != 0) {
        const std::shared_ptr<bool> alive = AliveToken();
        if (raise(events.MouseWheelOverlayLayer, w.x, w.y, w.stepsX, w.stepsY) || Gone(alive, this)) return true;
        if (raise(events.MouseWheelScrollingLayer, ContentX(w.x), ContentY(w.y), w.stepsX, w.stepsY)) return true;
        if (Gone(alive, this) || !Scroll->HasBounds()) return true;
    }
    // A phased device without pixels: a notch is three lines.
    const double dx = w.pixelsX != 0 ? w.pixelsX : w.notchesX * 3 * kLinePixels;
    const double dy = w.pixelsY != 0 ? w.pixelsY : w.notchesY * 3 * kLinePixels;
    const bool useX = dx != 0 && Scroll->MaxXOffset() >= 1, useY = dy != 0 && Scroll->MaxYOffset() >= 1;
    const double dt = double(std::max<std::int64_t>(1, w.timeMs - Trackpad->LastFingerMs));
    auto speed = [&](double old, double d) {
        const double now = d / dt * kTickMs;
        // The first movement, or the first after a rest, sets the speed.
        if (old == 0 || w.timeMs - Trackpad->LastFingerMs > kFingerRestMs) return now;
        return old + (now - old) * kFingerSpeedWeight;
    };
    Trackpad->FingerSpeedX = useX ? speed(Trackpad->FingerSpeedX, dx) : 0;
    Trackpad->FingerSpeedY = useY ? speed(Trackpad->FingerSpeedY, dy) : 0;
    Trackpad->LastFingerMs = w.timeMs;
    if (!useX && !useY) return dx == 0 && dy == 0;
    Scroll->MotionX.phase = useX ? KineticMotion::Phase::Rest : Scroll->MotionX.phase;
    Scroll->MotionY.phase = useY ? KineticMotion::Phase::Rest : Scroll->MotionY.phase;
    const double x = Scroll->XOffset(), y = Scroll->YOffset();
    MoveContentTo(useX ? std::clamp(x + dx, 0.0, double(Scroll->MaxXOffset())) : x,
                  useY ? std::clamp(y + dy, 0.0, double(Scroll->MaxYOffset())) : y);
    return true;
}

}  // namespace driftpane
