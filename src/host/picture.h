#pragma once
#include "driftpane/driftpane_export.h"
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/color.h"
#include "host/errors.h"

namespace host {

class Graphics;
class Picture;
using PicturePtr = std::shared_ptr<Picture>;  // a picture shared by reference

// Raised when a picture cannot be created: a size of zero or less, more
// pixels than Picture::MaxBytes allows, or memory that cannot be had.
class DRIFTPANE_EXPORT PictureError : public std::runtime_error {
public:
    explicit PictureError(const std::string& what) : std::runtime_error(what) {}  // with the message `what`
};

// Per-pixel access to a picture.
class DRIFTPANE_EXPORT RGBSurface {
public:
    explicit RGBSurface(Picture& owner) : owner_(owner) {}  // the pixels of `owner`
    // The colour of pixel (x, y); for an alpha picture the alpha byte is
    // 0 for opaque and 255 for transparent. Outside the picture: transparent
    // black (alpha 255).
    Color Pixel(int x, int y) const;
    // Sets pixel (x, y); ignored outside the picture.
    void SetPixel(int x, int y, Color c);
    // Nearest-pixel copy from a picture of the same kind: every pixel (i, j)
    // of the rectangle [i0, i1) x [j0, j1) that lies inside this picture
    // takes source pixel (Int32(i / scale), Int32(j / scale)) when that lies
    // inside the source (pixels are copied as stored, without conversion).
    void CopyScaled(const RGBSurface& source, int i0, int j0, int i1, int j1, double scale);
    // Maps the red, green and blue channel of every pixel through the same
    // 256-entry table (entries clamped to 0..255). Alpha is untouched.
    void Transform(const std::array<std::int32_t, 256>& map);
    void Transform(const std::array<std::int32_t, 256>& red, const std::array<std::int32_t, 256>& green,
                   const std::array<std::int32_t, 256>& blue);

private:
    Picture& owner_;
};

// Offscreen picture of the framework. Two kinds:
//  - an alpha picture (created with width and height): has an alpha
//    channel and starts fully transparent; clearing makes it transparent;
//  - a 32-bit picture (created with depth 32): no alpha channel, starts
//    white and opaque; clearing makes it white. Its transparency lives in
//    its Mask, a grey 32-bit picture of the same size created on first
//    request, black (opaque) at creation: white is transparent, black
//    opaque, grey partly transparent.
// Coordinates are logical pixels. A picture made for a high-density screen
// stores DevicePixelRatio device pixels per logical pixel (1 by default):
// drawing into it lands on device pixels, and drawing it into a graphics of
// the same ratio copies device pixel for device pixel. Per-pixel access
// (RGBSurface) addresses device pixels, PixelWidth x PixelHeight of them.
class DRIFTPANE_EXPORT Picture : public std::enable_shared_from_this<Picture> {
public:
    static constexpr std::int64_t kDefaultMaxBytes = 512ll * 1024 * 1024;  // MaxBytes() by default: 512 MiB

    // Alpha picture, fully transparent.
    Picture(int width, int height);
    // 32-bit picture without alpha, white. depth must be 32.
    Picture(int width, int height, int depth);
    // Either kind (depth 0: alpha, 32: without alpha) with `ratio` device
    // pixels per logical pixel; a ratio that is not a positive number is 1.
    Picture(int width, int height, int depth, double ratio);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // A new alpha picture, fully transparent.
    static PicturePtr NewAlpha(int width, int height, double ratio = 1) {
        return std::make_shared<Picture>(width, height, 0, ratio);
    }
    // A new 32-bit picture without alpha, white.
    static PicturePtr New32(int width, int height, double ratio = 1) {
        return std::make_shared<Picture>(width, height, 32, ratio);
    }

    int Width() const;   // logical pixels
    int Height() const;  // logical pixels
    int PixelWidth() const;   // device pixels: Width x DevicePixelRatio, rounded up
    int PixelHeight() const;  // device pixels
    bool HasAlphaChannel() const;  // an alpha picture (not a 32-bit one)
    double DevicePixelRatio() const;  // device pixels per logical pixel, default 1
    // Changes the ratio of a picture that keeps its pixels: the logical size
    // becomes the pixel size divided by r (rounded up).
    void setDevicePixelRatio(double r);

    // The picture's Graphics; the same object on every request.
    host::Graphics& Graphics();

    // The mask of a 32-bit picture, created black on first request when
    // `create` is true. An alpha picture has no mask: nullptr.
    PicturePtr Mask(bool create = true);
    bool HasMask() const;
    // A new 32-bit picture holding a copy of the mask (nullptr without one).
    PicturePtr CopyMask() const;

    host::RGBSurface& RGBSurface();  // per-pixel access; the same object on every request

    // Reads a picture from a file or from encoded bytes through the image
    // reader, with an allocation limit. Returns nullptr (and a message in
    // *error when given) for anything that is not a readable picture.
    static PicturePtr FromFile(const std::string& path, std::string* error = nullptr);
    static PicturePtr FromData(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);
    // Writes the picture as PNG (mask applied as transparency).
    bool SavePNG(const std::string& path) const;

    // Largest picture, in bytes of pixel storage, that can be created.
    static std::int64_t MaxBytes();
    static void SetMaxBytes(std::int64_t bytes);

    struct Impl;
    Impl& impl() const { return *impl_; }  // the platform side, for the library's own use

private:
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<host::Graphics> graphics_;
    std::unique_ptr<host::RGBSurface> surface_;
};

}  // namespace host
