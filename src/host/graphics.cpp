// Drawing on pictures and on a widget's paint through QPainter, with the
// framework's state stack (clip, interpolation, colour, font).
#include "host/graphics.h"

#include <QBrush>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPen>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/qt_p.h"
#include "host/shapes.h"

namespace host {

namespace {

// The raster engine's fixed-point arithmetic breaks down beyond +-32767;
// geometry is handed to it only well inside that range.
constexpr double kSafeCoordinate = 30000;
// Extra room around the target kept when geometry is cut down, so that
// antialiased edges and thick pens at the border stay as they were.
constexpr int kCutMargin = 64;
// Beyond this magnification the raster engine's fixed-point stepping puts
// pixel boundaries visibly off; such pictures are sampled here instead.
constexpr double kMaxNativeMagnification = 64;
// Largest move (logical pixels) a picture is drawn by plainly; beyond it the
// general path, with its checks on coordinates, takes over.
constexpr double kPlainReach = 1 << 24;

bool withinSafeRange(const QRectF& r) {
    return r.left() > -kSafeCoordinate && r.top() > -kSafeCoordinate && r.right() < kSafeCoordinate &&
           r.bottom() < kSafeCoordinate;
}

// Integer rectangle of the framework as a QRect, without overflow; a
// rectangle of no area is the null QRect.
QRect toQRect(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
    if (w <= 0 || h <= 0) return QRect();
    constexpr std::int64_t kLimit = std::int64_t(1) << 29;
    const std::int64_t l = std::clamp(x, -kLimit, kLimit);
    const std::int64_t t = std::clamp(y, -kLimit, kLimit);
    const std::int64_t r = std::clamp(x + w, -kLimit, kLimit);
    const std::int64_t b = std::clamp(y + h, -kLimit, kLimit);
    if (r <= l || b <= t) return QRect();
    return QRect(int(l), int(t), int(r - l), int(b - t));
}

QString toQString(const std::string& text) {
    QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return s;
}

// Lays out text line by line, each line height() below the previous one,
// wrapped at wrapWidth when it is positive. Returns the natural size.
QSizeF layOut(QTextLayout& layout, double wrapWidth) {
    QTextOption option;
    option.setWrapMode(wrapWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    double width = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(wrapWidth > 0 ? wrapWidth : 1e6);
        line.setPosition(QPointF(0, y));
        y += line.height();
        width = std::max(width, double(line.naturalTextWidth()));
    }
    layout.endLayout();
    return QSizeF(width, y);
}

// The raster engine hands the rows of a fill or an image draw of 96 device
// rows or more to Qt's thread pool, in segments of about 64, and waits for
// them: worth it for a large area, but for a narrow one (the strip a
// sideways step exposes, a box crossing it) the hand-over costs far more
// than the few pixels drawn, and a pool thread that is late to start makes
// the frame late. Such areas are drawn in bands the engine draws at once.
constexpr int kParallelRows = 96;          // device rows from which the engine hands rows to the pool, 96
constexpr qint64 kSerialArea = 128 * 1024;  // device pixels below which an area is drawn in bands, 128 Ki
constexpr int kNearestBandRows = 64;        // device rows gathered at a time by drawNearest, 64

// Logical rows a band, a whole number of device rows each band so that a
// row between two bands belongs to one of them alone (drawn twice, a
// translucent row would darken; by neither, it would be left out), and few
// enough that a band that also starts partway into a device row stays under
// kParallelRows. 0 at a ratio with no such band.
int bandRows(double ratio) {
    const int most = int((kParallelRows - 2) / ratio);
    int step = 0;  // the fewest logical rows that make whole device rows
    for (int m = 1; m <= most && step == 0; ++m)
        if (std::abs(m * ratio - std::round(m * ratio)) < 1e-9) step = m;
    return step == 0 ? 0 : most / step * step;
}

// Logical rows a band of r (logical pixels, `ratio` device pixels each),
// or 0 when r is drawn whole: when it is large, or short enough already.
int bandRowsFor(const QRect& r, double ratio) {
    const double rows = r.height() * ratio;
    if (rows < kParallelRows - 1 || rows * r.width() * ratio >= double(kSerialArea)) return 0;
    return bandRows(ratio);
}

// Calls f for r, or for bands of `band` logical rows of it when band is
// positive; the band edges lie at multiples of `band`, on whole device rows
// wherever r starts.
template <class F>
void forBands(const QRect& r, int band, F&& f) {
    if (band <= 0) {
        f(r);
        return;
    }
    const int end = r.bottom() + 1;
    int y = r.top();
    int next = (y >= 0 ? y / band : -((-y + band - 1) / band)) * band + band;
    while (y < end) {
        const int to = std::min(next, end);
        f(QRect(r.left(), y, r.width(), to - y));
        y = to;
        next += band;
    }
}

// Calls f for r, or, when r is small and tall, for bands of it that the
// engine draws on the calling thread.
template <class F>
void inBands(const QRect& r, double ratio, F&& f) {
    forBands(r, bandRowsFor(r, ratio), std::forward<F>(f));
}

}  // namespace

// ---------------------------------------------------------------- Impl

int Graphics::Impl::width() const { return picture ? picture->Width() : painterWidth; }
int Graphics::Impl::height() const { return picture ? picture->Height() : painterHeight; }

bool Graphics::Impl::plainPainter() const {
    return painter && painter->isActive() && painter->compositionMode() == QPainter::CompositionMode_SourceOver &&
           painter->opacity() == 1 && !painter->hasClipping() && painter->transform().isIdentity();
}

bool Graphics::Impl::fillPlainly(const QRect& r, const QColor& c, QPainter::CompositionMode mode) const {
    // A rectangle already cut to the clip needs none of the state that
    // paint() sets up, on a painter left as it was begun: a paint event's
    // painter is filled directly, without saving and restoring its state
    // around every rectangle.
    if (!plainPainter()) return false;
    if (picture) picture->impl().ReadyLogical(r);
    if (mode != QPainter::CompositionMode_SourceOver) painter->setCompositionMode(mode);
    inBands(r, ratio(), [&](const QRect& b) { painter->fillRect(b, c); });
    if (mode != QPainter::CompositionMode_SourceOver) painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return true;
}

bool Graphics::Impl::fillWhole(const QRect& r, const QColor& c, QPainter::CompositionMode mode) const {
    if (painter || !picture || picture->impl().image.isNull()) return false;
    if (r != QRect(0, 0, picture->Width(), picture->Height())) return false;
    const bool clear = mode == QPainter::CompositionMode_Source && c.alpha() == 0 && picture->HasAlphaChannel();
    if (!clear && c.alpha() != 255) return false;
    picture->impl().FillLazily(clear ? 0u : (c.rgb() | 0xff000000u));
    return true;
}

bool Graphics::Impl::drawPlainly(const Picture& src, const QRect& source, const QTransform& toTarget) const {
    if (!plainPainter() || src.impl().mask || toTarget.type() > QTransform::TxTranslate) return false;
    // Whole logical pixels at a whole device pixel ratio shared by the
    // picture and the target: a copy of device pixels, nothing to smooth.
    const double r = ratio();
    const QImage& image = src.impl().image;
    if (r != std::floor(r) || r < 1 || src.DevicePixelRatio() != r || image.devicePixelRatio() != r) return false;
    if (toTarget.dx() != std::floor(toTarget.dx()) || toTarget.dy() != std::floor(toTarget.dy())) return false;
    if (std::abs(toTarget.dx()) > kPlainReach || std::abs(toTarget.dy()) > kPlainReach) return false;
    const int dx = int(toTarget.dx()), dy = int(toTarget.dy());
    const QRect part = source & QRect(0, 0, src.Width(), src.Height());
    const QRect target = part.translated(dx, dy) & visibleRect();
    if (target.isEmpty()) return true;
    const int ir = int(r);
    const QRect pixels =
        QRect(QPoint((target.x() - dx) * ir, (target.y() - dy) * ir), target.size() * ir) & image.rect();
    if (pixels.isEmpty()) return true;
    src.impl().ReadyRows(pixels.top(), pixels.bottom() + 1);
    if (picture) picture->impl().ReadyLogical(target);
    // Under a paint event's clip of several rectangles the raster engine
    // draws an image many times slower than under one rectangle: the
    // target, which lies within the clip, is made the clip for the draw.
    inBands(target, r, [&](const QRect& b) {
        painter->setClipRect(b, Qt::ReplaceClip);
        painter->drawImage(QPoint(b.x(), b.y()), image,
                           QRect(QPoint((b.x() - dx) * ir, (b.y() - dy) * ir), b.size() * ir) & image.rect());
    });
    painter->setClipping(false);
    return true;
}

QRect Graphics::Impl::visibleRect() const {
    QRect r = bounds();
    if (state.clip) r &= *state.clip;
    return r;
}

QFont Graphics::Impl::font() const {
    QFont f = QGuiApplication::font();
    // The text size is in logical pixels, as on the systems the control
    // was first made for (72 units an inch).
    if (state.textSize > 0) f.setPixelSize(std::max(1, int(std::lround(state.textSize))));
    f.setBold(state.bold);
    return f;
}

QPaintDevice* Graphics::Impl::device() const {
    if (picture) return &picture->impl().image;
    return painter ? painter->device() : nullptr;
}

double Graphics::Impl::ratio() const {
    if (picture) return picture->DevicePixelRatio();
    const QPaintDevice* d = painter ? painter->device() : nullptr;
    return d ? d->devicePixelRatioF() : 1;
}

QColor Graphics::Impl::clearColor() const {
    if (picture) return picture->HasAlphaChannel() ? QColor(Qt::transparent) : QColor(Qt::white);
    return background;
}

void Graphics::Impl::begin(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, state.smooth);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setOpacity(1);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::NoBrush);
    if (state.clip) p.setClipRect(*state.clip, Qt::IntersectClip);
}

void Graphics::Impl::fillPath(QPainter& p, const QPainterPath& path, const QBrush& brush) const {
    const QRectF extent = path.controlPointRect();
    const QRectF reach = QRectF(visibleRect()).adjusted(-1, -1, 1, 1);
    if (!extent.intersects(reach)) return;
    if (withinSafeRange(extent)) {
        p.fillPath(path, brush);
        return;
    }
    QPainterPath cut;
    cut.addRect(QRectF(bounds()).adjusted(-kCutMargin, -kCutMargin, kCutMargin, kCutMargin));
    p.fillPath(path.intersected(cut), brush);
}

void Graphics::Impl::drawPictureMapped(QPainter& p, const Picture& src, const QRect& source,
                                       const QTransform& toTarget) const {
    Picture::Impl& in = src.impl();
    const QRect whole = source & QRect(0, 0, src.Width(), src.Height());
    if (whole.isEmpty()) return;
    const QRect visible = visibleRect();
    if (visible.isEmpty()) return;
    bool invertible = false;
    const QTransform toSource = toTarget.inverted(&invertible);
    if (!invertible) return;

    // Only the part of the picture that can land on the visible target is
    // read, with a margin for the smoothing filter.
    const QRectF reach = toSource.mapRect(QRectF(visible)) & QRectF(whole);
    if (reach.isEmpty()) return;
    const bool exact = toTarget.type() <= QTransform::TxTranslate && toTarget.dx() == std::floor(toTarget.dx()) &&
                       toTarget.dy() == std::floor(toTarget.dy());
    const int margin = exact ? 0 : 2;
    const QRect part = reach.toAlignedRect().adjusted(-margin, -margin, margin, margin) & whole;
    if (part.isEmpty()) return;

    // The part in the picture's device pixels.
    const double sr = src.DevicePixelRatio();
    const QRect pixels =
        QRectF(part.x() * sr, part.y() * sr, part.width() * sr, part.height() * sr).toAlignedRect() & in.image.rect();
    if (pixels.isEmpty()) return;
    in.ReadyRows(pixels.top(), pixels.bottom() + 1);
    const QRectF partF(pixels.x() / sr, pixels.y() / sr, pixels.width() / sr, pixels.height() / sr);

    QImage image;
    QRect imageRect;
    if (in.mask) {
        image = qt::composed(src, pixels);
        imageRect = QRect(QPoint(0, 0), pixels.size());
    } else if (&src == picture) {
        image = in.image.copy(pixels);  // drawing a picture into itself
        imageRect = QRect(QPoint(0, 0), pixels.size());
    } else if (in.image.devicePixelRatio() == 1) {
        image = in.image;
        imageRect = pixels;
    } else {
        // A view of the same pixels at a ratio of 1: changing the ratio of
        // a shared image would copy all of it (at every draw).
        image = QImage(in.image.constBits(), in.image.width(), in.image.height(), in.image.bytesPerLine(),
                       in.image.format());
        imageRect = pixels;
    }
    if (image.isNull()) return;
    if (image.devicePixelRatio() != 1) image.setDevicePixelRatio(1);  // a copy or composition of our own

    const QRectF target = toTarget.mapRect(partF);
    const double magnification = std::max(std::hypot(toTarget.m11(), toTarget.m12()),
                                          std::hypot(toTarget.m21(), toTarget.m22())) *
                                 ratio() / sr;
    if (!withinSafeRange(target) || magnification > kMaxNativeMagnification) {
        drawSampled(p, image, imageRect, partF, sr, toSource, visible);
        return;
    }
    if (toTarget.type() <= QTransform::TxScale) {
        if (!state.smooth && drawNearest(p, image, imageRect, partF, sr, toTarget, visible)) return;
        const QRect drawn = target.toAlignedRect() & visible;
        const int band = bandRowsFor(drawn, ratio());
        if (band == 0) {
            p.drawImage(target, image, QRectF(imageRect));
            return;
        }
        // Each band under a clip of its own: the mapping, and so every
        // pixel, is the same as in one draw.
        forBands(drawn, band, [&](const QRect& rows) {
            p.save();
            p.setClipRect(rows, Qt::IntersectClip);
            p.drawImage(target, image, QRectF(imageRect));
            p.restore();
        });
    } else {
        const QTransform old = p.worldTransform();
        p.setWorldTransform(toTarget, true);
        p.drawImage(partF, image, QRectF(imageRect));
        p.setWorldTransform(old);
    }
}

void Graphics::Impl::drawSampled(QPainter& p, const QImage& image, const QRect& imageRect, const QRectF& part,
                                 double sourceRatio, const QTransform& toSource, const QRect& visible) const {
    const QTransform toTarget = toSource.inverted();
    const QRectF reach = toTarget.mapRect(part) & QRectF(visible);
    if (reach.isEmpty()) return;
    const QRect area = reach.toAlignedRect() & visible;
    if (area.isEmpty()) return;
    // Sampled at the target's device pixels.
    const double tr = ratio();
    const int ow = int(std::ceil(area.width() * tr - 1e-9)), oh = int(std::ceil(area.height() * tr - 1e-9));
    QImage out(ow, oh, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return;
    const bool opaqueSource = !image.hasAlphaChannel();
    auto fetch = [&](int x, int y) {
        x = std::clamp(x, imageRect.left(), imageRect.right());
        y = std::clamp(y, imageRect.top(), imageRect.bottom());
        const QRgb v = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
        return opaqueSource ? (v | 0xff000000u) : v;
    };
    // Without rotation or shear, a column's source x and a row's source y
    // are the same all along it: they are mapped once each.
    const bool separable = toSource.type() <= QTransform::TxScale;
    std::vector<double> columnX, rowY;
    if (separable) {
        columnX.resize(std::size_t(ow));
        rowY.resize(std::size_t(oh));
        for (int i = 0; i < ow; ++i) columnX[std::size_t(i)] = toSource.map(QPointF(area.x() + (i + 0.5) / tr, 0)).x();
        for (int j = 0; j < oh; ++j) rowY[std::size_t(j)] = toSource.map(QPointF(0, area.y() + (j + 0.5) / tr)).y();
    }
    for (int j = 0; j < oh; ++j) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(j));
        for (int i = 0; i < ow; ++i) {
            const QPointF s = separable ? QPointF(columnX[std::size_t(i)], rowY[std::size_t(j)])
                                        : toSource.map(QPointF(area.x() + (i + 0.5) / tr, area.y() + (j + 0.5) / tr));
            if (s.x() < part.left() || s.y() < part.top() || s.x() >= part.right() || s.y() >= part.bottom()) {
                line[i] = 0;
                continue;
            }
            // Source device pixels, relative to the image.
            const double u = (s.x() - part.left()) * sourceRatio + imageRect.x();
            const double v = (s.y() - part.top()) * sourceRatio + imageRect.y();
            if (!state.smooth) {
                line[i] = fetch(int(std::floor(u)), int(std::floor(v)));
                continue;
            }
            const double fu = u - 0.5, fv = v - 0.5;
            const int x0 = int(std::floor(fu)), y0 = int(std::floor(fv));
            const double wx = fu - x0, wy = fv - y0;
            const QRgb c00 = fetch(x0, y0), c10 = fetch(x0 + 1, y0), c01 = fetch(x0, y0 + 1),
                       c11 = fetch(x0 + 1, y0 + 1);
            auto mix = [&](int shift) {
                auto ch = [shift](QRgb c) { return double((c >> shift) & 0xff); };
                const double top = ch(c00) * (1 - wx) + ch(c10) * wx;
                const double bottom = ch(c01) * (1 - wx) + ch(c11) * wx;
                return std::uint32_t(std::lround(top * (1 - wy) + bottom * wy)) << shift;
            };
            line[i] = mix(24) | mix(16) | mix(8) | mix(0);
        }
    }
    p.drawImage(QRectF(area), out, QRectF(out.rect()));
}

bool Graphics::Impl::drawNearest(QPainter& p, const QImage& image, const QRect& imageRect, const QRectF& part,
                                 double sourceRatio, const QTransform& toTarget, const QRect& visible) const {
    const double tr = ratio();
    if (tr != std::floor(tr) || tr < 1) return false;
    const QImage::Format format = image.format();
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32) return false;
    const QRect area = toTarget.mapRect(part).toAlignedRect() & visible;
    if (area.isEmpty()) return true;
    const int t = int(tr);
    const int ow = area.width() * t, oh = area.height() * t;
    // The source pixel of each target column and row of device pixels (of
    // the image, within imageRect), -1 where the centre falls outside the
    // part. The mapping keeps order, so the columns with a source pixel are
    // one run.
    auto sources = [&](int count, double origin, double offset, double scale, double lo, double hi, int first,
                       int last) {
        auto index = std::vector<int>(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            const double s = (origin + (i + 0.5) / tr - offset) / scale;
            index[std::size_t(i)] =
                s < lo || s >= hi ? -1 : std::min(last, int(std::floor((s - lo) * sourceRatio)) + first);
        }
        return index;
    };
    const std::vector<int> column = sources(ow, area.x(), toTarget.dx(), toTarget.m11(), part.left(), part.right(),
                                            imageRect.x(), imageRect.right());
    const std::vector<int> row = sources(oh, area.y(), toTarget.dy(), toTarget.m22(), part.top(), part.bottom(),
                                         imageRect.y(), imageRect.bottom());
    const auto firstColumn = std::find_if(column.begin(), column.end(), [](int x) { return x >= 0; });
    const int i0 = int(firstColumn - column.begin());
    const int i1 = int(std::find(firstColumn, column.end(), -1) - column.begin());
    // Gathered and blended a band at a time, through one buffer kept for
    // the thread: a view-sized image made for every draw would cost more in
    // fresh pages than the draw itself, and bands of under kParallelRows
    // device rows are blended on the calling thread.
    const int bandRows = std::max(1, kNearestBandRows / t);  // logical rows
    thread_local std::vector<QRgb> buffer;
    const std::size_t needed = std::size_t(ow) * std::size_t(bandRows * t);
    if (buffer.size() < needed) buffer.resize(needed);
    const QRgb opaque = format == QImage::Format_RGB32 ? 0xff000000u : 0;
    // One clip rectangle: under a paint event's clip of many the engine
    // blends an image many times slower. Intersected, so that a clip the
    // painter came with is kept (area lies within the state's own).
    p.setClipRect(area, Qt::IntersectClip);
    for (int top = 0; top < area.height(); top += bandRows) {
        const int rows = std::min(bandRows, area.height() - top);
        for (int j = 0; j < rows * t; ++j) {
            const int at = top * t + j;
            QRgb* line = buffer.data() + std::size_t(j) * std::size_t(ow);
            const int y = row[std::size_t(at)];
            if (j > 0 && y == row[std::size_t(at) - 1]) {
                std::copy_n(line - ow, ow, line);
                continue;
            }
            if (y < 0 || i0 >= i1) {
                std::fill_n(line, ow, 0u);
                continue;
            }
            const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            const int* from = column.data();
            std::fill_n(line, i0, 0u);
            for (int i = i0; i < i1; ++i) line[i] = in[from[i]] | opaque;
            std::fill_n(line + i1, ow - i1, 0u);
        }
        QImage band(reinterpret_cast<const uchar*>(buffer.data()), ow, rows * t, ow * int(sizeof(QRgb)),
                    QImage::Format_ARGB32_Premultiplied);
        band.setDevicePixelRatio(tr);
        p.drawImage(QPoint(area.x(), area.y() + top), band);
    }
    return true;
}

// ---------------------------------------------------------------- Graphics

Graphics::Graphics(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Graphics::~Graphics() = default;

int Graphics::Width() const { return impl_->width(); }
int Graphics::Height() const { return impl_->height(); }
double Graphics::DevicePixelRatio() const { return impl_->ratio(); }

Color Graphics::ForeColor() const { return impl_->state.fore; }
void Graphics::setForeColor(Color c) { impl_->state.fore = c; }
double Graphics::TextSize() const { return impl_->state.textSize; }
void Graphics::setTextSize(double points) {
    impl_->state.textSize = std::isfinite(points) && points > 0 ? points : 0;
}
bool Graphics::Bold() const { return impl_->state.bold; }
void Graphics::setBold(bool b) { impl_->state.bold = b; }

void Graphics::FillRect(int x, int y, int width, int height) {
    const QRect r = toQRect(x, y, width, height) & impl_->visibleRect();
    if (r.isEmpty()) return;
    const QColor c = qt::toQColor(impl_->state.fore);
    if (impl_->fillPlainly(r, c, QPainter::CompositionMode_SourceOver)) return;
    if (impl_->fillWhole(r, c, QPainter::CompositionMode_SourceOver)) return;
    impl_->paint([&](QPainter& p) { inBands(r, impl_->ratio(), [&](const QRect& b) { p.fillRect(b, c); }); }, r);
}

void Graphics::ClearRect(int x, int y, int width, int height) {
    const QRect r = toQRect(x, y, width, height) & impl_->visibleRect();
    if (r.isEmpty()) return;
    const QColor c = impl_->clearColor();
    if (impl_->fillPlainly(r, c, QPainter::CompositionMode_Source)) return;
    if (impl_->fillWhole(r, c, QPainter::CompositionMode_Source)) return;
    impl_->paint(
        [&](QPainter& p) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            inBands(r, impl_->ratio(), [&](const QRect& b) { p.fillRect(b, c); });
        },
        r);
}

void Graphics::DrawRect(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const std::int64_t l = x, t = y, w = width, h = height;
    const QRect edges[] = {
        toQRect(l, t, w, 1),
        toQRect(l, t + h - 1, w, h > 1 ? 1 : 0),
        toQRect(l, t + 1, 1, h - 2),
        toQRect(l + w - 1, t + 1, w > 1 ? 1 : 0, h - 2),
    };
    const QRect bounds = impl_->bounds();
    const QColor c = qt::toQColor(impl_->state.fore);
    impl_->paint([&](QPainter& p) {
        for (const QRect& e : edges) {
            const QRect r = e & bounds;
            if (!r.isEmpty()) p.fillRect(r, c);
        }
    });
}

void Graphics::FillRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight) {
    if (width <= 0 || height <= 0) return;
    QPainterPath path;
    const QRectF r(x, y, width, height);
    if (arcWidth <= 0 || arcHeight <= 0)
        path.addRect(r);
    else
        path.addRoundedRect(r, arcWidth / 2.0, arcHeight / 2.0, Qt::AbsoluteSize);
    const QBrush brush(qt::toQColor(impl_->state.fore));
    impl_->paint([&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        impl_->fillPath(p, path, brush);
    });
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
    // Cut the segment to the target (Liang-Barsky) so that the painter only
    // sees coordinates near it.
    double ax = x1, ay = y1, bx = x2, by = y2;
    const QRectF box = QRectF(impl_->bounds()).adjusted(-2, -2, 2, 2);
    double t0 = 0, t1 = 1;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - box.left(), box.right() - ax, ay - box.top(), box.bottom() - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1) return;
    }
    const QPointF a(ax + t0 * dx, ay + t0 * dy);
    const QPointF b(ax + t1 * dx, ay + t1 * dy);
    const QColor c = qt::toQColor(impl_->state.fore);
    impl_->paint([&](QPainter& painter) {
        QPen pen(c, 1);
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        if (a == b)
            painter.drawPoint(a);
        else
            painter.drawLine(a, b);
    });
}

void Graphics::FillOval(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    QPainterPath path;
    path.addEllipse(QRectF(x, y, width, height));
    const QBrush brush(qt::toQColor(impl_->state.fore));
    impl_->paint([&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        impl_->fillPath(p, path, brush);
    });
}

namespace {

// The target pixels (logical) that drawing `source` through `toTarget` can
// change, within `visible`, with a pixel to spare.
QRect drawnReach(const QTransform& toTarget, const QRect& source, const QRect& visible) {
    const QRectF r = toTarget.mapRect(QRectF(source)) & QRectF(visible);
    return r.isEmpty() ? QRect(0, 0, 1, 1) : r.toAlignedRect().adjusted(-1, -1, 1, 1);
}

}  // namespace

void Graphics::DrawPicture(const Picture& p, int x, int y) {
    const QTransform toTarget = QTransform::fromTranslate(x, y);
    const QRect source(0, 0, p.Width(), p.Height());
    if (impl_->drawPlainly(p, source, toTarget)) return;
    impl_->paint([&](QPainter& painter) { impl_->drawPictureMapped(painter, p, source, toTarget); },
                 drawnReach(toTarget, source, impl_->visibleRect()));
}

void Graphics::DrawPicture(const Picture& p, int destX, int destY, int destWidth, int destHeight, int srcX, int srcY,
                           int srcWidth, int srcHeight) {
    if (destWidth <= 0 || destHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) return;
    const QRect source = toQRect(srcX, srcY, srcWidth, srcHeight);
    if (source.isEmpty()) return;
    const double sx = double(destWidth) / srcWidth;
    const double sy = double(destHeight) / srcHeight;
    const QTransform toTarget(sx, 0, 0, sy, destX - srcX * sx, destY - srcY * sy);
    if (sx == 1 && sy == 1 && impl_->drawPlainly(p, source, toTarget)) return;
    impl_->paint([&](QPainter& painter) { impl_->drawPictureMapped(painter, p, source, toTarget); },
                 drawnReach(toTarget, source, impl_->visibleRect()));
}

void Graphics::DrawPictureAt(const Picture& p, double destX, double destY, double destWidth, double destHeight,
                             int srcX, int srcY, int srcWidth, int srcHeight) {
    if (!(destWidth > 0) || !(destHeight > 0) || srcWidth <= 0 || srcHeight <= 0) return;
    if (!std::isfinite(destX) || !std::isfinite(destY) || !std::isfinite(destWidth) || !std::isfinite(destHeight))
        return;
    const QRect source = toQRect(srcX, srcY, srcWidth, srcHeight);
    if (source.isEmpty()) return;
    const double sx = destWidth / srcWidth;
    const double sy = destHeight / srcHeight;
    const QTransform toTarget(sx, 0, 0, sy, destX - srcX * sx, destY - srcY * sy);
    if (sx == 1 && sy == 1 && impl_->drawPlainly(p, source, toTarget)) return;
    impl_->paint([&](QPainter& painter) { impl_->drawPictureMapped(painter, p, source, toTarget); },
                 drawnReach(toTarget, source, impl_->visibleRect()));
}

bool Graphics::CopyPictureAt(const Picture& p, double x, double y) {
    Picture* target = impl_->picture;
    if (!target || target == &p || !target->HasAlphaChannel() || target->HasMask() || p.HasMask()) return false;
    const double r = target->DevicePixelRatio();
    if (p.DevicePixelRatio() != r || !std::isfinite(x) || !std::isfinite(y)) return false;
    const double px = x * r, py = y * r;
    if (px != std::floor(px) || py != std::floor(py) || std::abs(px) > kPlainReach || std::abs(py) > kPlainReach)
        return false;
    const QImage& source = p.impl().image;
    QImage& image = target->impl().image;
    // In device pixels: the clip, and the picture's place on the target.
    const QRect visible = impl_->visibleRect();
    const QRect clip = QRectF(visible.x() * r, visible.y() * r, visible.width() * r, visible.height() * r)
                           .toAlignedRect() &
                       image.rect();
    const QRect place = QRect(QPoint(int(px), int(py)), source.size()) & clip;
    if (place.isEmpty()) return true;
    const QRect from = place.translated(-int(px), -int(py));
    p.impl().ReadyRows(from.top(), from.bottom() + 1);
    target->impl().ReadyRows(place.top(), place.bottom() + 1);
    // Both images at a ratio of 1 for the copy: device pixels to device pixels.
    uchar* bits = image.bits();
    if (!bits) return false;
    QImage to(bits, image.width(), image.height(), image.bytesPerLine(), image.format());
    const QImage view(source.constBits(), source.width(), source.height(), source.bytesPerLine(), source.format());
    QPainter painter(&to);
    if (!painter.isActive()) return false;
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(place.topLeft(), view, from);
    return true;
}

bool Graphics::CopyAreaTo(const Rect& area, Picture& into, int intoX, int intoY) const {
    if (area.Width <= 0 || area.Height <= 0) return true;
    if (!into.HasAlphaChannel() || into.HasMask()) return false;
    const double r = impl_->ratio();
    if (!(r > 0) || into.DevicePixelRatio() != r) return false;
    // The target's image and where a logical pixel lies on it.
    const QImage* source = nullptr;
    QTransform toDevice;
    if (impl_->picture) {
        if (impl_->picture == &into) return false;
        source = &impl_->picture->impl().image;
        toDevice = QTransform::fromScale(r, r);
    } else {
        QPainter* p = impl_->painter;
        QPaintEngine* engine = p && p->isActive() ? p->paintEngine() : nullptr;
        QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image) return false;
        source = static_cast<const QImage*>(device);
        toDevice = p->deviceTransform();
    }
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() != r || toDevice.m22() != r) return false;
    const QImage::Format format = source->format();
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32) return false;
    const QImage& target = into.impl().image;
    if (target.format() != QImage::Format_ARGB32_Premultiplied) return false;
    auto whole = [](double v) { return std::isfinite(v) && v == std::floor(v) && std::abs(v) < kPlainReach; };
    const double sx = area.Left * r + toDevice.dx(), sy = area.Top * r + toDevice.dy();
    const double w = area.Width * r, h = area.Height * r, tx = intoX * r, ty = intoY * r;
    if (!whole(sx) || !whole(sy) || !whole(w) || !whole(h) || !whole(tx) || !whole(ty)) return false;
    // Only what lies on both images.
    QRect from{int(sx), int(sy), int(w), int(h)};
    from &= source->rect();
    QRect to = from.translated(int(tx - sx), int(ty - sy)) & target.rect();
    from = to.translated(int(sx - tx), int(sy - ty));
    if (to.isEmpty()) return true;
    if (impl_->picture) impl_->picture->impl().ReadyRows(from.top(), from.bottom() + 1);
    into.impl().ReadyRows(to.top(), to.bottom() + 1);
    // A 32-bit pixel is an opaque premultiplied one: rows are copied as they are.
    uchar* bits = into.impl().image.bits();
    if (!bits) return false;
    const qsizetype bpl = into.impl().image.bytesPerLine();
    for (int y = 0; y < to.height(); ++y)
        std::memcpy(bits + (to.top() + y) * bpl + to.left() * 4,
                    source->constScanLine(from.top() + y) + from.left() * 4, std::size_t(to.width()) * 4);
    return true;
}

void Graphics::DrawObject(const Shape& shape, double x, double y) { shape.Draw(*this, x, y); }

void Graphics::DrawString(const std::string& text, double x, double y, double wrapWidth) {
    if (text.empty() || !std::isfinite(x) || !std::isfinite(y)) return;
    const QFont font = impl_->font();
    const QColor c = qt::toQColor(impl_->state.fore);
    impl_->paint([&](QPainter& p) {
        QTextLayout layout(toQString(text), font, p.device());
        const QSizeF size = layOut(layout, wrapWidth);
        if (layout.lineCount() == 0) return;
        const QPointF origin(x, y - layout.lineAt(0).ascent());
        const QRectF extent(origin, QSizeF(std::max(size.width(), wrapWidth), size.height()));
        if (!extent.intersects(QRectF(impl_->visibleRect())) || !withinSafeRange(extent)) return;
        p.setPen(c);
        layout.draw(&p, origin);
    });
}

double Graphics::StringWidth(const std::string& text) const {
    if (text.empty()) return 0;
    QTextLayout layout(toQString(text), impl_->font(), impl_->device());
    return layOut(layout, 0).width();
}

double Graphics::StringHeight(const std::string& text, double wrapWidth) const {
    QTextLayout layout(toQString(text), impl_->font(), impl_->device());
    return layOut(layout, wrapWidth).height();
}

double Graphics::TextHeight() const { return QFontMetricsF(impl_->font(), impl_->device()).height(); }

double Graphics::TextAscent() const { return QFontMetricsF(impl_->font(), impl_->device()).ascent(); }

void Graphics::SaveState() { impl_->saved.push_back(impl_->state); }

void Graphics::RestoreState() {
    if (impl_->saved.empty()) return;
    impl_->state = impl_->saved.back();
    impl_->saved.pop_back();
}

void Graphics::ClipToRect(const Rect& r) {
    QRect clip = toQRect(r.Left, r.Top, r.Width, r.Height);
    if (impl_->state.clip) clip = clip.isEmpty() || impl_->state.clip->isEmpty() ? QRect() : clip & *impl_->state.clip;
    impl_->state.clip = clip;
}

int Graphics::StateDepth() const { return int(impl_->saved.size()); }

Rect Graphics::ClipBounds() const {
    if (!impl_->state.clip) return Rect(0, 0, Width(), Height());
    const QRect& c = *impl_->state.clip;
    if (c.isEmpty()) return Rect(c.x(), c.y(), 0, 0);
    return Rect(c.x(), c.y(), c.width(), c.height());
}

bool Graphics::Interpolation() const { return impl_->state.smooth; }
void Graphics::setInterpolation(bool smooth) { impl_->state.smooth = smooth; }

namespace qt {

std::unique_ptr<Graphics> graphicsOnPainter(QPainter& painter, int width, int height, QColor background) {
    auto impl = std::make_unique<Graphics::Impl>();
    impl->painter = &painter;
    impl->painterWidth = std::max(0, width);
    impl->painterHeight = std::max(0, height);
    impl->background = background;
    return std::make_unique<Graphics>(std::move(impl));
}

}  // namespace qt

// ---------------------------------------------------------------- PaintSession

struct PaintSession::Open {
    QPainter painter;
    QPainter* previous = nullptr;
    int previousWidth = 0, previousHeight = 0;
};

PaintSession::PaintSession(Graphics& g) : graphics_(g) {
    Graphics::Impl& impl = g.impl();
    if (impl.painter || !impl.picture || impl.picture->impl().image.isNull()) return;
    auto open = std::make_unique<Open>();
    if (!open->painter.begin(&impl.picture->impl().image)) return;
    open->previous = impl.painter;
    open->previousWidth = impl.painterWidth;
    open->previousHeight = impl.painterHeight;
    // Every drawing call on the graphics goes through this painter, left as
    // begun between calls; each readies the rows it reaches first.
    impl.painter = &open->painter;
    impl.painterWidth = impl.picture->Width();
    impl.painterHeight = impl.picture->Height();
    open_ = std::move(open);
}

PaintSession::~PaintSession() {
    if (!open_) return;
    Graphics::Impl& impl = graphics_.impl();
    impl.painter = open_->previous;
    impl.painterWidth = open_->previousWidth;
    impl.painterHeight = open_->previousHeight;
    open_->painter.end();
}

}  // namespace host
