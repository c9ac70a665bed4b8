// Vector shapes: positioned by their centre, scaled about it and rotated.
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

#include "host/graphics.h"
#include "host/qt_p.h"
#include "host/shapes.h"

namespace host {

namespace {

// Maps a percent to a 0..1 opacity, clamped: 50 gives 0.5, 150 gives 1, -20 gives 0, and NaN or
// infinity gives 0, so a broken value draws nothing instead of something fully opaque.
double opacity(double percent) {
    if (!std::isfinite(percent)) return 0;
    return std::clamp(percent / 100.0, 0.0, 1.0);
}

// The colour's own alpha is kept and multiplied by the opacity: a colour of alpha 0.5 drawn at 50
// percent ends at 0.25.
QColor colorAt(Color c, double percent) {
    QColor q = qt::toQColor(c);
    q.setAlphaF(float(q.alphaF() * opacity(percent)));
    return q;
}

// Offsets are added before the finiteness checks, so a sum that overflows to infinity is rejected
// too; zero scale and empty or negative sizes draw nothing, while a negative scale passes.
bool drawable(const Shape& s, double dx, double dy) {
    return std::isfinite(s.X + dx) && std::isfinite(s.Y + dy) && std::isfinite(s.Rotation) && std::isfinite(s.Scale) &&
           s.Scale != 0 && std::isfinite(s.Width) && std::isfinite(s.Height) && s.Width > 0 && s.Height > 0;
}

// Shape coordinates (origin at the centre) to target coordinates.
QTransform placement(const Shape& s, double dx, double dy) {
    // Qt applies the last call first to a point: shape points are scaled, then rotated, then moved
    // to the centre.
    QTransform t;
    t.translate(s.X + dx, s.Y + dy);
    t.rotateRadians(s.Rotation);
    t.scale(s.Scale, s.Scale);
    return t;
}

QRectF outline(const Shape& s) { return QRectF(-s.Width / 2, -s.Height / 2, s.Width, s.Height); }

void drawBorder(Graphics::Impl& g, QPainter& p, const Shape& s, const QTransform& t) {
    // The stroke is built around the unscaled outline and then mapped, so the border straddles the
    // edge and its width grows with Scale.
    if (opacity(s.Border) <= 0 || !std::isfinite(s.BorderWidth) || s.BorderWidth <= 0) return;
    QPainterPath edge;
    edge.addRect(outline(s));
    QPainterPathStroker stroker;
    stroker.setWidth(s.BorderWidth);
    stroker.setJoinStyle(Qt::MiterJoin);
    // Resets the opacity a picture's fill may have set; the border's opacity is carried by its
    // colour.
    p.setOpacity(1);
    g.fillPath(p, t.map(stroker.createStroke(edge)), QBrush(colorAt(s.BorderColor, s.Border)));
}

}  // namespace

void RectShape::Draw(Graphics& g, double dx, double dy) const {
    if (!drawable(*this, dx, dy)) return;
    const QTransform t = placement(*this, dx, dy);
    Graphics::Impl& impl = g.impl();
    impl.paint([&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        if (opacity(Fill) > 0) {
            QPainterPath body;
            body.addRect(outline(*this));
            impl.fillPath(p, t.map(body), QBrush(colorAt(FillColor, Fill)));
        }
        drawBorder(impl, p, *this, t);
    });
}

// A shape without a picture (a nil mask copy, say) is allowed and draws
// nothing.
PixmapShape::PixmapShape(PicturePtr picture) : Image(std::move(picture)) {
    // Without a picture, Width and Height stay 0, which drawable rejects.
    if (!Image) return;
    Width = Image->Width();
    Height = Image->Height();
}

void PixmapShape::Draw(Graphics& g, double dx, double dy) const {
    if (!Image || !drawable(*this, dx, dy)) return;
    const QTransform t = placement(*this, dx, dy);
    // Picture pixels to shape coordinates: the picture fills the outline.
    const QRectF box = outline(*this);
    // For a 100 x 50 picture with Width 200 and Height 50, x is scaled by 2 and y by 1, and the
    // origin moves to (-100, -25); fit runs before the placement.
    const QTransform fit(Width / Image->Width(), 0, 0, Height / Image->Height(), box.left(), box.top());
    Graphics::Impl& impl = g.impl();
    impl.paint([&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        const double fill = opacity(Fill);
        if (fill > 0) {
            p.setOpacity(fill);
            impl.drawPictureMapped(p, *Image, QRect(0, 0, Image->Width(), Image->Height()), fit * t);
        }
        drawBorder(impl, p, *this, t);
    });
}

}  // namespace host
