// The control as a Qt widget expects it: owned by a parent, laid out at
// every size change, and scrolled from code with the scroll bars in step.
#include <algorithm>
#include <cmath>
#include <limits>

#include "driftpane/driftpane.h"
#include "host/errors.h"
#include "host/int32.h"
#include "scroller/scroller.h"

using Vantry::DoubleRect;

namespace {

// Velocity lost per motion tick at Friction f is f / kFrictionDivisor (as in
// the motion code): a glide that starts at speed v covers v / k pixels.
constexpr double kFrictionDivisor = 100;

}  // namespace

Driftpane::Driftpane(QWidget* parent) : Driftpane() { setParent(parent); }

void Driftpane::SizeChanged() { AdjustBounds(); }

void Driftpane::SyncScrollers() {
    if (!mbounds) return;
    // The bars follow the content: their Value setters would move it once more.
    if (ScrollH && ScrollH->Scale > 0) {
        const Int32 x = ScrollH->PositionOf(mbounds->left());
        ScrollH->Follow(x, x);
    }
    if (ScrollV && ScrollV->Scale > 0) {
        const Int32 y = ScrollV->PositionOf(mbounds->top());
        ScrollV->Follow(y, y);
    }
}

bool Driftpane::BarMovedContent(const DoubleRectPtr& bounds) {
    const std::shared_ptr<bool> alive = Alive;
    setScrollBounds(bounds);
    if (Gone(alive, this)) return false;
    SetZoomPoint(bounds);
    return !Gone(alive, this);
}

bool Driftpane::BarMovedByPointer() {
    const std::shared_ptr<bool> alive = Alive;
    ContentMoved();
    return !Gone(alive, this);
}

void Driftpane::scrollTo(double x, double y) {
    host::Deref(mbounds, "scroll bounds");
    const Operation op(*this);
    AdjustBounds();  // the scroll range of the current size (may replace the bounds)
    const DoubleRect& bounds = host::Deref(mbounds, "scroll bounds");
    XVelocity = YVelocity = 0;
    MoverStateX = MoverStateY = 0;
    if (MoverTimerX) MoverTimerX->setMode(host::Timer::Mode::Off);

    DoubleRectPtr b = bounds.Clone();
    if (std::isfinite(x)) b->setLeft(-std::clamp(x * mZoom, 0.0, double(MaxXOffset)));
    if (std::isfinite(y)) b->setTop(-std::clamp(y * mZoom, 0.0, double(MaxYOffset)));
    if (b->Operator_Compare(mbounds) == 0) return;
    setScrollBounds(b);
    SetZoomPoint(b);
    if (ScrollH && !MouseInScrollerH) ScrollH->Show(true);
    if (ScrollV && !MouseInScrollerV) ScrollV->Show(true);
    ContentMoved();
}

void Driftpane::ensureVisible(const Vantry::DoubleRect& area, double marginX, double marginY) {
    const DoubleRect& bounds = host::Deref(mbounds, "scroll bounds");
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

void Driftpane::glideTo(double x, double y) {
    host::Deref(mbounds, "scroll bounds");
    // Aimed with the friction the motion runs with (higher under reduced
    // motion), so that the glide reaches its target either way.
    const double k = MotionFriction() / kFrictionDivisor;
    if (!(k > 0 && k < 1) || !MoverTimerX) return scrollTo(x, y);
    const Operation op(*this);
    AdjustBounds();  // may replace the bounds
    const DoubleRect& bounds = host::Deref(mbounds, "scroll bounds");
    const double targetX = std::isfinite(x) ? std::clamp(x * mZoom, 0.0, double(MaxXOffset)) : -bounds.left();
    const double targetY = std::isfinite(y) ? std::clamp(y * mZoom, 0.0, double(MaxYOffset)) : -bounds.top();
    // Content that fits the view on an axis stays centred there.
    XVelocity = MaxXOffset < 1 ? 0 : (targetX - XOffset) * k;
    YVelocity = MaxYOffset < 1 ? 0 : (targetY - YOffset) * k;
    // The glide lands on the target exactly (see KineticMotion's landing).
    MotionX.landing = XVelocity != 0 ? targetX : std::numeric_limits<double>::quiet_NaN();
    MotionY.landing = YVelocity != 0 ? targetY : std::numeric_limits<double>::quiet_NaN();
    MotionX.landingSlack = MotionY.landingSlack = 0;
    if (XVelocity == 0 && YVelocity == 0) return;
    MoverTimerX->setMode(host::Timer::Mode::Multiple);
}
