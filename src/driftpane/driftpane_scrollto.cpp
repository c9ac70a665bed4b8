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
    Scroll->Rect();
    const Operation op(*this);
    AdjustBounds();  // the scroll range of the current size (may replace the bounds)
    const DoubleRect bounds = Scroll->Rect();
    Scroll->Stop();
    if (Scroll->MoverTimerX) Scroll->MoverTimerX->setMode(host::Timer::Mode::Off);

    DoubleRectPtr b = bounds.Clone();
    if (std::isfinite(x)) b->setLeft(-std::clamp(x * mZoom, 0.0, double(Scroll->MaxXOffset())));
    if (std::isfinite(y)) b->setTop(-std::clamp(y * mZoom, 0.0, double(Scroll->MaxYOffset())));
    if (b->Operator_Compare(scrollBounds()) == 0) return;
    setScrollBounds(b);
    SetZoomPoint(b);
    if (ScrollH && !Pointer->MouseInScrollerH) ScrollH->Show(true);
    if (ScrollV && !Pointer->MouseInScrollerV) ScrollV->Show(true);
    ContentMoved();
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

void Driftpane::glideTo(double x, double y) {
    Scroll->Rect();
    // Aimed with the friction the motion runs with (higher under reduced
    // motion), so that the glide reaches its target either way.
    const double k = MotionFriction() / kFrictionDivisor;
    if (!(k > 0 && k < 1) || !Scroll->MoverTimerX) return scrollTo(x, y);
    const Operation op(*this);
    AdjustBounds();  // may replace the bounds
    const DoubleRect bounds = Scroll->Rect();
    auto aim = [&](KineticMotion& m, double to, double from, Int32 maxOffset) {
        const double target = std::isfinite(to) ? std::clamp(to * mZoom, 0.0, double(maxOffset)) : from;
        // Content that fits the view on an axis stays centred there.
        m.velocity = maxOffset < 1 ? 0 : (target - m.offset) * k;
        // The glide lands on the target exactly (see KineticMotion's landing).
        m.landing = m.velocity != 0 ? target : std::numeric_limits<double>::quiet_NaN();
        m.landingSlack = 0;
    };
    aim(Scroll->MotionX, x, -bounds.left(), Scroll->MaxXOffset());
    aim(Scroll->MotionY, y, -bounds.top(), Scroll->MaxYOffset());
    if (Scroll->MotionX.velocity == 0 && Scroll->MotionY.velocity == 0) return;
    Scroll->MoverTimerX->setMode(host::Timer::Mode::Multiple);
}

}  // namespace driftpane
