// Pictures, their masks and drawing: checked pixel by pixel on small pictures.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QSemaphore>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <ostream>
#include <thread>

#include "host/graphics.h"
#include "host/picture.h"
#include "host/qt_p.h"
#include "host/shapes.h"

namespace host {
void PrintTo(const Color& c, std::ostream* os) {
    *os << "(" << int(c.Red) << ", " << int(c.Green) << ", " << int(c.Blue) << ", alpha " << int(c.Alpha) << ")";
}
}  // namespace host

using host::Color;
using host::Picture;
using host::PicturePtr;

namespace {

const Color kRed(255, 0, 0);
const Color kGreen(0, 255, 0);
const Color kBlue(0, 0, 255);
const Color kBlack(0, 0, 0);
const Color kWhite(255, 255, 255);
const Color kClear(0, 0, 0, 255);  // transparent, as Pixel reports it

Color at(Picture& p, int x, int y) { return p.RGBSurface().Pixel(x, y); }

// Channel-wise comparison with a tolerance for rounding and antialiasing.
::testing::AssertionResult near(Color actual, Color expected, int tolerance = 2) {
    const int d[] = {actual.Red - expected.Red, actual.Green - expected.Green, actual.Blue - expected.Blue,
                     actual.Alpha - expected.Alpha};
    for (int v : d)
        if (std::abs(v) > tolerance)
            return ::testing::AssertionFailure()
                   << "got (" << int(actual.Red) << ", " << int(actual.Green) << ", " << int(actual.Blue) << ", alpha "
                   << int(actual.Alpha) << "), expected (" << int(expected.Red) << ", " << int(expected.Green) << ", "
                   << int(expected.Blue) << ", alpha " << int(expected.Alpha) << ")";
    return ::testing::AssertionSuccess();
}

bool transparent(Picture& p, int x, int y) { return at(p, x, y).Alpha == 255; }

std::array<std::int32_t, 256> table(std::int32_t v) {
    std::array<std::int32_t, 256> t{};
    t.fill(v);
    return t;
}

PicturePtr filledAlpha(int w, int h, Color c, double ratio = 1) {
    auto p = Picture::NewAlpha(w, h, ratio);
    p->Graphics().setForeColor(c);
    p->Graphics().FillRect(0, 0, w, h);
    return p;
}

PicturePtr filled32(int w, int h, Color c, double ratio = 1) {
    auto p = Picture::New32(w, h, ratio);
    p->Graphics().setForeColor(c);
    p->Graphics().FillRect(0, 0, w, h);
    return p;
}

// Counts pixels of p inside (x, y, w, h) that are not fully transparent.
int inkIn(Picture& p, int x, int y, int w, int h) {
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (!transparent(p, i, j)) ++n;
    return n;
}

struct MaxBytesGuard {
    std::int64_t saved = Picture::MaxBytes();
    ~MaxBytesGuard() { Picture::SetMaxBytes(saved); }
};

std::uint32_t crc32(const char* data, std::size_t n) {
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= std::uint8_t(data[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray encodePNG(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::vector<std::uint8_t> toVector(const QByteArray& b) { return std::vector<std::uint8_t>(b.begin(), b.end()); }

void putBigEndian(QByteArray& b, int offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[offset + i] = char((v >> (24 - 8 * i)) & 0xff);
}

}  // namespace

// ---------------------------------------------------------------- pictures

TEST(Picture, NewPicturesStartTransparentOrWhite) {
    auto alpha = Picture::NewAlpha(4, 3);
    EXPECT_TRUE(alpha->HasAlphaChannel());
    EXPECT_EQ(alpha->Width(), 4);
    EXPECT_EQ(alpha->Height(), 3);
    EXPECT_DOUBLE_EQ(alpha->DevicePixelRatio(), 1.0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_TRUE(transparent(*alpha, x, y));
    EXPECT_EQ(alpha->Mask(), nullptr);
    EXPECT_FALSE(alpha->HasMask());
    EXPECT_EQ(alpha->CopyMask(), nullptr);

    auto plain = Picture::New32(4, 3);
    EXPECT_FALSE(plain->HasAlphaChannel());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(at(*plain, x, y), kWhite);
    EXPECT_EQ(plain->Mask(false), nullptr);
    EXPECT_FALSE(plain->HasMask());

    PicturePtr mask = plain->Mask();
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(plain->HasMask());
    EXPECT_EQ(plain->Mask(), mask);  // the same mask on every request
    EXPECT_FALSE(mask->HasAlphaChannel());
    EXPECT_EQ(mask->Width(), 4);
    EXPECT_EQ(mask->Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(at(*mask, x, y), kBlack);

    EXPECT_EQ(&plain->Graphics(), &plain->Graphics());

    // Very large alpha pictures take their zeroed memory another way: they
    // start transparent as well, after memory freed by other pictures.
    for (int i = 0; i < 2; ++i) {
        Picture::NewAlpha(3000, 100)->Graphics().FillRect(0, 0, 3000, 100);  // memory to reuse
        auto large = Picture::NewAlpha(3000, 3000);
        for (const auto& [x, y] : {std::pair{0, 0}, {2999, 0}, {1500, 1500}, {0, 2999}, {2999, 2999}})
            EXPECT_TRUE(transparent(*large, x, y)) << x << ", " << y;
        large->Graphics().setForeColor(kRed);
        large->Graphics().FillRect(10, 2000, 3, 3);
        EXPECT_EQ(at(*large, 11, 2001), kRed);
        EXPECT_TRUE(transparent(*large, 14, 2001));
    }
}

// A 32-bit picture and its mask hold their colours in rows never written
// before, whichever way those rows are first reached: drawn into, drawn
// from, composed, copied scaled, whitened or blackened as a whole. The
// pictures are tall, so that each way meets rows of its own first.
TEST(Picture, LargePicturesShowTheirColourWhereverFirstReached) {
    for (const double ratio : {1.0, 1.5}) {
        SCOPED_TRACE(ratio);
        const int w = 6, h = 400;
        auto p = Picture::New32(w, h, ratio);
        // Drawn into (a small area of rows 100..109).
        p->Graphics().setForeColor(kRed);
        p->Graphics().FillRect(1, 100, 2, 10);
        // Drawn from: rows 200..219 into an alpha picture, without a mask
        // and then through it (opaque).
        auto out = Picture::NewAlpha(w, 40, ratio);
        out->Graphics().DrawPicture(*p, 0, 0, w, 20, 0, 200, w, 20);
        PicturePtr mask = p->Mask();
        out->Graphics().DrawPicture(*p, 0, 20, w, 20, 0, 220, w, 20);
        for (int y = 0; y < 40; ++y) EXPECT_EQ(at(*out, 2, y), kWhite) << y;
        // Composed: rows 300..309, the mask whitened as a whole first.
        mask->RGBSurface().Transform(table(255));
        const QImage c = host::qt::composed(*p, QRect(0, int(300 * ratio), int(w * ratio), 10));
        for (int y = 0; y < 10; ++y) EXPECT_EQ(qAlpha(c.pixel(0, y)), 0) << y;
        // Copied scaled: rows 240..259 of the source into rows 120..129 of a
        // fresh picture, whose other rows stay white.
        auto half = Picture::New32(w, h, ratio);
        half->RGBSurface().CopyScaled(mask->RGBSurface(), 0, int(120 * ratio), int(w * ratio), int(130 * ratio),
                                      0.5);
        EXPECT_EQ(at(*half, 0, int(125 * ratio)), kWhite);
        mask->RGBSurface().Transform(table(0));
        half->RGBSurface().CopyScaled(mask->RGBSurface(), 0, int(140 * ratio), int(w * ratio), int(150 * ratio),
                                      0.5);
        EXPECT_EQ(at(*half, 0, int(145 * ratio)), kBlack);
        EXPECT_EQ(at(*half, 0, int(135 * ratio)), kWhite);
        // Every pixel, read one by one.
        for (int y = 0; y < p->PixelHeight(); ++y)
            for (int x = 0; x < p->PixelWidth(); ++x) {
                const bool red = x >= 1 * ratio && x < 3 * ratio && y >= 100 * ratio && y < 110 * ratio;
                ASSERT_EQ(at(*p, x, y), red ? kRed : kWhite) << x << ", " << y;
                ASSERT_EQ(at(*mask, x, y), kBlack) << x << ", " << y;
            }
        PicturePtr copy = p->CopyMask();
        EXPECT_EQ(at(*copy, 0, copy->PixelHeight() - 1), kBlack);
    }
}

// Filling or clearing a whole picture, then drawing part of it again: the
// whole fill shows everywhere else, on both kinds of picture, and a
// translucent whole fill still blends with what was there.
TEST(Picture, WholeFillsShowEverywhereAndBlendWhenTranslucent) {
    const Color green(0, 200, 0), halfBlue(0, 0, 255, 128);
    struct Case {
        const char* name;
        bool alpha;
        bool clear;    // ClearRect instead of FillRect
        Color colour;  // of the whole fill
        Color expected;  // where only the whole fill reached
    } cases[] = {
        {"alpha, opaque", true, false, green, green},
        {"32-bit, opaque", false, false, green, green},
        {"alpha, cleared", true, true, green, Color(0, 0, 0, 255)},
        {"32-bit, cleared", false, true, green, kWhite},
        // Half blue over red, blended per channel.
        {"alpha, translucent", true, false, halfBlue, Color(127, 0, 128)},
        {"32-bit, translucent", false, false, halfBlue, Color(127, 0, 128)},
    };
    for (const double ratio : {1.0, 2.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(ratio));
            const int w = 5, h = 60;
            auto p = c.alpha ? Picture::NewAlpha(w, h, ratio) : Picture::New32(w, h, ratio);
            p->Graphics().setForeColor(kRed);
            p->Graphics().FillRect(0, 0, w, h);
            p->Graphics().setForeColor(c.colour);
            if (c.clear)
                p->Graphics().ClearRect(0, 0, w, h);
            else
                p->Graphics().FillRect(0, 0, w, h);
            p->Graphics().setForeColor(kBlue);
            p->Graphics().FillRect(1, 30, 2, 2);
            for (int y = 0; y < p->PixelHeight(); ++y)
                for (int x = 0; x < p->PixelWidth(); ++x) {
                    const bool blue = x >= 1 * ratio && x < 3 * ratio && y >= 30 * ratio && y < 32 * ratio;
                    const Color got = at(*p, x, y), want = blue ? kBlue : c.expected;
                    ASSERT_TRUE(std::abs(got.Red - want.Red) <= 1 && std::abs(got.Green - want.Green) <= 1 &&
                                std::abs(got.Blue - want.Blue) <= 1 && got.Alpha == want.Alpha)
                        << x << ", " << y << ": " << int(got.Red) << " " << int(got.Green) << " " << int(got.Blue)
                        << " alpha " << int(got.Alpha);
                }
        }
    }
}

// Drawing through one painter kept open (PaintSession) gives the pixels of
// drawing call by call, also in rows of a large picture first reached in the
// session, under a clip and after it, and while the pixels are read.
TEST(Picture, DrawingInAPaintSessionReachesEveryRowItDraws) {
    for (const bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "alpha" : "32-bit");
        const int w = 8, h = 400;
        auto p = alpha ? Picture::NewAlpha(w, h) : Picture::New32(w, h);
        auto blue = Picture::NewAlpha(w, 4);
        blue->Graphics().setForeColor(kBlue);
        blue->Graphics().FillRect(0, 0, w, 4);
        const Color background = alpha ? kClear : kWhite;
        {
            host::PaintSession session(p->Graphics());
            host::Graphics& g = p->Graphics();
            g.setForeColor(kRed);
            g.FillRect(1, 100, 2, 10);                // rows 100..109, columns 1..2
            g.SaveState();
            g.ClipToRect(host::Rect(0, 150, w, 5));  // rows 150..154
            g.FillRect(0, 140, w, 40);
            g.RestoreState();
            EXPECT_EQ(at(*p, 1, 105), kRed);         // read within the session
            g.FillRect(5, 300, 1, 2);                 // after the clip: rows 300..301, column 5
            g.DrawPicture(*blue, 0, 200);             // rows 200..203
            g.ClearRect(1, 101, 1, 1);
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Color want = background;
                if ((x >= 1 && x < 3 && y >= 100 && y < 110) || (y >= 150 && y < 155) ||
                    (x == 5 && y >= 300 && y < 302))
                    want = kRed;
                if (y >= 200 && y < 204) want = kBlue;
                if (x == 1 && y == 101) want = background;
                ASSERT_EQ(at(*p, x, y), want) << x << ", " << y;
            }
    }
}

// A tall, narrow fill or picture (the strip a sideways step exposes) is
// drawn on the calling thread, every row of it once, at any pixel ratio:
// with Qt's thread pool busy elsewhere it neither waits for it nor misses or
// doubles a row.
TEST(Graphics, TallNarrowDrawsStayOnTheCallingThreadAndReachEveryRowOnce) {
    const int w = 20, h = 700;
    const double ratios[] = {1.0, 1.5, 2.0};
    std::vector<PicturePtr> columns, halves, glassy, targets;
    for (const double ratio : ratios) {
        columns.push_back(filledAlpha(3, 600, kGreen, ratio));
        glassy.push_back(filledAlpha(3, 640, Color(0, 0, 255, 128), ratio));
        halves.push_back(filledAlpha(1, 300, kBlue, ratio));
        targets.push_back(Picture::NewAlpha(w, h, ratio));
    }

    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    QSemaphore started, release, done;
    std::atomic<bool> waitedForPool{false};
    for (int i = 0; i < threads; ++i)
        pool->start([&] {
            started.release();
            release.acquire();
        });
    started.acquire(threads);  // every pool thread is busy now
    // Should a draw wait for the pool, the pool is freed after a while and
    // the test fails instead of hanging.
    std::thread watchdog([&] {
        if (!done.tryAcquire(1, 10000)) {
            waitedForPool = true;
            release.release(threads);
        }
    });
    for (std::size_t i = 0; i < targets.size(); ++i) {
        host::PaintSession session(targets[i]->Graphics());
        host::Graphics& g = targets[i]->Graphics();
        g.setForeColor(kRed);
        g.FillRect(1, 20, 2, 650);                                   // rows 20..669, columns 1..2
        g.DrawPicture(*columns[i], 6, 50);                           // rows 50..649, columns 6..8
        g.DrawPictureAt(*halves[i], 10, 50, 1, 600, 0, 0, 1, 300);  // magnified: rows 50..649, column 10
        g.setForeColor(Color(255, 0, 0, 128));                       // half transparent
        g.FillRect(12, 21, 3, 640);                                  // from an odd row: rows 21..660
        g.DrawPicture(*glassy[i], 16, 21);                           // half transparent too: rows 21..660
    }
    const bool waited = waitedForPool;
    done.release();
    watchdog.join();
    if (!waited) release.release(threads);
    pool->waitForDone();
    EXPECT_FALSE(waited) << "a narrow draw waited for Qt's thread pool";

    for (std::size_t i = 0; i < targets.size(); ++i) {
        const double r = ratios[i];
        SCOPED_TRACE(r);
        // Each translucent column is one colour from its first whole device
        // row to its last, in a column of device pixels inside it.
        for (const int column : {13, 17}) {
            const int x = int(std::ceil(column * r));
            const Color middle = at(*targets[i], x, int(340 * r));
            EXPECT_NE(middle, kClear);
            for (int y = int(std::ceil(21 * r)) + 1; y < int(660 * r) - 1; ++y)
                ASSERT_EQ(at(*targets[i], x, y), middle) << "column " << column << ", device row " << y;
        }
        if (r != std::floor(r)) continue;
        // At whole ratios, every device pixel of the opaque draws.
        const int k = int(r);
        int wrong = 0;
        for (int y = 0; y < h * k; ++y)
            for (int x = 0; x < 12 * k; ++x) {
                Color want = kClear;
                if (x >= 1 * k && x < 3 * k && y >= 20 * k && y < 670 * k) want = kRed;
                if (x >= 6 * k && x < 9 * k && y >= 50 * k && y < 650 * k) want = kGreen;
                if (x >= 10 * k && x < 11 * k && y >= 50 * k && y < 650 * k) want = kBlue;
                if (at(*targets[i], x, y) != want && wrong++ == 0) ADD_FAILURE() << "device pixel " << x << ", " << y;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Picture, ImpossibleSizesThrowPictureError) {
    const int sizes[][2] = {{0, 5}, {5, 0}, {-3, 5}, {5, -1}, {100000, 100000}};
    for (auto& s : sizes) {
        EXPECT_THROW(Picture(s[0], s[1]), host::PictureError) << s[0] << " x " << s[1];
        EXPECT_THROW(Picture(s[0], s[1], 32), host::PictureError) << s[0] << " x " << s[1];
    }
    EXPECT_THROW(Picture(4, 4, 24), host::PictureError);
    // Sides whose byte count would not fit in 64 bits.
    const int most = std::numeric_limits<int>::max();
    EXPECT_THROW(Picture::NewAlpha(most, most, 16), host::PictureError);

    MaxBytesGuard guard;
    Picture::SetMaxBytes(1000);
    try {
        Picture::New32(16, 16);  // 1024 bytes
        FAIL() << "no PictureError";
    } catch (const host::PictureError& e) {
        EXPECT_NE(std::string(e.what()).find("16 x 16"), std::string::npos) << e.what();
    }
    EXPECT_NO_THROW(Picture::NewAlpha(15, 16));  // 960 bytes
}

TEST(Picture, MaskGreyDecidesHowMuchOfThePictureShows) {
    struct Case {
        int grey;
        Color expected;
    } cases[] = {
        {255, kRed},               // white mask: invisible
        {0, kBlue},                // black mask: covers completely
        {128, Color(128, 0, 127)}, // grey: half-way
    };
    for (const Case& c : cases) {
        auto target = filledAlpha(6, 6, kRed);
        auto source = filled32(4, 4, kBlue);
        source->Mask()->RGBSurface().Transform(table(c.grey));
        target->Graphics().DrawPicture(*source, 1, 1);
        EXPECT_TRUE(near(at(*target, 2, 2), c.expected)) << "grey " << c.grey;
        EXPECT_TRUE(near(at(*target, 4, 4), c.expected)) << "grey " << c.grey;
        EXPECT_EQ(at(*target, 0, 0), kRed);
        EXPECT_EQ(at(*target, 5, 5), kRed);
    }
}

TEST(Picture, DrawingIntoTheMaskGraphicsShapesTheTransparency) {
    auto source = filled32(4, 1, kBlue);
    host::Graphics& m = source->Mask()->Graphics();
    m.ClearRect(0, 0, 2, 1);  // a mask clears to white: transparent
    auto target = filledAlpha(4, 1, kRed);
    target->Graphics().DrawPicture(*source, 0, 0);
    EXPECT_EQ(at(*target, 0, 0), kRed);
    EXPECT_EQ(at(*target, 1, 0), kRed);
    EXPECT_EQ(at(*target, 2, 0), kBlue);
    EXPECT_EQ(at(*target, 3, 0), kBlue);

    // Drawing into the picture touches its colours only.
    source->Graphics().setForeColor(kGreen);
    source->Graphics().FillRect(0, 0, 4, 1);
    EXPECT_EQ(at(*source->Mask(), 0, 0), kWhite);
    EXPECT_EQ(at(*source->Mask(), 3, 0), kBlack);
}

TEST(Picture, PixelAccessUsesTheFrameworkAlphaConvention) {
    auto p = Picture::NewAlpha(3, 1);
    p->RGBSurface().SetPixel(0, 0, Color(10, 20, 30));
    p->RGBSurface().SetPixel(1, 0, Color(200, 100, 50, 155));  // 100/255 opaque
    p->RGBSurface().SetPixel(7, 0, kRed);                       // outside: ignored
    EXPECT_EQ(at(*p, 0, 0), Color(10, 20, 30, 0));
    EXPECT_TRUE(near(at(*p, 1, 0), Color(200, 100, 50, 155)));
    EXPECT_TRUE(transparent(*p, 2, 0));
    EXPECT_EQ(at(*p, -1, 0), kClear);
    EXPECT_EQ(at(*p, 3, 0), kClear);
    EXPECT_EQ(at(*p, 0, 1), kClear);

    auto q = Picture::New32(1, 1);
    q->RGBSurface().SetPixel(0, 0, Color(1, 2, 3, 200));  // no alpha to keep
    EXPECT_EQ(at(*q, 0, 0), Color(1, 2, 3, 0));
}

TEST(Picture, TransformMapsColourChannelsAndKeepsAlpha) {
    std::array<std::int32_t, 256> invert{};
    for (int i = 0; i < 256; ++i) invert[i] = 255 - i;

    auto p = Picture::NewAlpha(2, 1);
    p->RGBSurface().SetPixel(0, 0, Color(10, 20, 30));
    p->RGBSurface().SetPixel(1, 0, Color(200, 100, 50, 128));
    p->RGBSurface().Transform(invert);
    EXPECT_EQ(at(*p, 0, 0), Color(245, 235, 225, 0));
    EXPECT_TRUE(near(at(*p, 1, 0), Color(55, 155, 205, 128)));

    // Separate tables per channel; entries outside 0..255 are clamped.
    auto q = Picture::New32(1, 1);
    q->RGBSurface().SetPixel(0, 0, Color(10, 20, 30));
    q->RGBSurface().Transform(table(-40), table(300), invert);
    EXPECT_EQ(at(*q, 0, 0), Color(0, 255, 225));

    // Whitening and blackening a whole mask.
    auto masked = Picture::New32(3, 2);
    PicturePtr mask = masked->Mask();
    mask->RGBSurface().SetPixel(1, 1, Color(90, 90, 90));
    mask->RGBSurface().Transform(table(255));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(at(*mask, x, y), kWhite);
    mask->RGBSurface().Transform(table(0));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(at(*mask, x, y), kBlack);
}

TEST(Picture, CopyMaskIsAnIndependentPicture) {
    auto p = Picture::New32(3, 2);
    p->Mask()->RGBSurface().SetPixel(1, 1, Color(100, 100, 100));
    PicturePtr copy = p->CopyMask();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, p->Mask());
    EXPECT_FALSE(copy->HasAlphaChannel());
    EXPECT_FALSE(copy->HasMask());
    EXPECT_EQ(copy->Width(), 3);
    EXPECT_EQ(copy->Height(), 2);
    EXPECT_EQ(at(*copy, 1, 1), Color(100, 100, 100));

    p->Mask()->RGBSurface().Transform(table(255));
    copy->Graphics().setForeColor(kRed);
    copy->Graphics().FillRect(0, 0, 1, 1);
    EXPECT_EQ(at(*copy, 1, 1), Color(100, 100, 100));
    EXPECT_EQ(at(*p->Mask(), 0, 0), kWhite);
}

TEST(Picture, ReadingRejectsEverythingThatIsNotAPicture) {
    std::string error;
    const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', 0, 1, 2};
    EXPECT_EQ(Picture::FromData(garbage, &error), nullptr);
    EXPECT_FALSE(error.empty());

    error.clear();
    EXPECT_EQ(Picture::FromData({}, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Picture::FromData(garbage), nullptr);  // without a place for the message

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string missing = dir.filePath("missing.png").toStdString();
    error.clear();
    EXPECT_EQ(Picture::FromFile(missing, &error), nullptr);
    EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
    error.clear();
    EXPECT_EQ(Picture::FromFile(dir.path().toStdString(), &error), nullptr);  // a folder
    EXPECT_FALSE(error.empty());

    QImage small(3, 2, QImage::Format_ARGB32);
    small.fill(Qt::blue);
    const QByteArray png = encodePNG(small);
    ASSERT_GT(png.size(), 33);

    // Corrupt: cut off after the header.
    error.clear();
    EXPECT_EQ(Picture::FromData(toVector(png.left(40)), &error), nullptr);
    EXPECT_FALSE(error.empty());

    // Gigantic: a valid header that claims 200000 x 200000 pixels.
    QByteArray huge = png;
    putBigEndian(huge, 16, 200000);
    putBigEndian(huge, 20, 200000);
    putBigEndian(huge, 29, crc32(huge.constData() + 12, 17));
    error.clear();
    EXPECT_EQ(Picture::FromData(toVector(huge), &error), nullptr);
    EXPECT_FALSE(error.empty());

    // Garbage in a file with a picture's name.
    const QString fake = dir.filePath("fake.png");
    {
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("definitely not a PNG");
    }
    error.clear();
    EXPECT_EQ(Picture::FromFile(fake.toStdString(), &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(Picture, ReadsAndWritesPNG) {
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(QColor(0, 0, 255));
    img.setPixelColor(2, 1, QColor(255, 0, 0, 0));
    PicturePtr p = Picture::FromData(toVector(encodePNG(img)));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->HasAlphaChannel());
    EXPECT_EQ(p->Width(), 3);
    EXPECT_EQ(p->Height(), 2);
    EXPECT_EQ(at(*p, 0, 0), kBlue);
    EXPECT_TRUE(transparent(*p, 2, 1));

    // A 32-bit picture is written with its mask as transparency.
    auto masked = filled32(2, 1, kGreen);
    masked->Mask()->RGBSurface().SetPixel(0, 0, kWhite);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("out.png").toStdString();
    ASSERT_TRUE(masked->SavePNG(path));
    std::string error;
    PicturePtr back = Picture::FromFile(path, &error);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_TRUE(transparent(*back, 0, 0));
    EXPECT_EQ(at(*back, 1, 0), kGreen);

    EXPECT_FALSE(masked->SavePNG(dir.filePath("no/such/folder/x.png").toStdString()));
}

// ---------------------------------------------------------------- graphics

TEST(Graphics, ClearRectEmptiesEachKindOfSurface) {
    auto alpha = filledAlpha(4, 4, kRed);
    alpha->Graphics().ClearRect(1, 1, 2, 2);
    EXPECT_TRUE(transparent(*alpha, 1, 1));
    EXPECT_TRUE(transparent(*alpha, 2, 2));
    EXPECT_EQ(at(*alpha, 0, 0), kRed);
    EXPECT_EQ(at(*alpha, 3, 3), kRed);

    auto plain = filled32(4, 4, kRed);
    plain->Graphics().ClearRect(1, 1, 2, 2);
    EXPECT_EQ(at(*plain, 1, 1), kWhite);
    EXPECT_EQ(at(*plain, 0, 0), kRed);

    auto mask = plain->Mask();
    mask->Graphics().ClearRect(0, 0, 2, 4);
    EXPECT_EQ(at(*mask, 1, 3), kWhite);
    EXPECT_EQ(at(*mask, 2, 0), kBlack);

    // Under a clip only the clipped part is cleared.
    auto clipped = filledAlpha(4, 4, kRed);
    host::Graphics& g = clipped->Graphics();
    g.SaveState();
    g.ClipToRect(host::Rect(0, 0, 2, 4));
    g.ClearRect(0, 0, 4, 4);
    g.RestoreState();
    EXPECT_TRUE(transparent(*clipped, 1, 0));
    EXPECT_EQ(at(*clipped, 2, 0), kRed);

    // A painter's graphics clears to its background.
    QImage screen(4, 4, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::red);
    {
        QPainter painter(&screen);
        auto pg = host::qt::graphicsOnPainter(painter, 4, 4, QColor(0, 128, 0));
        EXPECT_EQ(pg->Width(), 4);
        pg->ClipToRect(host::Rect(0, 0, 4, 2));
        pg->ClearRect(0, 0, 4, 4);
    }
    EXPECT_EQ(screen.pixel(0, 0), qRgb(0, 128, 0));
    EXPECT_EQ(screen.pixel(3, 1), qRgb(0, 128, 0));
    EXPECT_EQ(screen.pixel(0, 2), qRgb(255, 0, 0));
}

// A picture drawn onto a paint event's painter by a whole-pixel move: under
// the paint's clip of several rectangles and the graphics' own clip, every
// device pixel is the picture's pixel it was moved from, and nothing lands
// outside both clips; a fractional move still lands on the right pixels.
TEST(Graphics, PictureMovedOntoAPainterLandsOnTheRightDevicePixels) {
    struct Case {
        int ratio;
        double dx, dy;
    };
    for (const Case c : {Case{1, -3, 5}, Case{2, -4, 3}, Case{1, 2.5, 1}}) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << " move " << c.dx << "," << c.dy);
        const int W = 20, H = 16, r = c.ratio;
        // A picture whose every device pixel has its own opaque colour.
        auto pic = Picture::New32(W, H, r);
        QImage& src = host::qt::image(*pic);
        for (int y = 0; y < H * r; ++y)
            for (int x = 0; x < W * r; ++x) src.setPixel(x, y, qRgb(x * 5, y * 7, 99));
        QImage screen(W * r, H * r, QImage::Format_ARGB32_Premultiplied);
        screen.setDevicePixelRatio(r);
        screen.fill(Qt::black);
        const QRegion paintRegion = QRegion(0, 0, 12, 4) + QRegion(6, 4, 10, 9);
        {
            // The paint region as a paint event's system clip, in device pixels.
            QRegion devicePixels;
            for (const QRect& a : paintRegion) devicePixels += QRect(a.topLeft() * r, a.size() * r);
            screen.paintEngine()->setSystemClip(devicePixels);
            QPainter painter(&screen);
            auto g = host::qt::graphicsOnPainter(painter, W, H, Qt::black);
            g->ClipToRect(host::Rect(2, 1, 12, 10));
            g->DrawPictureAt(*pic, c.dx, c.dy, W, H, 0, 0, W, H);
        }
        const QRegion drawn = paintRegion & QRegion(2, 1, 12, 10);
        for (int y = 0; y < H * r; ++y)
            for (int x = 0; x < W * r; ++x) {
                const bool inside = drawn.contains(QPoint(x / r, y / r));
                const int sx = x - int(std::floor(c.dx * r)), sy = y - int(std::floor(c.dy * r));
                const bool fromPicture = sx >= 0 && sy >= 0 && sx < W * r && sy < H * r;
                const QRgb want = inside && fromPicture ? qRgb(sx * 5, sy * 7, 99) : qRgb(0, 0, 0);
                if (c.dx != std::floor(c.dx) && inside && fromPicture) continue;  // smoothed between two pixels
                ASSERT_EQ(screen.pixel(x, y), want) << "device pixel " << x << "," << y;
            }
    }
}

// Copying a picture onto an alpha picture replaces the pixels within the
// clip, transparency included, and leaves the rest; where a copy would not be
// what clearing and drawing give, nothing is drawn and the answer is false.
TEST(Graphics, CopyPictureReplacesPixelsWithinTheClipOrRefuses) {
    for (const int r : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "ratio " << r);
        const int W = 12, H = 10;
        auto pic = Picture::NewAlpha(W, H, r);
        QImage& src = host::qt::image(*pic);
        for (int y = 0; y < H * r; ++y)
            for (int x = 0; x < W * r; ++x)
                src.setPixel(x, y, (x + y) % 3 == 0 ? 0u : qPremultiply(qRgba(x * 9, y * 11, 50, 128 + x)));
        auto target = filledAlpha(W, H, kRed, r);
        host::Graphics& g = target->Graphics();
        g.ClipToRect(host::Rect(1, 2, 8, 6));
        ASSERT_TRUE(g.CopyPictureAt(*pic, -2, 3));
        const QImage& out = host::qt::image(*target);
        for (int y = 0; y < H * r; ++y)
            for (int x = 0; x < W * r; ++x) {
                const bool inClip = x >= 1 * r && x < 9 * r && y >= 2 * r && y < 8 * r;
                const int sx = x + 2 * r, sy = y - 3 * r;
                const bool fromPicture = sx >= 0 && sy >= 0 && sx < W * r && sy < H * r;
                const QRgb want = inClip && fromPicture ? src.pixel(sx, sy) : qRgb(255, 0, 0);
                ASSERT_EQ(out.pixel(x, y), want) << "device pixel " << x << "," << y;
            }

        // Refused: a fractional place, a masked picture, a target without
        // transparency, another ratio.
        const QImage before = out.copy();
        EXPECT_FALSE(g.CopyPictureAt(*pic, 0.25, 0));
        auto masked = filled32(W, H, kBlue, r);
        masked->Mask();
        EXPECT_FALSE(g.CopyPictureAt(*masked, 0, 0));
        EXPECT_FALSE(g.CopyPictureAt(*Picture::NewAlpha(W, H, r + 1), 0, 0));
        EXPECT_FALSE(filled32(W, H, kBlue, r)->Graphics().CopyPictureAt(*pic, 0, 0));
        EXPECT_EQ(out, before);
    }
}

TEST(Graphics, ClipStackIntersectsAndRestoresInOrder) {
    auto p = Picture::NewAlpha(100, 100);
    host::Graphics& g = p->Graphics();
    EXPECT_EQ(g.ClipBounds(), host::Rect(0, 0, 100, 100));
    EXPECT_EQ(g.StateDepth(), 0);
    g.RestoreState();  // nothing saved: nothing happens
    EXPECT_EQ(g.StateDepth(), 0);

    g.setForeColor(kRed);
    g.SaveState();
    g.ClipToRect(host::Rect(0, 0, 50, 50));
    g.SaveState();
    g.ClipToRect(host::Rect(25, 25, 50, 50));
    g.setForeColor(kBlue);
    g.setTextSize(30);
    g.setBold(true);
    g.setInterpolation(false);
    EXPECT_EQ(g.StateDepth(), 2);
    EXPECT_EQ(g.ClipBounds(), host::Rect(25, 25, 25, 25));
    g.FillRect(0, 0, 100, 100);
    EXPECT_EQ(at(*p, 25, 25), kBlue);
    EXPECT_EQ(at(*p, 49, 49), kBlue);
    EXPECT_TRUE(transparent(*p, 24, 30));
    EXPECT_TRUE(transparent(*p, 50, 30));
    EXPECT_TRUE(transparent(*p, 30, 50));

    g.RestoreState();
    EXPECT_EQ(g.ClipBounds(), host::Rect(0, 0, 50, 50));
    EXPECT_EQ(g.ForeColor(), kRed);
    EXPECT_EQ(g.TextSize(), 0);
    EXPECT_FALSE(g.Bold());
    EXPECT_TRUE(g.Interpolation());
    g.FillRect(0, 0, 100, 100);
    EXPECT_EQ(at(*p, 0, 0), kRed);
    EXPECT_EQ(at(*p, 30, 30), kRed);  // the inner square is painted over as well
    EXPECT_TRUE(transparent(*p, 50, 0));

    g.RestoreState();
    EXPECT_EQ(g.StateDepth(), 0);
    EXPECT_EQ(g.ClipBounds(), host::Rect(0, 0, 100, 100));
    g.FillRect(99, 99, 1, 1);
    EXPECT_EQ(at(*p, 99, 99), kRed);
}

TEST(Graphics, EmptyClipDrawsNothingUntilRestored) {
    const host::Rect disjoint[] = {host::Rect(60, 60, 10, 10), host::Rect(0, 0, 0, 10), host::Rect(0, 0, -5, 10)};
    auto source = filledAlpha(4, 4, kGreen);
    for (const host::Rect& second : disjoint) {
        auto p = Picture::NewAlpha(100, 100);
        host::Graphics& g = p->Graphics();
        g.setForeColor(kRed);
        g.SaveState();
        g.ClipToRect(host::Rect(0, 0, 50, 50));
        g.SaveState();
        g.ClipToRect(second);
        EXPECT_EQ(g.ClipBounds().Width, 0);
        g.ClipToRect(host::Rect(0, 0, 100, 100));  // cannot widen it again
        g.FillRect(0, 0, 100, 100);
        g.FillOval(0, 0, 100, 100);
        g.FillRoundRect(0, 0, 100, 100, 10, 10);
        g.DrawLine(0, 0, 99, 99);
        g.DrawRect(0, 0, 100, 100);
        g.DrawPicture(*source, 0, 0);
        g.DrawString("text", 10, 30);
        host::RectShape shape;
        shape.Width = shape.Height = 40;
        g.DrawObject(shape, 20, 20);
        EXPECT_EQ(inkIn(*p, 0, 0, 100, 100), 0);
        g.RestoreState();
        g.FillRect(0, 0, 100, 100);
        EXPECT_EQ(inkIn(*p, 0, 0, 100, 100), 50 * 50);
        g.RestoreState();
    }
}

TEST(Graphics, DrawRectOutlinesTheInsideOfTheRectangle) {
    auto p = Picture::NewAlpha(6, 5);
    p->Graphics().setForeColor(kRed);
    p->Graphics().DrawRect(1, 1, 4, 3);
    const char* expected[] = {"......", ".####.", ".#..#.", ".####.", "......"};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(!transparent(*p, x, y), expected[y][x] == '#') << x << ", " << y;
}

TEST(Graphics, FillRoundRectArcsAreCornerDiameters) {
    auto p = Picture::NewAlpha(40, 20);
    p->Graphics().setForeColor(kRed);
    p->Graphics().FillRoundRect(0, 0, 40, 20, 10, 10);
    EXPECT_TRUE(transparent(*p, 0, 0));
    // With corner circles of radius 5 this pixel is mostly covered; it
    // would be empty if the arcs were radii.
    EXPECT_LT(at(*p, 2, 1).Alpha, 100);
    EXPECT_EQ(at(*p, 20, 0), kRed);
    EXPECT_EQ(at(*p, 0, 10), kRed);
    EXPECT_GT(at(*p, 39, 19).Alpha, 200);
}

TEST(Graphics, DrawLineIncludesBothEnds) {
    auto p = Picture::NewAlpha(10, 3);
    p->Graphics().setForeColor(kRed);
    p->Graphics().DrawLine(2, 1, 7, 1);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(!transparent(*p, x, 1), x >= 2 && x <= 7) << x;
    EXPECT_EQ(inkIn(*p, 0, 0, 10, 1) + inkIn(*p, 0, 2, 10, 1), 0);
}

TEST(Graphics, ScaledDrawPictureFollowsInterpolation) {
    auto source = Picture::NewAlpha(2, 1);
    source->RGBSurface().SetPixel(0, 0, kBlack);
    source->RGBSurface().SetPixel(1, 0, kWhite);
    for (bool smooth : {false, true}) {
        auto target = Picture::New32(20, 1);
        target->Graphics().setInterpolation(smooth);
        target->Graphics().DrawPicture(*source, 0, 0, 20, 1, 0, 0, 2, 1);
        int greys = 0;
        for (int x = 0; x < 20; ++x) {
            const Color c = at(*target, x, 0);
            if (c != kBlack && c != kWhite) ++greys;
        }
        EXPECT_EQ(at(*target, 0, 0), kBlack) << smooth;
        EXPECT_EQ(at(*target, 19, 0), kWhite) << smooth;
        if (smooth)
            EXPECT_GT(greys, 2);
        else
            EXPECT_EQ(greys, 0);
    }
}

// Without smoothing, each target device pixel shows the source pixel under
// its centre, blended over what was there, within the clip, the painter's
// own clip and the paint event's region alone: enlarged, reduced, unevenly, from part of a picture,
// at ratios 1 and 2, from a fractional place.
TEST(Graphics, UnsmoothedScaledPicturesShowTheSourcePixelUnderEachCentre) {
    struct Case {
        int ratio;                          // of the screen and the picture
        double x, y, w, h;                  // destination, logical pixels
        int sx, sy, sw, sh;                 // source rectangle, logical pixels
    };
    const Case cases[] = {
        {1, 1, 2, 18, 12, 0, 0, 9, 6},        // twice
        {1, -2.25, 1.75, 27, 7, 1, 1, 6, 5},  // 4.5 across, 1.4 down, from a part
        {2, 0.5, -1, 8, 14, 0, 0, 9, 6},      // reduced across, enlarged down
        {2, 3, 2, 13.5, 9, 2, 1, 6, 4},       // 2.25 at ratio 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << " to " << c.x << "," << c.y << " " << c.w << "x"
                                        << c.h);
        const int W = 20, H = 16, r = c.ratio, PW = 9, PH = 6;
        // Every device pixel of the picture its own colour; every third
        // half transparent.
        auto pic = Picture::NewAlpha(PW, PH, r);
        QImage& src = host::qt::image(*pic);
        for (int y = 0; y < PH * r; ++y)
            for (int x = 0; x < PW * r; ++x)
                src.setPixel(x, y, (x + y) % 3 ? qRgb(x * 13, y * 17, 200) : qRgba(x * 6, 0, y * 9, 128));
        QImage screen(W * r, H * r, QImage::Format_ARGB32_Premultiplied);
        screen.setDevicePixelRatio(r);
        screen.fill(qRgb(255, 255, 0));
        const QRegion paintRegion = QRegion(0, 0, 15, 5) + QRegion(4, 5, 12, 11);
        {
            QRegion devicePixels;
            for (const QRect& a : paintRegion) devicePixels += QRect(a.topLeft() * r, a.size() * r);
            screen.paintEngine()->setSystemClip(devicePixels);
            QPainter painter(&screen);
            painter.setClipRect(QRect(0, 0, 14, H));  // a clip of the host's own, kept
            auto g = host::qt::graphicsOnPainter(painter, W, H, Qt::black);
            g->setInterpolation(false);
            g->ClipToRect(host::Rect(1, 1, 17, 14));
            g->DrawPictureAt(*pic, c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh);
        }
        const QRegion drawn = paintRegion & QRegion(1, 1, 17, 14) & QRegion(0, 0, 14, H);
        for (int y = 0; y < H * r; ++y)
            for (int x = 0; x < W * r; ++x) {
                // The source point under the centre, logical pixels.
                const double u = c.sx + ((x + 0.5) / r - c.x) * c.sw / c.w;
                const double v = c.sy + ((y + 0.5) / r - c.y) * c.sh / c.h;
                const bool fromPicture = u >= c.sx && v >= c.sy && u < c.sx + c.sw && v < c.sy + c.sh;
                QRgb want = qRgb(255, 255, 0);
                if (drawn.contains(QPoint(x / r, y / r)) && fromPicture) {
                    // As stored: premultiplied.
                    const QRgb pm = reinterpret_cast<const QRgb*>(
                        src.constScanLine(int(std::floor(v * r))))[int(std::floor(u * r))];
                    const int a = qAlpha(pm);
                    auto over = [a](int sc, int dc) { return sc + dc * (255 - a) / 255; };
                    want = qRgb(over(qRed(pm), 255), over(qGreen(pm), 255), over(qBlue(pm), 0));
                }
                const QRgb got = screen.pixel(x, y);
                ASSERT_TRUE(std::abs(qRed(got) - qRed(want)) <= 2 && std::abs(qGreen(got) - qGreen(want)) <= 2 &&
                            std::abs(qBlue(got) - qBlue(want)) <= 2)
                    << "device pixel " << x << "," << y << ": got " << std::hex << got << ", want " << want;
            }
    }
}

TEST(Graphics, MaskedSourceDrawnThroughASubRectangle) {
    // Source: left half blue, right half green; mask: top half white
    // (transparent), bottom half black (opaque).
    auto source = filled32(8, 8, kBlue);
    source->Graphics().setForeColor(kGreen);
    source->Graphics().FillRect(4, 0, 4, 8);
    source->Mask()->Graphics().ClearRect(0, 0, 8, 4);

    auto target = filledAlpha(8, 8, kRed);
    host::Graphics& g = target->Graphics();
    g.setInterpolation(false);
    g.DrawPicture(*source, 0, 0, 4, 4, 4, 4, 4, 4);  // opaque green quadrant
    g.DrawPicture(*source, 4, 0, 4, 4, 0, 0, 4, 4);  // transparent quadrant
    g.DrawPicture(*source, 0, 4, 8, 4, 0, 4, 4, 4);  // blue quadrant, twice as wide
    EXPECT_EQ(at(*target, 0, 0), kGreen);
    EXPECT_EQ(at(*target, 3, 3), kGreen);
    EXPECT_EQ(at(*target, 4, 0), kRed);
    EXPECT_EQ(at(*target, 7, 3), kRed);
    EXPECT_EQ(at(*target, 0, 4), kBlue);
    EXPECT_EQ(at(*target, 7, 7), kBlue);

    // A source rectangle reaching outside the picture draws only the
    // picture's part, in place.
    auto partial = filledAlpha(8, 8, kRed);
    partial->Graphics().DrawPicture(*source, 0, 0, 8, 8, 4, 4, 8, 8);
    EXPECT_EQ(at(*partial, 0, 0), kGreen);
    EXPECT_EQ(at(*partial, 3, 3), kGreen);
    EXPECT_EQ(at(*partial, 4, 4), kRed);
    EXPECT_EQ(at(*partial, 0, 4), kRed);
}

TEST(Graphics, DrawPictureBlendsAlphaAndCopiesPlainPictures) {
    auto half = filledAlpha(2, 2, Color(0, 0, 255, 128));
    auto plain = filled32(2, 2, kGreen);
    auto target = filled32(4, 2, kRed);
    target->Graphics().DrawPicture(*half, 0, 0);
    target->Graphics().DrawPicture(*plain, 2, 0);
    EXPECT_TRUE(near(at(*target, 0, 0), Color(128, 0, 127)));
    EXPECT_EQ(at(*target, 2, 0), kGreen);

    auto onAlpha = Picture::NewAlpha(2, 2);
    onAlpha->Graphics().DrawPicture(*plain, 0, 0);
    EXPECT_EQ(at(*onAlpha, 1, 1), kGreen);  // opaque copy
}

TEST(Graphics, DrawPictureIntoItself) {
    auto p = Picture::NewAlpha(4, 1);
    p->RGBSurface().SetPixel(0, 0, kRed);
    p->RGBSurface().SetPixel(1, 0, kBlue);
    p->Graphics().DrawPicture(*p, 2, 0);
    EXPECT_EQ(at(*p, 2, 0), kRed);
    EXPECT_EQ(at(*p, 3, 0), kBlue);
}

TEST(Graphics, GeometryFarOutsideTheTargetStillDrawsItsVisiblePart) {
    auto check = [](const char* what, auto draw, int expectedInk) {
        auto p = Picture::NewAlpha(20, 20);
        p->Graphics().setForeColor(kRed);
        p->Graphics().setInterpolation(false);
        draw(*p);
        EXPECT_EQ(inkIn(*p, 0, 0, 20, 20), expectedInk) << what;
    };
    check("rect", [](Picture& p) { p.Graphics().FillRect(-100000, -100000, 200000, 200000); }, 400);
    check("round rect",
          [](Picture& p) { p.Graphics().FillRoundRect(-100000, -100000, 200000, 200000, 300, 300); }, 400);
    check("oval", [](Picture& p) { p.Graphics().FillOval(-100000, -100000, 200000, 200000); }, 400);
    check("oval far away", [](Picture& p) { p.Graphics().FillOval(-100000, -100000, 500, 500); }, 0);
    check("line", [](Picture& p) { p.Graphics().DrawLine(-100000, 5, 100000, 5); }, 20);
    check("outline", [](Picture& p) { p.Graphics().DrawRect(-100000, 0, 200000, 10); }, 20 + 20);
    check("magnified picture",
          [](Picture& p) {
              auto src = filledAlpha(2, 2, kGreen);
              p.Graphics().DrawPicture(*src, -100000, -100000, 200000, 200000, 0, 0, 2, 2);
          },
          400);
    check("one pixel to a huge size",
          [](Picture& p) {
              auto src = filled32(1, 1, kGreen);
              src->Mask();
              p.Graphics().DrawPicture(*src, -50000, -50000, 100000, 100000, 0, 0, 1, 1);
          },
          400);
    check("huge rotated shape",
          [](Picture& p) {
              host::RectShape s;
              s.Width = 100000;
              s.Height = 100000;
              s.Rotation = 0.3;
              s.FillColor = kBlue;
              p.Graphics().DrawObject(s, 10, 10);
          },
          400);
}

TEST(Graphics, MagnifiedPicturesKeepTheirPixelsInPlace) {
    // Two source pixels, green then blue, magnified so that the boundary
    // between them lands at x = 10 of the target.
    auto source = Picture::New32(2, 1);
    source->RGBSurface().SetPixel(0, 0, kGreen);
    source->RGBSurface().SetPixel(1, 0, kBlue);
    for (int half : {10, 1000, 40000, 100000, 1000000}) {
        auto target = Picture::NewAlpha(20, 2);
        target->Graphics().setInterpolation(false);
        target->Graphics().DrawPicture(*source, 10 - half, -half, 2 * half, 2 * half, 0, 0, 2, 1);
        for (int x = 0; x < 20; ++x) EXPECT_EQ(at(*target, x, 1), x < 10 ? kGreen : kBlue) << half << ": " << x;
    }
    // A long buffer far scrolled at a high zoom.
    auto wide = Picture::New32(1600, 1);
    wide->Graphics().setForeColor(kBlue);
    wide->Graphics().FillRect(1500, 0, 100, 1);
    auto target = Picture::NewAlpha(20, 1);
    target->Graphics().setInterpolation(false);
    target->Graphics().DrawPicture(*wide, -1500 * 30 + 10, 0, 1600 * 30, 1, 0, 0, 1600, 1);
    for (int x = 0; x < 20; ++x) EXPECT_EQ(at(*target, x, 0), x < 10 ? kWhite : kBlue) << x;
}

TEST(Graphics, TextIsMeasuredWithTheCurrentFont) {
    auto p = Picture::New32(1, 1);
    host::Graphics& g = p->Graphics();
    EXPECT_EQ(g.StringWidth(""), 0);
    const double one = g.StringWidth("abc");
    EXPECT_GT(one, 0);
    EXPECT_NEAR(g.StringWidth("abcabc"), 2 * one, 1.0);
    EXPECT_GT(g.TextAscent(), 0);
    EXPECT_LT(g.TextAscent(), g.TextHeight());
    EXPECT_NEAR(g.StringHeight("abc"), g.TextHeight(), 1.0);
    EXPECT_NEAR(g.StringHeight("abc\ndef"), 2 * g.TextHeight(), 2.0);
    EXPECT_NEAR(g.StringWidth("abc\nabcabc"), 2 * one, 1.0);
    // Wrapped at a narrow width, the words go on separate lines.
    EXPECT_GE(g.StringHeight("word word word", g.StringWidth("word") + 2), 3 * g.TextHeight() - 2);

    g.setTextSize(10);
    const double small = g.TextHeight();
    const double narrow = g.StringWidth("Hello world");
    g.setTextSize(20);
    EXPECT_GT(g.TextHeight(), 1.5 * small);
    g.setTextSize(10);
    g.setBold(true);
    EXPECT_GE(g.StringWidth("Hello world"), narrow);
}

TEST(Graphics, DrawStringSitsOnTheBaseline) {
    auto p = Picture::NewAlpha(200, 80);
    host::Graphics& g = p->Graphics();
    g.setTextSize(16);
    g.setForeColor(kBlack);
    const int baseline = 40;
    g.DrawString("HHH", 20, baseline);
    const int ascent = int(std::ceil(g.TextAscent()));
    EXPECT_GT(inkIn(*p, 20, baseline - ascent, 100, ascent), 20);
    EXPECT_EQ(inkIn(*p, 0, baseline + 2, 200, 80 - baseline - 2), 0);  // H has no descender
    EXPECT_EQ(inkIn(*p, 0, 0, 18, 80), 0);

    // Wrapped text continues on the following lines.
    auto q = Picture::NewAlpha(200, 120);
    q->Graphics().setTextSize(16);
    const double wrap = q->Graphics().StringWidth("HH") + 4;
    q->Graphics().DrawString("HH HH HH", 0, 30, wrap);
    const int line = int(q->Graphics().TextHeight());
    EXPECT_GT(inkIn(*q, 0, 30 + line - ascent, 200, ascent), 10);
    EXPECT_GT(inkIn(*q, 0, 30 + 2 * line - ascent, 200, ascent), 10);
    EXPECT_EQ(inkIn(*q, int(wrap) + 1, 0, 200 - int(wrap) - 1, 120), 0);
}

// ---------------------------------------------------------------- shapes

TEST(Shapes, RectShapeIsCentredScaledAndRotated) {
    host::RectShape s;
    s.Width = 10;
    s.Height = 4;
    s.Scale = 2;
    s.X = 5;
    s.FillColor = kRed;

    auto flat = Picture::NewAlpha(40, 40);
    flat->Graphics().DrawObject(s, 15, 20);  // centre (20, 20), 20 x 8
    EXPECT_EQ(at(*flat, 10, 16), kRed);
    EXPECT_EQ(at(*flat, 29, 23), kRed);
    EXPECT_TRUE(transparent(*flat, 9, 20));
    EXPECT_TRUE(transparent(*flat, 30, 20));
    EXPECT_TRUE(transparent(*flat, 20, 15));
    EXPECT_EQ(inkIn(*flat, 0, 0, 40, 40), 20 * 8);

    s.Rotation = std::numbers::pi / 2;  // now 8 x 20
    auto turned = Picture::NewAlpha(40, 40);
    s.Draw(turned->Graphics(), 15, 20);
    EXPECT_EQ(at(*turned, 16, 10), kRed);
    EXPECT_EQ(at(*turned, 23, 29), kRed);
    EXPECT_TRUE(transparent(*turned, 12, 20));
    EXPECT_TRUE(transparent(*turned, 20, 9));

    s.Rotation = 0;
    s.Fill = 50;
    auto half = Picture::NewAlpha(40, 40);
    half->Graphics().DrawObject(s, 15, 20);
    EXPECT_TRUE(near(at(*half, 20, 20), Color(255, 0, 0, 127)));

    s.Fill = 0;
    s.Border = 100;
    s.BorderWidth = 2;
    s.BorderColor = kBlue;
    auto ring = Picture::NewAlpha(40, 40);
    ring->Graphics().DrawObject(s, 15, 20);
    EXPECT_TRUE(transparent(*ring, 20, 20));
    EXPECT_EQ(at(*ring, 10, 20), kBlue);  // inner half of the edge
    EXPECT_EQ(at(*ring, 9, 20), kBlue);   // outer half
    EXPECT_TRUE(transparent(*ring, 7, 20));
}

TEST(Shapes, PixmapShapeDrawsThroughItsMaskAtItsFill) {
    auto pic = filled32(4, 4, kBlue);
    pic->Mask()->Graphics().ClearRect(0, 0, 2, 4);  // left half transparent
    host::PixmapShape shape(pic);
    EXPECT_EQ(shape.Width, 4);
    EXPECT_EQ(shape.Height, 4);

    auto target = filledAlpha(20, 20, kRed);
    target->Graphics().DrawObject(shape, 10, 10);  // covers 8..11
    EXPECT_EQ(at(*target, 8, 8), kRed);
    EXPECT_EQ(at(*target, 9, 11), kRed);
    EXPECT_EQ(at(*target, 10, 8), kBlue);
    EXPECT_EQ(at(*target, 11, 11), kBlue);
    EXPECT_EQ(at(*target, 12, 10), kRed);

    shape.Fill = 50;
    shape.Scale = 2;  // covers 6..13
    auto faded = filledAlpha(20, 20, kRed);
    faded->Graphics().setInterpolation(false);
    faded->Graphics().DrawObject(shape, 10, 10);
    EXPECT_EQ(at(*faded, 9, 9), kRed);
    EXPECT_TRUE(near(at(*faded, 10, 6), Color(127, 0, 128), 3));
    EXPECT_TRUE(near(at(*faded, 13, 13), Color(127, 0, 128), 3));
    EXPECT_EQ(at(*faded, 14, 10), kRed);

    // Without a picture (the mask copy of an alpha picture) it draws nothing.
    host::PixmapShape empty(Picture::NewAlpha(1, 1)->CopyMask());
    EXPECT_EQ(empty.Image, nullptr);
    auto untouched = filledAlpha(4, 4, kRed);
    empty.Width = empty.Height = 4;
    untouched->Graphics().DrawObject(empty, 2, 2);
    EXPECT_EQ(at(*untouched, 2, 2), kRed);
}

// ---------------------------------------------------------------- Qt side

TEST(QtBridge, ComposedAppliesTheMaskAndPicturesWrapImages) {
    auto p = filled32(2, 2, kGreen);
    p->Mask()->RGBSurface().SetPixel(0, 0, kWhite);
    const QImage c = host::qt::composed(*p, QRect(-1, 0, 3, 1));
    ASSERT_EQ(c.size(), QSize(3, 1));
    EXPECT_EQ(c.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(qAlpha(c.pixel(0, 0)), 0);  // outside the picture
    EXPECT_EQ(qAlpha(c.pixel(1, 0)), 0);  // masked out
    EXPECT_EQ(c.pixel(2, 0), qRgb(0, 255, 0));

    QImage img(3, 1, QImage::Format_RGB32);
    img.fill(Qt::blue);
    PicturePtr q = host::qt::pictureFromImage(img);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->HasAlphaChannel());
    EXPECT_EQ(host::qt::image(*q).format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(at(*q, 2, 0), kBlue);
    EXPECT_EQ(host::qt::pictureFromImage(QImage()), nullptr);
    EXPECT_EQ(host::qt::image(*p).format(), QImage::Format_RGB32);
}
