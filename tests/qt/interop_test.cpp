// Qt types at the edge: pictures to and from QImage without encoding, a
// QPainter on any Graphics, and decoding that leaves the application's
// image-reader limit alone.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QWidget>
#include <memory>
#include <vector>

#include "host/canvas.h"
#include "qt/qtinterop.h"
#include "support/driftpane_probe.h"
#include "support/fake_services.h"
#include "support/scoped_max_bytes.h"

namespace {

// A picture with opaque, translucent and transparent pixels.
QImage sample() {
    QImage img(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgba(x * 30, y * 50, 90, (x + y) % 3 == 0 ? 255 : (x * 40) % 256));
    return img;
}

std::vector<std::uint8_t> png(const QImage& img) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

TEST(Interop, AnImageBecomesAPictureAndBackPixelForPixel) {
    const QImage img = sample();
    host::PicturePtr p = driftpane::pictureFromImage(img);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Width(), 7);
    EXPECT_EQ(p->Height(), 5);
    EXPECT_TRUE(p->HasAlphaChannel());
    const QImage back = driftpane::imageFromPicture(*p);
    const QImage expected = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(back.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(back.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
    // The picture's own reading of a pixel agrees (alpha 0 opaque).
    const host::Color c = p->RGBSurface().Pixel(3, 0);  // (3 + 0) % 3 == 0: opaque
    EXPECT_EQ(c, host::Color(90, 0, 90, 0));
    EXPECT_FALSE(driftpane::pictureFromImage(QImage()));
}

TEST(Interop, AMaskedPictureGivesAnImageWithItsTransparency) {
    auto p = host::Picture::New32(2, 1);
    p->RGBSurface().SetPixel(0, 0, host::Color(255, 0, 0));
    p->RGBSurface().SetPixel(1, 0, host::Color(0, 0, 255));
    p->Mask()->RGBSurface().SetPixel(1, 0, host::Color(255, 255, 255));  // white: transparent
    const QImage img = driftpane::imageFromPicture(*p);
    EXPECT_EQ(img.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(img.pixel(1, 0)), 0);
}

TEST(Interop, AnImageTooLargeForAPictureIsRefused) {
    testsupport::ScopedMaxBytes limit(1000);
    EXPECT_THROW(driftpane::pictureFromImage(QImage(100, 100, QImage::Format_RGB32)), host::PictureError);
}

TEST(Interop, APainterOnAPictureKeepsTheClipAndMixesWithGraphicsCalls) {
    auto p = host::Picture::NewAlpha(40, 40);
    host::Graphics& g = p->Graphics();
    g.SaveState();
    g.ClipToRect(host::Rect(10, 10, 20, 20));
    {
        driftpane::QtPainting qp(g);
        ASSERT_TRUE(qp);
        qp.painter().fillRect(0, 0, 40, 40, Qt::red);
        g.setForeColor(host::Color::FromHex(0x0000FF));
        g.FillRect(15, 15, 5, 5);  // after the painter's red, through it
        qp.painter().setOpacity(0.1);  // undone at the end of the scope
    }
    g.RestoreState();
    g.setForeColor(host::Color::FromHex(0x00FF00));
    g.FillRect(0, 0, 2, 2);  // the picture is free for Graphics again
    const QImage img = driftpane::imageFromPicture(*p);
    EXPECT_EQ(qAlpha(img.pixel(5, 5)), 0);           // outside the clip
    EXPECT_EQ(img.pixel(12, 12), qRgb(255, 0, 0));   // inside it
    EXPECT_EQ(img.pixel(16, 16), qRgb(0, 0, 255));   // the later Graphics call on top
    EXPECT_EQ(img.pixel(1, 1), qRgb(0, 255, 0));     // full opacity again
}

TEST(Interop, APaintHandlerCanPaintWithTheWidgetsPainter) {
    testsupport::ScopedFakeServices services;
    testsupport::DriftpaneProbe pane;
    pane.setSize(60, 40);
    pane.setScrollingLayerSize(std::make_shared<host::Size>(60, 40));
    pane.events.PaintOverlayLayer = [](host::Graphics& g, host::Graphics*, const host::Rect&) {
        driftpane::QtPainting qp(g);
        qp.painter().fillRect(QRect(5, 5, 10, 10), QColor(0, 128, 255));
        return true;
    };
    pane.OpenControl();
    const QImage shot = pane.widget()->grab().toImage();
    EXPECT_EQ(shot.pixel(8, 8), qRgb(0, 128, 255));
    EXPECT_NE(shot.pixel(30, 30), qRgb(0, 128, 255));
}

TEST(Interop, DecodingLeavesTheApplicationsReaderLimitAlone) {
    const int before = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1024);
    std::string error;
    EXPECT_TRUE(host::Picture::FromData(png(sample()), &error)) << error;
    {
        testsupport::ScopedMaxBytes limit(100 * 100 * 4 - 1);  // the header's size is checked first
        EXPECT_FALSE(host::Picture::FromData(png(QImage(100, 100, QImage::Format_RGB32)), &error));
        EXPECT_NE(error.find("too large"), std::string::npos) << error;
    }
    EXPECT_EQ(QImageReader::allocationLimit(), 1024);
    QImageReader::setAllocationLimit(before);
}
