// A square spinning on a 50 ms timer.
#include "dragables/dragables.h"
#include "host/errors.h"

namespace Dragables {

namespace {

constexpr std::int32_t kRotatePeriod = 50;  // ms
constexpr double kRotateStep = 0.1;         // radians a tick
// Just past a full turn (2π ≈ 6.283), so the angle stays between 0 and about 6.4.
constexpr double kRotateLimit = 6.3;        // past this the angle restarts at 0

}  // namespace

// The base constructor has already requested the given rectangle. The later doubling goes through
// the bounds reference, so it requests nothing.
DragableSpinningBox::DragableSpinningBox(const Vantry::DoubleRectPtr& bounds, RefreshDelegate refresh, Layers layer,
                                         host::Color fillColor)
    : DragableObject(bounds, std::move(refresh)) {
    const Vantry::DoubleRect& given = host::Deref(bounds, "DragableSpinningBox bounds");
    RotateTimer = std::make_unique<host::Timer>();
    // The lambda captures this; Close clears the action before the timer is dropped, so no tick
    // reaches a closed box.
    RotateTimer->setAction([this](host::Timer& t) { DoRotate(t); });
    RotateTimer->setPeriod(kRotatePeriod);
    // Multiple mode starts the timer, so the box spins without Start being called.
    RotateTimer->setMode(host::Timer::Mode::Multiple);
    setLayer(layer);
    picShape.FillColor = fillColor;
    picShape.Width = given.width();
    picShape.Height = given.height();
    picShape.BorderWidth = 1.0;
    picShape.Border = 100;
    maskShape.FillColor = host::Color(0, 0, 0);
    maskShape.BorderColor = host::Color(0, 0, 0);
    maskShape.Width = given.width();
    maskShape.Height = given.height();
    maskShape.BorderWidth = 1.0;
    maskShape.Border = 100;
    // The square turns about the far corner of the given rectangle; the
    // doubled rectangle holds it at every angle. No repaint for this.
    Vantry::DoubleRect& b = this->bounds();
    // Example: given (0, 0, 20 x 20) becomes (0, 0, 40 x 40), whose centre (20, 20) is the given
    // rectangle's far corner.
    b.setWidth(b.width() * 2);
    b.setHeight(b.height() * 2);
    // PlaceShape overwrites X and Y on every Paint; these values hold only until the first paint.
    picShape.X = b.HorizontalCenter();
    picShape.Y = b.VerticalCenter();
    maskShape.X = picShape.X;
    maskShape.Y = picShape.Y;
}

// Each tick repaints the whole doubled bounds in the current layer.
void DragableSpinningBox::DoRotate(host::Timer&) {
    Rotation += kRotateStep;
    if (Rotation > kRotateLimit) Rotation = 0;
    requestRefresh(mBounds, Layer());
}

bool DragableSpinningBox::Paint(host::Graphics& g, host::Graphics* maskGraphics, const host::Rect& area,
                                double scale, double originX, double originY) {
    const Vantry::DoubleRect& b = this->bounds();
    if (!Vantry::Intersects(area, b)) return false;
    const double fill = ShapeFillForState(State());
    if (maskGraphics) {
        maskShape.Rotation = Rotation;
        PlaceShape(maskShape, b, fill, scale, originX, originY);
        maskGraphics->DrawObject(maskShape, 0, 0);
    }
    picShape.Rotation = Rotation;
    PlaceShape(picShape, b, fill, scale, originX, originY);
    g.DrawObject(picShape, 0, 0);
    return true;
}

// After Close the timer is gone and Deref throws.
void DragableSpinningBox::Start() {
    host::Deref(RotateTimer, "DragableSpinningBox.RotateTimer").setMode(host::Timer::Mode::Multiple);
}

void DragableSpinningBox::Stop() {
    if (RotateTimer) RotateTimer->setMode(host::Timer::Mode::Off);
}

void DragableSpinningBox::Close() {
    if (RotateTimer) {
        RotateTimer->setMode(host::Timer::Mode::Off);
        RotateTimer->clearAction();
        // After this, setBounds(nullptr) drops the bounds without a repaint, and any later pointer
        // or paint call throws.
        RotateTimer->setPeriod(10000);
        RotateTimer.reset();
    }
    setBounds(nullptr);
}

}  // namespace Dragables
