// Offscreen pictures on QImage: alpha pictures, 32-bit pictures with a grey
// mask, per-pixel access and reading/writing picture files.
#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <cmath>
#include <cstring>

#include "host/graphics.h"
#include "host/int32.h"
#include "host/picture.h"
#include "host/qt_p.h"

namespace host {

namespace {

// Read by MaxBytes and written by SetMaxBytes; the atomic lets one thread change the limit while
// another creates pictures without a data race.
std::atomic<std::int64_t> gMaxBytes{Picture::kDefaultMaxBytes};

// Decoding never makes a picture larger than this, whatever a file claims.
constexpr int kReaderAllocationLimitMB = 256;

// The fill of a new 32-bit picture, while kBlack is the fill of a new mask (opaque).
constexpr QRgb kWhite = 0xffffffffu;
constexpr QRgb kBlack = 0xff000000u;

// NaN, infinity, zero, negatives and anything above 16 become 1; for example 2.5 stays 2.5 and 20
// becomes 1.
double validRatio(double r) { return std::isfinite(r) && r > 0 && r <= 16 ? r : 1; }

// Device pixels for a logical extent.
std::int64_t devicePixels(int logical, double ratio) {
    // Rounds up, but the 1e-9 keeps a product that should be whole from gaining a pixel: 10 * 1.1
    // is 11.000000000000002 in double, which gives 11, not 12. 7 logical pixels at 1.5 give
    // ceil(10.5) = 11.
    return std::int64_t(std::ceil(double(logical) * ratio - 1e-9));
}

// Device pixels a side of a picture may have.
constexpr std::int64_t kLargestSide = std::int64_t(1) << 29;

// Bytes from which the C library maps zeroed pages for calloc instead of
// clearing reused memory (glibc's largest threshold for mapping).
constexpr std::int64_t kSystemZeroedBytes = std::int64_t(32) << 20;

// The pixel storage of a picture of width x height logical pixels; the
// limit counts device pixels. Its memory is not written: the picture fills
// it band by band. With `zeroLarge`, storage of kSystemZeroedBytes or more
// is zeroed instead, without being written (`zeroed` says so): its pages
// are mapped where the picture is first used.
struct Storage {
    QImage image;
    // True only when the memory came from calloc, so it already reads as all zero and needs no
    // lazy fill.
    bool zeroed = false;
};
Storage allocate(int width, int height, QImage::Format format, double ratio, bool zeroLarge) {
    if (width <= 0 || height <= 0)
        throw PictureError("cannot create a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels: width and height must be positive");
    // The checks run in this order: positive sides, then each side's device size, then the byte
    // count against MaxBytes.
    const std::int64_t pw = devicePixels(width, ratio), ph = devicePixels(height, ratio);
    // The sides first: within them the byte count cannot overflow.
    if (pw > kLargestSide || ph > kLargestSide)
        throw PictureError("cannot create a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels: too large");
    // With each side at most 2^29, the product is at most 2^58 pixels, or 2^60 bytes, which fits
    // in int64.
    const std::int64_t bytes = pw * ph * 4;
    // For example, 10000 x 10000 at ratio 1 needs 400,000,000 bytes, under the default limit of
    // 536,870,912.
    if (bytes > Picture::MaxBytes())
        throw PictureError("cannot create a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels: it needs " + std::to_string(bytes) + " bytes, more than the limit of " +
                           std::to_string(Picture::MaxBytes()));
    Storage storage;
    // For example, a 3000 x 3000 alpha picture at ratio 1 needs 36,000,000 bytes, which is at
    // least 33,554,432, so it takes the calloc path.
    storage.zeroed = zeroLarge && bytes >= kSystemZeroedBytes;
    if (storage.zeroed) {
        // calloc returns null on failure; the image then stays null and the check below throws.
        void* data = std::calloc(std::size_t(bytes), 1);
        // The QImage wraps the calloc memory with a stride of pw * 4 bytes, and its cleanup
        // function frees that memory when the image data is released.
        if (data)
            storage.image = QImage(static_cast<uchar*>(data), int(pw), int(ph), qsizetype(pw) * 4, format,
                                   [](void* info) { std::free(info); }, data);
    } else {
        // Qt allocates this memory but does not clear it; the caller's FillLazily supplies the
        // first contents.
        storage.image = QImage(int(pw), int(ph), format);
    }
    // One test covers both failed paths: a null calloc and a QImage that could not allocate.
    if (storage.image.isNull())
        throw PictureError("cannot create a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels: out of memory");
    // With the ratio on the image, Qt drawing into it takes logical coordinates.
    storage.image.setDevicePixelRatio(ratio);
    return storage;
}

// For example, -5 becomes 0 and 300 becomes 255.
int clampChannel(std::int32_t v) { return std::clamp<std::int32_t>(v, 0, 255); }

// Compares clamped values, so a table whose entries are all 255 or more counts as constant even
// when its raw entries differ.
bool constantTable(const std::array<std::int32_t, 256>& t) {
    return std::all_of(t.begin(), t.end(), [&](std::int32_t v) { return clampChannel(v) == clampChannel(t[0]); });
}

// Writes the message only when error is non-null and always returns nullptr, so callers can return
// its result directly.
PicturePtr fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return nullptr;
}

// Decodes through a reader set up by the caller; every failure is a message.
// The size in the picture's header is checked against our own limit before
// anything is decoded; QImageReader's allocation limit is the application's
// (Qt 6.4 has no per-reader one) and is left as the application set it.
PicturePtr readPicture(QImageReader& reader, const std::string& what, std::string* error) {
    // Fails before any decoding; the reader's own message is appended in parentheses only when it
    // is not empty.
    if (!reader.canRead()) {
        return fail(error, what + " is not a readable picture" +
                               (reader.errorString().isEmpty() ? std::string()
                                                               : " (" + reader.errorString().toStdString() + ")"));
    }
    const QSize size = reader.size();
    // With the default MaxBytes this is 268,435,456 bytes: 8192 x 8192 pixels at 4 bytes each is
    // exactly equal and passes, while 8193 x 8192 is refused.
    const std::int64_t limit = std::min(Picture::MaxBytes(), std::int64_t(kReaderAllocationLimitMB) * 1024 * 1024);
    // An invalid size means the header gave none; the decoded image is then checked after reading
    // instead.
    if (size.isValid() && std::int64_t(size.width()) * size.height() * 4 > limit) {
        return fail(error, what + " is too large: " + std::to_string(size.width()) + " x " +
                               std::to_string(size.height()) + " pixels");
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return fail(error, "cannot read " + what + ": " + reader.errorString().toStdString());
    }
    if (std::int64_t(image.width()) * image.height() * 4 > limit) {  // a header that gave no size
        return fail(error, what + " is too large: " + std::to_string(image.width()) + " x " +
                               std::to_string(image.height()) + " pixels");
    }
    // Turns PictureError (the size limit or a failed conversion) and bad_alloc into messages, so
    // the readers return nullptr instead of throwing these; other exceptions propagate.
    try {
        PicturePtr p = qt::pictureFromImage(image);
        if (!p) return fail(error, "cannot read " + what + ": empty picture");
        return p;
    } catch (const PictureError& e) {
        return fail(error, "cannot read " + what + ": " + e.what());
    } catch (const std::bad_alloc&) {
        return fail(error, "cannot read " + what + ": out of memory");
    }
}

}  // namespace

// ---------------------------------------------------------------- Picture

Picture::Picture(int width, int height) : Picture(width, height, 0, 1) {}

// A depth of 0 is passed on as -1, so this constructor rejects it instead of making an alpha
// picture; only 32 gets through.
Picture::Picture(int width, int height, int depth) : Picture(width, height, depth == 0 ? -1 : depth, 1) {}

Picture::Picture(int width, int height, int depth, double ratio) : impl_(std::make_unique<Impl>()) {
    if (depth != 0 && depth != 32)
        throw PictureError("cannot create a picture of depth " + std::to_string(depth) + ": only 32 is supported");
    // The ratio is corrected before allocation so the device size and the limit check use the same
    // value.
    ratio = validRatio(ratio);
    impl_->alpha = depth == 0;
    // An alpha picture starts transparent and a 32-bit picture white, each
    // band of rows filled when it is first used: the memory is not written
    // before, and a large picture costs nothing at first. A very large alpha
    // picture takes zeroed pages from the system instead, which are mapped
    // only where it is drawn, not across the whole width of a band.
    Storage storage =
        allocate(width, height, impl_->alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32, ratio,
                 impl_->alpha);
    impl_->image = std::move(storage.image);
    // calloc memory is all zero, which already reads as transparent premultiplied pixels; zeroed
    // is only ever set for alpha pictures, so only those skip the fill.
    if (!storage.zeroed) impl_->FillLazily(impl_->alpha ? 0u : kWhite);
    // The image holds device pixels, while width and height keep the logical size exactly as
    // requested.
    impl_->devicePixelRatio = ratio;
    impl_->width = width;
    impl_->height = height;
}

Picture::~Picture() = default;

// ---------------------------------------------------------------- lazy filling

void Picture::Impl::ReadyRows(int y0, int y1) {
    // Once every band has been filled, this costs one comparison.
    if (unfilledBands == 0) return;
    y0 = std::max(0, y0), y1 = std::min(image.height(), y1);
    if (y1 <= y0) return;
    const int w = image.width();
    // Visits each band that rows y0 to y1-1 touch and fills the whole band with pending, even rows
    // outside the range, then marks it so later calls skip it.
    for (int band = y0 / kBandRows; band * kBandRows < y1; ++band) {
        if (!unfilled[std::size_t(band)]) continue;
        unfilled[std::size_t(band)] = false;
        --unfilledBands;
        const int end = std::min(image.height(), (band + 1) * kBandRows);
        for (int y = band * kBandRows; y < end; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill(line, line + w, pending);
        }
    }
    // Frees the flag vector once no band is left; the unfilledBands check guards every later
    // access to it.
    if (unfilledBands == 0) unfilled.clear();
}

void Picture::Impl::ReadyLogical(const QRect& r) {
    if (unfilledBands == 0 || r.isEmpty()) return;
    // QRect's bottom is top + height - 1, so bottom + 1 is the exclusive end. For example, rows 3
    // to 4 at ratio 1.5 give floor(4.5) = 4 to ceil(7.5) = 8, which is device rows 4 to 7.
    ReadyRows(int(std::floor(r.top() * devicePixelRatio)), int(std::ceil((r.bottom() + 1) * devicePixelRatio)));
}

// Writes no pixels: it marks every band unfilled with colour c, so as bands are readied the whole
// picture becomes c and any earlier contents are lost.
void Picture::Impl::FillLazily(QRgb c) {
    if (image.isNull()) return;
    pending = c;
    unfilledBands = (image.height() + kBandRows - 1) / kBandRows;
    unfilled.assign(std::size_t(unfilledBands), true);
}

int Picture::Width() const { return impl_->width; }
int Picture::Height() const { return impl_->height; }
int Picture::PixelWidth() const { return impl_->image.width(); }
int Picture::PixelHeight() const { return impl_->image.height(); }
bool Picture::HasAlphaChannel() const { return impl_->alpha; }
double Picture::DevicePixelRatio() const { return impl_->devicePixelRatio; }
// The negated test also rejects NaN, since NaN > 0 is false.
void Picture::setDevicePixelRatio(double r) {
    if (!(r > 0) || !std::isfinite(r)) return;
    impl_->devicePixelRatio = r;
    impl_->image.setDevicePixelRatio(r);
    // For example, 301 device pixels at ratio 2 give ceil(150.5) = 151 logical pixels.
    impl_->width = int(std::ceil(impl_->image.width() / r - 1e-9));
    impl_->height = int(std::ceil(impl_->image.height() / r - 1e-9));
    // The mask follows the same ratio as the picture.
    if (impl_->mask) impl_->mask->setDevicePixelRatio(r);
}

// Created on first request and owned by the picture, with a back-pointer to it, so the Graphics
// lives exactly as long as the picture.
host::Graphics& Picture::Graphics() {
    if (!graphics_) {
        auto impl = std::make_unique<host::Graphics::Impl>();
        impl->picture = this;
        graphics_ = std::make_unique<host::Graphics>(std::move(impl));
    }
    return *graphics_;
}

PicturePtr Picture::Mask(bool create) {
    // An alpha picture answers nullptr whatever the value of `create`.
    if (impl_->alpha) return nullptr;
    if (!impl_->mask && create) {
        auto mask = std::make_shared<Picture>(Width(), Height(), 32, impl_->devicePixelRatio);
        // Replaces the constructor's pending white before any band is written, so the new mask
        // reads black without white ever being stored.
        mask->impl().FillLazily(kBlack);
        impl_->mask = std::move(mask);
    }
    return impl_->mask;
}

bool Picture::HasMask() const { return impl_->mask != nullptr; }

PicturePtr Picture::CopyMask() const {
    if (!impl_->mask) return nullptr;
    // Writes the mask's pending bands first, so the copy does not take memory that was never
    // filled.
    impl_->mask->impl().ReadyAll();
    const QImage& source = impl_->mask->impl().image;
    auto copy = std::make_shared<Picture>(impl_->mask->Width(), impl_->mask->Height(), 32,
                                          impl_->mask->impl().devicePixelRatio);
    copy->impl().image = source.copy();
    // Drops the new picture's pending white fill, which would otherwise overwrite the copied
    // pixels band by band.
    copy->impl().MarkFilled();
    if (copy->impl().image.isNull()) throw PictureError("cannot copy a mask: out of memory");
    return copy;
}

// Created on first request and owned by the picture; every call returns the same object.
host::RGBSurface& Picture::RGBSurface() {
    if (!surface_) surface_ = std::make_unique<host::RGBSurface>(*this);
    return *surface_;
}

PicturePtr Picture::FromFile(const std::string& path, std::string* error) {
    const QString file = QString::fromStdString(path);
    QFileInfo info(file);
    // Checks existence and file type before reading, so each case gets its own message.
    if (!info.exists()) return fail(error, "file not found: " + path);
    if (!info.isFile()) return fail(error, "not a file: " + path);
    QImageReader reader(file);
    // Lets the reader apply the orientation stored in the image's metadata.
    reader.setAutoTransform(true);
    return readPicture(reader, "file " + path, error);
}

PicturePtr Picture::FromData(const std::vector<std::uint8_t>& bytes, std::string* error) {
    // Empty input is refused before a reader is built.
    if (bytes.empty()) return fail(error, "no picture data");
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return readPicture(reader, "the picture data", error);
}

bool Picture::SavePNG(const std::string& path) const {
    // Composes the whole image in device pixels with the mask applied as transparency; composed
    // can throw PictureError when out of memory, and that is not caught here.
    QImage out = qt::composed(*this, impl_->image.rect());
    if (out.isNull()) return false;
    return out.save(QString::fromStdString(path), "PNG");
}

std::int64_t Picture::MaxBytes() { return gMaxBytes.load(); }

// Zero or a negative value restores the 512 MiB default.
void Picture::SetMaxBytes(std::int64_t bytes) { gMaxBytes.store(bytes > 0 ? bytes : kDefaultMaxBytes); }

// ---------------------------------------------------------------- RGBSurface

Color RGBSurface::Pixel(int x, int y) const {
    const QImage& image = owner_.impl().image;
    // Coordinates are in device pixels; outside the picture the answer is transparent black.
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return Color(0, 0, 0, 255);
    // Writes the pending fill of this row's band first, so a row not yet filled reads as its
    // intended colour.
    owner_.impl().ReadyRows(y, y + 1);
    const QRgb v = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
    // Alpha pictures are unpremultiplied before the alpha is flipped to the framework's
    // convention; a 32-bit picture always reads opaque (alpha 0), and its mask is not consulted.
    if (owner_.impl().alpha) return qt::fromQRgb(qUnpremultiply(v));
    return Color(std::uint8_t(qRed(v)), std::uint8_t(qGreen(v)), std::uint8_t(qBlue(v)), 0);
}

void RGBSurface::SetPixel(int x, int y, Color c) {
    QImage& image = owner_.impl().image;
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
    owner_.impl().ReadyRows(y, y + 1);
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    // For an alpha picture, the framework's alpha is flipped (255 - Alpha) and premultiplied
    // before storage; for a 32-bit picture, c.Alpha is ignored.
    if (owner_.impl().alpha)
        line[x] = qPremultiply(qRgba(c.Red, c.Green, c.Blue, 255 - c.Alpha));
    else
        line[x] = qRgb(c.Red, c.Green, c.Blue);
}

void RGBSurface::CopyScaled(const RGBSurface& source, int i0, int j0, int i1, int j1, double scale) {
    QImage& out = owner_.impl().image;
    const QImage& in = source.owner_.impl().image;
    if (out.isNull() || in.isNull() || !(scale > 0)) return;
    i0 = std::max(i0, 0), j0 = std::max(j0, 0);
    i1 = std::min(i1, out.width()), j1 = std::min(j1, out.height());
    if (i1 <= i0 || j1 <= j0) return;
    // Fills pending bands on the destination rows, then on the source rows they map to; the + 1
    // widens the source range by one row at its end.
    owner_.impl().ReadyRows(j0, j1);
    source.owner_.impl().ReadyRows(Int32(std::floor(j0 / scale)), Int32(std::ceil(j1 / scale)) + 1);
    // When one picture is an alpha picture and the other a 32-bit one, each pixel goes through
    // Pixel and SetPixel, with a division per pixel.
    if (in.format() != out.format()) {
        // Pictures of different kinds: through the colour conversion.
        for (int i = i0; i < i1; ++i)
            for (int j = j0; j < j1; ++j) {
                const std::int32_t x = Int32(i / scale), y = Int32(j / scale);
                if (x >= 0 && y >= 0 && x < in.width() && y < in.height()) SetPixel(i, j, source.Pixel(x, y));
            }
        return;
    }
    // The source column of every destination column, -1 outside the source.
    std::vector<int> column(std::size_t(i1 - i0));
    // Each column's source is computed once rather than per row; for example, at scale 2 column 5
    // reads source column Int32(2.5) = 2.
    for (int i = i0; i < i1; ++i) {
        const std::int32_t x = Int32(i / scale);
        column[std::size_t(i - i0)] = x >= 0 && x < in.width() ? x : -1;
    }
    const int sourceHeight = in.height();
    uchar* const bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    for (int j = j0; j < j1; ++j) {
        const std::int32_t y = Int32(j / scale);
        // Rows that map outside the source keep their existing pixels, and so do columns marked
        // -1.
        if (y < 0 || y >= sourceHeight) continue;
        const QRgb* from = reinterpret_cast<const QRgb*>(in.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(bits + j * stride);
        for (int i = i0; i < i1; ++i) {
            const int x = column[std::size_t(i - i0)];
            if (x >= 0) to[i] = from[x];
        }
    }
}

// The same table is used for red, green and blue.
void RGBSurface::Transform(const std::array<std::int32_t, 256>& map) { Transform(map, map, map); }

void RGBSurface::Transform(const std::array<std::int32_t, 256>& red, const std::array<std::int32_t, 256>& green,
                           const std::array<std::int32_t, 256>& blue) {
    QImage& image = owner_.impl().image;
    if (image.isNull()) return;
    const int w = image.width();
    const int h = image.height();
    // Constant tables give every pixel of a 32-bit picture the same colour, so the whole picture
    // is refilled lazily without touching memory; alpha pictures keep their per-pixel alpha and
    // take the full path.
    if (!owner_.impl().alpha && constantTable(red) && constantTable(green) && constantTable(blue)) {
        // Whitening or blackening a whole mask: filled band by band when
        // each is next used.
        owner_.impl().FillLazily(qRgb(clampChannel(red[0]), clampChannel(green[0]), clampChannel(blue[0])));
        return;
    }
    // Every pending band is written first, since the loop below reads every pixel.
    owner_.impl().ReadyAll();
    // Clamped once into byte tables, so the per-pixel lookups need no clamping.
    std::array<std::uint8_t, 256> r{}, g{}, b{};
    for (int i = 0; i < 256; ++i) {
        r[i] = std::uint8_t(clampChannel(red[i]));
        g[i] = std::uint8_t(clampChannel(green[i]));
        b[i] = std::uint8_t(clampChannel(blue[i]));
    }
    const bool alpha = owner_.impl().alpha;
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (alpha) {
                const QRgb v = qUnpremultiply(line[x]);
                const int a = qAlpha(v);
                // The colour is mapped unpremultiplied and then premultiplied again with the same
                // alpha; fully transparent pixels stay zero.
                line[x] = a == 0 ? 0u : qPremultiply(qRgba(r[qRed(v)], g[qGreen(v)], b[qBlue(v)], a));
            } else {
                const QRgb v = line[x];
                line[x] = qRgb(r[qRed(v)], g[qGreen(v)], b[qBlue(v)]);
            }
        }
    }
}

// ---------------------------------------------------------------- Qt side

namespace qt {

// Flips alpha between conventions: the framework's 0 (opaque) becomes Qt's 255.
QColor toQColor(Color c) { return QColor(c.Red, c.Green, c.Blue, 255 - c.Alpha); }

Color fromQRgb(QRgb v) {
    return Color(std::uint8_t(qRed(v)), std::uint8_t(qGreen(v)), std::uint8_t(qBlue(v)),
                 std::uint8_t(255 - qAlpha(v)));
}

QImage& image(Picture& p) {
    // Pending bands are written before the raw image is handed out, since callers read or draw
    // into it directly.
    p.impl().ReadyAll();
    return p.impl().image;
}

// The result is always an alpha picture: a 1 x 1 alpha picture is built, then its storage is
// replaced by the converted image.
PicturePtr pictureFromImage(const QImage& img) {
    if (img.isNull()) return nullptr;
    const std::int64_t bytes = std::int64_t(img.width()) * img.height() * 4;
    if (bytes > Picture::MaxBytes())
        throw PictureError("cannot take a picture of " + std::to_string(img.width()) + " x " +
                           std::to_string(img.height()) + " pixels: it needs " + std::to_string(bytes) +
                           " bytes, more than the limit of " + std::to_string(Picture::MaxBytes()));
    // The image's pixels become the picture's: no blank picture first, and
    // an image already in the picture format is shared until either changes.
    auto p = std::make_shared<Picture>(1, 1);
    QImage converted = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (converted.isNull()) throw PictureError("cannot convert a picture: out of memory");
    converted.setDevicePixelRatio(1);
    p->impl().image = std::move(converted);
    // Drops the placeholder's pending transparent fill, which would otherwise overwrite the taken
    // pixels.
    p->impl().MarkFilled();
    // The logical size is first set to the pixel size at ratio 1; a different ratio on the source
    // image is then applied, which divides the size by it.
    p->impl().width = p->impl().image.width();
    p->impl().height = p->impl().image.height();
    if (img.devicePixelRatio() > 0 && img.devicePixelRatio() != 1) p->setDevicePixelRatio(img.devicePixelRatio());
    return p;
}

QImage composed(const Picture& p, QRect source) {
    // An empty source gives a null image, which SavePNG reports as failure.
    if (source.isEmpty()) return QImage();
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) throw PictureError("cannot compose a picture: out of memory");
    Picture::Impl& in = p.impl();
    const QRect inside = source & in.image.rect();
    // Clears the output only when part of the source lies outside the picture; those parts stay
    // transparent.
    if (inside != source) out.fill(Qt::transparent);
    if (inside.isEmpty()) return out;
    in.ReadyRows(inside.top(), inside.bottom() + 1);
    if (in.mask) in.mask->impl().ReadyRows(inside.top(), inside.bottom() + 1);
    const int dx = inside.x() - source.x();
    const int dy = inside.y() - source.y();
    const int n = inside.width();
    // The mask is used only when its pixel size equals the picture's; otherwise the picture is
    // composed opaque.
    const QImage* mask = in.mask && in.mask->impl().image.size() == in.image.size() ? &in.mask->impl().image : nullptr;
    for (int y = 0; y < inside.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(in.image.constScanLine(inside.y() + y)) + inside.x();
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(dy + y)) + dx;
        if (in.alpha) {
            // An alpha picture already has the output format, so its rows are copied unchanged.
            std::memcpy(dst, src, std::size_t(n) * sizeof(QRgb));
        } else if (mask) {
            const QRgb* m = reinterpret_cast<const QRgb*>(mask->constScanLine(inside.y() + y)) + inside.x();
            for (int x = 0; x < n; ++x) {
                // White mask pixels give alpha 0 and black give 255; for example, grey 64 gives
                // alpha 191.
                const int a = 255 - qGray(m[x]);
                // Fully opaque pixels only have their alpha byte set to 0xff and need no
                // premultiplying.
                dst[x] = a == 255 ? (src[x] | 0xff000000u)
                                  : qPremultiply(qRgba(qRed(src[x]), qGreen(src[x]), qBlue(src[x]), a));
            }
        } else {
            // Without a usable mask, every pixel is made fully opaque.
            for (int x = 0; x < n; ++x) dst[x] = src[x] | 0xff000000u;
        }
    }
    return out;
}

}  // namespace qt
}  // namespace host
