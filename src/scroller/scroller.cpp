// Overlay scroller. (Being written.)
#include "scroller/scroller.h"

#include "driftpane/driftpane.h"

Scroller::Scroller(Driftpane* parent, bool isVertical, Int32 size)
    : Bounds(std::make_shared<Vantry::DoubleRect>()), Parent(parent), vertical(isVertical), mSize(size) {
    VisibleTimer = std::make_unique<host::Timer>();
    VisibleTimer->setPeriod(20);
}
Scroller::~Scroller() = default;
void Scroller::setValue(Int32 v) { mValue = v; }
void Scroller::setMaximum(Int32 m) { mMaximum = m; }
void Scroller::setSize(Int32 v) { mSize = v; }
void Scroller::setHasBorder(bool v) { mHasBorder = v; }
void Scroller::setOpacity(Int32 v) { mOpacity = v; }
void Scroller::setFillColor(host::Color c) { mFillColor = c; }
void Scroller::setBorderColor(host::Color c) { mBorderColor = c; }
void Scroller::setBorderWidth(Int32 v) { mBorderWidth = v; }
void Scroller::setLeft(Int32 v) { mLeft = v; }
void Scroller::setTop(Int32 v) { mTop = v; }
void Scroller::setWidth(Int32 v) { mWidth = v; }
void Scroller::setHeight(Int32 v) { mHeight = v; }
bool Scroller::MouseMove(Int32, Int32) { return false; }
bool Scroller::MouseDown(Int32, Int32) { return true; }
void Scroller::MouseDrag(Int32, Int32) {}
void Scroller::AdjustBounds() {}
void Scroller::close() { VisibleTimer.reset(); }
void Scroller::DrawInto(host::Graphics&) {}
void Scroller::Show(bool) {}
void Scroller::Hide(bool) {}
void Scroller::setVisible(bool v) { mVisible = v; }
void Scroller::setScrollength(Int32) {}
void Scroller::AnimateVisible(host::Timer*) {}
Scroller::Int32 Scroller::AvailableRange() const { return 0; }
