// A picture with hit testing through its transparency.
#include "dragables/dragables.h"
#include "host/errors.h"
#include "host/int32.h"

namespace Dragables {

namespace {

// Below this alpha byte (0 opaque, 255 transparent) a pixel counts as hit.
constexpr std::uint8_t kHitAlpha = 100;

// The object takes the picture's size.
const Vantry::DoubleRectPtr& sizedTo(const Vantry::DoubleRectPtr& bounds, const host::PicturePtr& picture) {
    host::Picture& p = host::Deref(picture, "DragableImage picture");
    Vantry::DoubleRect& b = host::Deref(bounds, "DragableImage bounds");
    b.setWidth(p.Width());
    b.setHeight(p.Height());
    return bounds;
}

// A grey mask (black opaque, white transparent) built from an alpha
// picture's alpha channel.
host::PicturePtr maskFromAlpha(host::Picture& p) {
    host::PicturePtr m = host::Picture::New32(p.Width(), p.Height());
    host::RGBSurface& src = p.RGBSurface();
    host::RGBSurface& dst = m->RGBSurface();
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) {
            const std::uint8_t a = src.Pixel(x, y).Alpha;
            dst.SetPixel(x, y, host::Color(a, a, a));
        }
    return m;
}

}  // namespace

DragableImage::DragableImage(const Vantry::DoubleRectPtr& bounds, RefreshDelegate refresh, Layers layer,
                             const host::PicturePtr& picture)
    : DragableObject(sizedTo(bounds, picture), std::move(refresh)) {
    pic = std::make_shared<host::PixmapShape>(picture);
    // An alpha picture has no mask; its mask shape is made from the alpha
    // channel the first time a layer mask is painted.
    MaskShape = std::make_shared<host::PixmapShape>(picture->CopyMask());
    setLayer(layer);
}

bool DragableImage::MouseMove(std::int32_t x, std::int32_t y) {
    const Vantry::DoubleRect& b = bounds();
    if (x < b.left() || b.right() < x || y < b.top() || b.bottom() < y) return false;
    host::Picture& p = host::Deref(host::Deref(pic, "DragableImage.pic").Image, "DragableImage picture");
    const std::int32_t px = host::Int32(x - b.left());
    const std::int32_t py = host::Int32(y - b.top());
    bool hit = false;
    // The right and bottom edges address the pixel just outside: a miss.
    if (px >= 0 && py >= 0 && px < p.Width() && py < p.Height()) {
        if (p.HasAlphaChannel()) {
            hit = p.RGBSurface().Pixel(px, py).Alpha < kHitAlpha;
        } else {
            host::Picture& mask = host::Deref(p.Mask(true), "DragableImage mask");
            hit = mask.RGBSurface().Pixel(px, py).Value() == 0;
        }
    }
    setState(hit ? States::Hover : States::Normal);
    return hit;
}

bool DragableImage::MouseDown(std::int32_t x, std::int32_t y) {
    if (!MouseMove(x, y)) return false;
    return DragableObject::MouseDown(double(x), double(y));
}

bool DragableImage::Paint(host::Graphics& g, host::Graphics* maskGraphics, const host::Rect& area, double scale,
                          double originX, double originY) {
    const Vantry::DoubleRect& b = bounds();
    if (!Vantry::Intersects(area, b)) return false;
    const double fill = ShapeFillForState(State());
    host::PixmapShape& shape = host::Deref(pic, "DragableImage.pic");
    PlaceShape(shape, b, fill, scale, originX, originY);
    g.DrawObject(shape, 0, 0);
    if (maskGraphics && MaskShape) {
        if (!MaskShape->Image && shape.Image && shape.Image->HasAlphaChannel())
            *MaskShape = host::PixmapShape(maskFromAlpha(*shape.Image));
        PlaceShape(*MaskShape, b, fill, scale, originX, originY);
        maskGraphics->DrawObject(*MaskShape, 0, 0);
    }
    return true;
}

}  // namespace Dragables
