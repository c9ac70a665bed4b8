// A box filled with one colour.
#include "dragables/dragables.h"
#include "host/errors.h"

namespace Dragables {

DragableBox::DragableBox(const Vantry::DoubleRectPtr& bounds, RefreshDelegate refresh, Layers layer,
                         host::Color fillColor)
    : DragableObject(bounds, std::move(refresh)) {
    setLayer(layer);
    const Vantry::DoubleRect& b = host::Deref(bounds, "DragableBox bounds");
    setBounds(b.Clone());
    Shape.FillColor = fillColor;
    Shape.Width = b.width();
    Shape.Height = b.height();
    // In a layer mask black is opaque: the mask shape covers the box with
    // the same opacity as the box itself.
    mask.FillColor = host::Color(0, 0, 0);
    mask.Width = b.width();
    mask.Height = b.height();
}

bool DragableBox::Paint(host::Graphics& g, host::Graphics* maskGraphics, const host::Rect& area, double scale,
                        double originX, double originY) {
    const Vantry::DoubleRect& b = bounds();
    if (!Vantry::Intersects(area, b)) return false;
    const double fill = ShapeFillForState(State());
    if (maskGraphics) {
        PlaceShape(mask, b, fill, scale, originX, originY);
        maskGraphics->DrawObject(mask, 0, 0);
    }
    PlaceShape(Shape, b, fill, scale, originX, originY);
    g.DrawObject(Shape, 0, 0);
    return true;
}

}  // namespace Dragables
