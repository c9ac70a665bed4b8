// Base of the draggable objects: bounds, state, layer and the pointer
// handling shared by every kind.
#include "host/errors.h"
#include "host/int32.h"
#include "dragables/dragables.h"

namespace Dragables {

// Opacity percent handed to PlaceShape as the shape's fill; the final return covers values outside
// the three enumerators.
double ShapeFillForState(States s) {
    switch (s) {
        case States::Normal: return 70;
        case States::Hover: return 80;
        case States::Pressed: return 90;
    }
    return 0;
}

// Alpha 0 is opaque, so Pressed (30) draws the most solid box and Normal (120) the faintest.
std::uint8_t TextBoxAlphaForState(States s) {
    switch (s) {
        case States::Normal: return 120;
        case States::Hover: return 60;
        case States::Pressed: return 30;
    }
    return 0;
}

// Refresh is moved in before setBounds because Inited starts true and setBounds already calls it.
// With mBounds nil, setBounds stores a copy and requests it in ScrollingLayer. setState(Normal)
// then does nothing, since the state is already Normal.
DragableObject::DragableObject(const Vantry::DoubleRectPtr& bounds, RefreshDelegate refresh)
    : Refresh(std::move(refresh)) {
    setBounds(bounds);
    setState(States::Normal);
}

// The area is checked before the delegate, so a nil area throws even when a delegate is set.
void DragableObject::requestRefresh(const Vantry::DoubleRectPtr& area, Layers layer) const {
    host::Deref(area, "DragableObject refresh area");
    if (!Refresh) throw host::NilObjectException("nil object: DragableObject.Refresh");
    Refresh(area, layer);
}

Vantry::DoubleRect& DragableObject::bounds() const { return host::Deref(mBounds, "DragableObject.Bounds"); }

void DragableObject::setState(States v) {
    if (v == mState) return;
    mState = v;
    if (Inited) requestRefresh(mBounds, mLayer);
}

// Both the old and the new layer are repainted: the object disappears from one and appears in the
// other.
void DragableObject::setLayer(Layers v) {
    if (v == mLayer) return;
    const Layers old = mLayer;
    mLayer = v;
    if (Inited) {
        requestRefresh(mBounds, old);
        requestRefresh(mBounds, v);
    }
}

void DragableObject::setBounds(const Vantry::DoubleRectPtr& r) {
    if (!r) {
        mBounds = nullptr;
        return;
    }
    if (mBounds && mBounds->Operator_Compare(r) == 0) return;
    // The old place is cloned because mBounds is replaced next. With no previous bounds it equals
    // the new one, and only the new rectangle is requested.
    const Vantry::DoubleRectPtr old = mBounds ? mBounds->Clone() : r->Clone();
    mBounds = r->Clone();
    if (!Inited) return;
    // Example: a box at left 10, width 20, moved to left 40, repaints the union, left 10 to 60, in
    // one request.
    if (mBounds->Operator_Compare(old) != 0)
        requestRefresh(old->Union(mBounds), mLayer);
    else
        requestRefresh(mBounds, mLayer);
}

// Leaving the bounds does not restore Normal; the owner calls MouseExit for that.
bool DragableObject::MouseMove(std::int32_t x, std::int32_t y) {
    if (!bounds().Contains(host::Point(x, y))) return false;
    if (mState != States::Hover) setState(States::Hover);
    return true;
}

// Grip example: left 100, pressed at x 130, gives MouseDownX -30; a drag to x 200 then sets left
// to 170. The handler sees truncated integers; returning true leaves the state, layer and grip
// untouched.
bool DragableObject::MouseDown(double x, double y) {
    const Vantry::DoubleRect& b = bounds();
    const std::int32_t ix = host::Int32(x);
    const std::int32_t iy = host::Int32(y);
    if (!b.Contains(host::Point(ix, iy))) return false;
    if (events.MouseDown && events.MouseDown(*this, ix, iy)) return true;
    MouseDownX = bounds().left() - x;
    MouseDownY = bounds().top() - y;
    if (mLayer == Layers::ScrollingLayer) setLayer(Layers::DragLayer);
    setState(States::Pressed);
    return true;
}

// The bare bounds() call only throws on nil bounds before the handler runs.
void DragableObject::MouseDrag(double x, double y) {
    bounds();
    if (events.MouseDrag && events.MouseDrag(*this, host::Int32(x), host::Int32(y))) return;
    const Vantry::DoubleRectPtr r = bounds().Clone();
    r->setLeft(x + MouseDownX);
    r->setTop(y + MouseDownY);
    // setBounds repaints the union of the old and new place.
    if (r->Operator_Compare(mBounds) != 0) setBounds(r);
}

void DragableObject::MouseExit() {
    bounds();
    setState(States::Normal);
}

// Hover is set even when the release happens outside the bounds.
void DragableObject::MouseUp(std::int32_t x, std::int32_t y) {
    bounds();
    if (events.MouseUp) events.MouseUp(*this, x, y);
    setState(States::Hover);
    if (mLayer == Layers::DragLayer) setLayer(Layers::ScrollingLayer);
}

bool DragableObject::Paint(host::Graphics&, host::Graphics*, const host::Rect&, double, double, double) {
    return false;
}

void DragableObject::Close() {}

// Example: scale 2, centre x 50, originX 10 gives X = 80.
void DragableObject::PlaceShape(host::Shape& s, const Vantry::DoubleRect& b, double fill, double scale,
                                double originX, double originY) {
    s.Fill = fill;
    s.Scale = scale;
    s.X = scale * (b.HorizontalCenter() - originX);
    s.Y = scale * (b.VerticalCenter() - originY);
}

}  // namespace Dragables
