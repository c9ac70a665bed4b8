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

QtPainting::QtPainting(host::Graphics& g) : graphics_(g) {
    host::Graphics::Impl& impl = g.impl();
    previous_ = impl.painter;
    previousWidth_ = impl.painterWidth;
    previousHeight_ = impl.painterHeight;
    if (impl.painter) {
        painter_ = impl.painter;
        if (!painter_->isActive()) return;
    } else if (impl.picture && !impl.picture->impl().image.isNull()) {
        own_ = std::make_unique<QPainter>(&impl.picture->impl().image);
        painter_ = own_.get();
        // Graphics calls within the scope go through this painter.
        impl.painter = painter_;
        impl.painterWidth = impl.picture->Width();
        impl.painterHeight = impl.picture->Height();
    } else {
        return;
    }
    // The pixels a painter on a picture can reach hold their colour first.
    if (own_) impl.picture->impl().ReadyLogical(impl.visibleRect());
    painter_->save();
    impl.begin(*painter_);
    if (impl.state.clip && impl.state.clip->isEmpty()) painter_->setClipRect(QRect(0, 0, 0, 0));
}

QtPainting::~QtPainting() {
    if (painter_ && painter_->isActive()) painter_->restore();
    host::Graphics::Impl& impl = graphics_.impl();
    impl.painter = previous_;
    impl.painterWidth = previousWidth_;
    impl.painterHeight = previousHeight_;
    own_.reset();
}

const QLoggingCategory& logging() { return lcDriftpane(); }

}  // namespace driftpane
