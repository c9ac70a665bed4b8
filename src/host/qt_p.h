#pragma once
// Private to the host layer: how pictures and graphics sit on Qt. Only
// src/host/*.cpp (and the host tests) include this header.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QTransform>
#include <memory>
#include <optional>
#include <vector>

#include "host/color.h"
#include "host/graphics.h"
#include "host/picture.h"

namespace host {

// A picture's storage: the colour image (ARGB32_Premultiplied for an alpha
// picture, RGB32 for a 32-bit one) and, for a 32-bit picture, its mask.
struct DRIFTPANE_NO_EXPORT Picture::Impl {  // not exported: private to the library
    QImage image;
    bool alpha = true;
    PicturePtr mask;  // 32-bit pictures only, created on first request
    double devicePixelRatio = 1;  // device pixels per logical pixel
    int width = 0, height = 0;    // logical pixels

    // A picture's memory is filled band by band (transparent for alpha
    // pictures, white for 32-bit ones), when a band of rows is first read
    // or drawn: a large picture costs only what is used of it. (A very
    // large alpha picture takes zeroed memory instead, with no band to
    // fill.) Every access to the image's pixels first calls one of the
    // Ready functions for the rows it reaches.
    static constexpr int kBandRows = 16;  // device rows a band, 16
    std::vector<bool> unfilled;           // per band: still to be filled with `pending`; empty when none is
    int unfilledBands = 0;                // count of true entries in `unfilled`; 0 by default
    QRgb pending = 0;                     // colour of the unfilled bands; 0 (none) by default

    // Makes device rows [y0, y1) hold their pixels.
    void ReadyRows(int y0, int y1);
    // The same for the device rows under a logical rectangle.
    void ReadyLogical(const QRect& r);
    void ReadyAll() { ReadyRows(0, image.height()); }
    // The image holds all its pixels (it was replaced by a whole one).
    void MarkFilled() {
        unfilled.clear();
        unfilledBands = 0;
    }
    // Gives every pixel colour c without writing it (the bands are filled
    // when first used).
    void FillLazily(QRgb c);
};

// The drawing target behind a Graphics: a picture (a painter is opened on
// its image for each call, so reading the image always sees every earlier
// drawing) or the active painter of a widget's paint event. All state of
// the framework's graphics (clip stack, interpolation, colour, font) lives
// here and is applied to the painter on every call.
struct DRIFTPANE_NO_EXPORT Graphics::Impl {  // not exported: private to the library
    struct State {
        std::optional<QRect> clip;  // in force when set; may be empty
        bool smooth = true;
        Color fore;
        double textSize = 0;
        bool bold = false;
    };

    Picture* picture = nullptr;  // target picture (not owned), or
    QPainter* painter = nullptr;  // target painter (not owned)
    int painterWidth = 0;
    int painterHeight = 0;
    QColor background = Qt::white;  // ClearRect colour of a painter target
    State state;
    std::vector<State> saved;
    // A fill of the whole of a picture (not through a painter) with an
    // opaque colour, or a clear to transparent: the picture's bands take the
    // colour when they are next used, and nothing is written now. False
    // when the fill is anything else.
    bool fillWhole(const QRect& r, const QColor& c, QPainter::CompositionMode mode) const;

    int width() const;
    int height() const;
    QRect bounds() const { return QRect(0, 0, width(), height()); }
    // The part of the target that drawing can reach: bounds and clip.
    QRect visibleRect() const;
    // A paint event's painter as it was begun: no clip, transform, opacity
    // or composition of its own.
    bool plainPainter() const;
    // Fills r (already within the visible part) with c straight on a paint
    // event's painter where its state allows; false when paint() is needed.
    bool fillPlainly(const QRect& r, const QColor& c, QPainter::CompositionMode mode) const;
    // Draws `source` of an unmasked picture moved by a whole number of
    // pixels (no scaling), cut to the clip by hand, on a paint event's
    // painter as it was begun, again without saving and restoring its state.
    // False when any of that does not hold; nothing is drawn then.
    bool drawPlainly(const Picture& src, const QRect& source, const QTransform& toTarget) const;
    QFont font() const;
    QPaintDevice* device() const;
    // Device pixels per logical pixel of the target.
    double ratio() const;
    QColor clearColor() const;

    // Runs f(QPainter&) on the target with the clip and the render state
    // applied; does nothing while the clip is empty or the target cannot
    // be painted. `reach`, when given, is the target area (logical pixels)
    // that f can change; by default the whole visible part.
    template <class F>
    void paint(F&& f, const QRect& reach = QRect());

    // Fills a path given in target coordinates; geometry far outside the
    // target is cut down first (the raster engine fails beyond +-32767).
    void fillPath(QPainter& p, const QPainterPath& path, const QBrush& brush) const;
    // Draws source rectangle `source` of picture `src`, mapped onto the
    // target by `toTarget` (picture coordinates -> target coordinates),
    // through the picture's mask if it has one. Only the part of the picture
    // that can reach the visible target is read. Opacity is the painter's.
    void drawPictureMapped(QPainter& p, const Picture& src, const QRect& source, const QTransform& toTarget) const;

    // Applies the state (clip, interpolation, plain composition) to a painter.
    void begin(QPainter& p) const;

private:
    // Draws `part` of a picture (held in image at imageRect) by sampling
    // each visible target pixel: for mappings the raster engine cannot do
    // exactly (enormous magnification or coordinates).
    // `part` is in picture coordinates, the image holds it at imageRect in
    // device pixels of the picture (sourceRatio per logical pixel).
    void drawSampled(QPainter& p, const QImage& image, const QRect& imageRect, const QRectF& part,
                     double sourceRatio, const QTransform& toSource, const QRect& visible) const;
    // Draws `part` of a picture scaled (no rotation) without smoothing: the
    // nearest source pixel of each target pixel's centre is gathered into
    // an image of the target area, which the engine blends unscaled (its
    // own scaled blend works a pixel at a time). Arguments as for
    // drawSampled; false, with nothing drawn, at a fractional target ratio
    // or for an image of another format.
    bool drawNearest(QPainter& p, const QImage& image, const QRect& imageRect, const QRectF& part,
                     double sourceRatio, const QTransform& toTarget, const QRect& visible) const;
};

template <class F>
void Graphics::Impl::paint(F&& f, const QRect& reach) {
    if (state.clip && state.clip->isEmpty()) return;
    if (painter) {
        if (!painter->isActive()) return;
        struct Restore {
            QPainter* p;
            ~Restore() { p->restore(); }
        };
        // A painter kept open on a picture (PaintSession): the rows it
        // reaches hold their colour first.
        if (picture) picture->impl().ReadyLogical(reach.isNull() ? visibleRect() : visibleRect() & reach);
        painter->save();
        Restore restore{painter};
        begin(*painter);
        f(*painter);
    } else if (picture) {
        QImage& image = picture->impl().image;
        if (image.isNull()) return;
        picture->impl().ReadyLogical(reach.isNull() ? visibleRect() : visibleRect() & reach);
        QPainter p(&image);
        if (!p.isActive()) return;
        begin(p);
        f(p);
    }
}

namespace qt {

// Framework colour (alpha byte 0 = opaque) to Qt and back.
QColor toQColor(Color c);
Color fromQRgb(QRgb unpremultiplied);

// The colour image of a picture.
QImage& image(Picture& p);
// A Graphics over the active painter of a widget's paint event, for an area
// of width x height; ClearRect fills with `background`. The painter must
// outlive the Graphics.
std::unique_ptr<Graphics> graphicsOnPainter(QPainter& painter, int width, int height, QColor background);
// An alpha picture holding img (converted to ARGB32_Premultiplied);
// nullptr for a null image. Throws PictureError when img is too large.
PicturePtr pictureFromImage(const QImage& img);
// The picture's pixels in `source` (an image of source's size) as
// ARGB32_Premultiplied, its mask applied as transparency; pixels of
// `source` outside the picture are transparent.
QImage composed(const Picture& p, QRect source);

}  // namespace qt
}  // namespace host
