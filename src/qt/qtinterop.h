#pragma once
// Qt types at the edge of the host layer: pictures to and from QImage
// without encoding, a QPainter on any Graphics, and the logging category.
// The control's own code never includes this header.
#include <QImage>
#include <QPainter>
#include <memory>

#include "driftpane/driftpane_export.h"
#include "host/graphics.h"
#include "host/picture.h"

class QLoggingCategory;

namespace driftpane {

// A new alpha picture holding a copy of `image`'s pixels (converted, never
// encoded); nullptr for a null image. The image's device pixel ratio is
// kept. Throws host::PictureError when the picture would be larger than
// host::Picture::MaxBytes() or memory cannot be had.
DRIFTPANE_EXPORT host::PicturePtr pictureFromImage(const QImage& image);

// The picture's pixels as a new QImage (Format_ARGB32_Premultiplied); the
// mask of a 32-bit picture becomes its transparency.
DRIFTPANE_EXPORT QImage imageFromPicture(const host::Picture& picture);

// A QPainter on a Graphics, for the time of a scope: in a paint handler,
//
//     driftpane::QtPainting qp(g);
//     qp.painter().drawEllipse(...);
//
// The painter starts with the Graphics' clip and interpolation, in the
// Graphics' coordinates; whatever it changes is undone at the end of the
// scope. Graphics calls made during the scope paint through the same
// painter, so the two can be mixed in order.
class DRIFTPANE_EXPORT QtPainting {
public:
    explicit QtPainting(host::Graphics& g);  // a painter on g until the end of the scope
    ~QtPainting();
    QtPainting(const QtPainting&) = delete;
    QtPainting& operator=(const QtPainting&) = delete;

    QPainter& painter() { return *painter_; }  // the painter (check operator bool first)
    // False when there is nothing to paint on (an empty picture).
    explicit operator bool() const { return painter_ && painter_->isActive(); }

private:
    host::PaintSession session_;  // a painter on a picture's image, where the Graphics has none
    QPainter* painter_ = nullptr;
};

// The logging category "driftpane" of every message of the library.
DRIFTPANE_EXPORT const QLoggingCategory& logging();

}  // namespace driftpane
