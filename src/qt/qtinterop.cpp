#include "qt/qtinterop.h"

#include <QLoggingCategory>

#include "host/qt_p.h"

Q_DECLARE_LOGGING_CATEGORY(lcDriftpane)

namespace driftpane {

host::PicturePtr pictureFromImage(const QImage& image) { return host::qt::pictureFromImage(image); }

QImage imageFromPicture(const host::Picture& picture) {
    QImage out = host::qt::composed(picture, QRect(0, 0, picture.Width(), picture.Height()));
    out.setDevicePixelRatio(picture.DevicePixelRatio());
    return out;
}

QtPainting::QtPainting(host::Graphics& g) : session_(g) {
    // Graphics calls within the scope go through the same painter: the
    // paint's own, or the one the session keeps open on a picture.
    host::Graphics::Impl& impl = g.impl();
    painter_ = impl.painter;
    if (!painter_ || !painter_->isActive()) return;
    // The pixels a painter on a picture can reach hold their colour first.
    if (impl.picture) impl.picture->impl().ReadyLogical(impl.visibleRect());
    painter_->save();
    impl.begin(*painter_);
    if (impl.state.clip && impl.state.clip->isEmpty()) painter_->setClipRect(QRect(0, 0, 0, 0));
}

QtPainting::~QtPainting() {
    if (painter_ && painter_->isActive()) painter_->restore();
}

const QLoggingCategory& logging() { return lcDriftpane(); }

}  // namespace driftpane
