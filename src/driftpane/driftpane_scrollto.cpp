// The control as a Qt widget expects it: owned by a parent, laid out at
// every size change, and scrolled from code with the scroll bars in step.
#include <algorithm>
#include <cmath>
#include <limits>

#include "driftpane/driftpane.h"
#include "driftpane/scrollmodel.h"
#include "host/errors.h"
#include "host/int32.h"
#include "input/pointerstate.h"
#include "scroller/scroller.h"

namespace driftpane {

using Vantry::DoubleRect;

namespace {

// Velocity lost per motion tick at Friction f is f / kFrictionDivisor (as in
// the motion code): a glide that starts at speed v covers v / k pixels.
constexpr double kFrictionDivisor = 100;

}  // namespace

Driftpane::Driftpane(QWidget* parent) : Driftpane() { setParent(parent); }

void Driftpane::SizeChanged() { AdjustBounds(); }

void Driftpane::SyncScrollers() {
    if (!Scroll->HasBounds()) return;
    const DoubleRect bounds = Scroll->Rect();
    // The bars follow the content: their Value setters would move it once more.
    if (ScrollH && ScrollH->Scale > 0) {
        const Int32 x = ScrollH->PositionOf(bounds.left());
        ScrollH->Follow(x, x);
    }
    if (ScrollV && ScrollV->Scale > 0) {
        const Int32 y = ScrollV->PositionOf(bounds.top());
        ScrollV->Follow(y, y);
    }
}

bool Driftpane::BarMovedContent(const DoubleRectPtr& bounds) {
    const std::shared_ptr<bool> alive = Life.Alive;
    setScrollBounds(bounds);
    if (Gone(alive, this)) return false;
    SetZoomPoint(bounds);
    return !Gone(alive, this);
}

bool Driftpane::BarMovedByPointer() {
    const std::shared_ptr<bool> alive = Life.Alive;
    ContentMoved();
    return !Gone(alive, this);
}

void Driftpane::scrollTo(double x, double y, Units units, Motion motion) {
    Scroll->Rect();  // needs a content size
    const Operation op(*this);
    AdjustBounds();  // the scroll range of the current size (may move the content)
    const double scale = units == Units::Content ? mZoom : 1;
    const double maxX = Scroll->MaxXOffset(), maxY = Scroll->MaxYOffset();
    const double fromX = std::clamp(Scroll->XOffset(), 0.0, maxX);
    const double fromY = std::clamp(Scroll->YOffset(), 0.0, maxY);
    const double toX = std::isfinite(x) ? std::clamp(x * scale, 0.0, maxX) : fromX;
    const double toY = std::isfinite(y) ? std::clamp(y * scale, 0.0, maxY) : fromY;
    // Aimed with the friction the motion runs with (higher under reduced
    // motion), so that the glide reaches its target either way.
    const double f = MotionFriction() / kFrictionDivisor;
    if (motion == Motion::Glide && f > 0 && f < 1 && Scroll->MoverTimerX) {
        // The glide under way on an axis is replaced by one that ends at
        // the target, which it lands on exactly.
        auto rest = [&](const KineticMotion& m) {
            return m.phase != KineticMotion::Phase::Returning ? m.velocity / f : 0;
        };
        GlideBy(std::isfinite(x) ? toX - fromX - rest(Scroll->MotionX) : 0,
                std::isfinite(y) ? toY - fromY - rest(Scroll->MotionY) : 0);
        if (std::isfinite(x) && !std::isnan(Scroll->MotionX.landing)) Scroll->MotionX.landing = toX;
        if (std::isfinite(y) && !std::isnan(Scroll->MotionY.landing)) Scroll->MotionY.landing = toY;
        return;
    }
    Scroll->Stop();
    if (Scroll->MoverTimerX) Scroll->MoverTimerX->setMode(host::Timer::Mode::Off);
    const bool moves =
        (Scroll->ScrollsX() && toX != Scroll->XOffset()) || (Scroll->ScrollsY() && toY != Scroll->YOffset());
    if (moves) MoveContentTo(toX, toY);
}

void Driftpane::scrollTo(double x, double y) { scrollTo(x, y, Units::Content, Motion::Jump); }

void Driftpane::glideTo(double x, double y) { scrollTo(x, y, Units::Content, Motion::Glide); }

void Driftpane::ScrollTo(double x, double y, bool glide) {
    if (!Scroll->HasBounds() || !std::isfinite(x) || !std::isfinite(y)) return;
    scrollTo(x, y, Units::View, glide ? Motion::Glide : Motion::Jump);
}

void Driftpane::ensureVisible(const Vantry::DoubleRect& area, double marginX, double marginY) {
    const DoubleRect& bounds = Scroll->Rect();
    // In view pixels, relative to the content's top-left corner.
    const double left = area.left() * mZoom - marginX, right = area.right() * mZoom + marginX;
    const double top = area.top() * mZoom - marginY, bottom = area.bottom() * mZoom + marginY;
    double x = -bounds.left(), y = -bounds.top();
    auto fit = [](double offset, double near, double far, double extent) {
        if (far - near > extent || near < offset) return near;  // too large: its start
        if (far > offset + extent) return far - extent;
        return offset;
    };
    x = fit(x, left, right, Width());
    y = fit(y, top, bottom, Height());
    scrollTo(x / mZoom, y / mZoom);
}

}  // namespace driftpane
