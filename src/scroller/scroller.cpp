// Overlay scroller: geometry of the thumb, moving the canvas, drawing the
// thumb, pointer handling and the fade in and out.
#include "scroller/scroller.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "host/errors.h"
#include "host/int32.h"

namespace driftpane {

using Vantry::DoubleRect;
using Vantry::DoubleRectPtr;

namespace {

// Opacity of a fully shown scroller, in percent.
constexpr std::int32_t kFullOpacity = 80;
// Change of opacity per fade tick.
constexpr std::int32_t kFadeStep = 10;
// Timer period while fading.
constexpr std::int32_t kTickPeriod = 10;
// Delay before a fade out starts.
constexpr std::int32_t kFadeOutDelay = 500;
// Period of a new scroller's timer.
constexpr std::int32_t kFirstPeriod = 20;
// Shortest thumb when the content is much longer than the track.
constexpr std::int32_t kMinThumb = 50;
// Within Scroller::kImageBudget the thumb is drawn at twice its size and
// scaled down for smooth ends; a larger thumb is drawn at its own size into
// its picture and mask; one larger still is drawn straight onto the canvas
// at every paint. A bar thicker than Scroller::kLargestSize would only
// overflow the geometry.
// Bytes per pixel of a picture and of its mask.
constexpr std::int64_t kPixelBytes = 4;

// Bytes of a thumb picture of w x h logical pixels at its own size, with its
// mask, at the given device pixel ratio (device pixels count).
std::int64_t singleBytes(std::int64_t w, std::int64_t h, double ratio) {
    return std::int64_t(2 * w * h * kPixelBytes * (ratio * ratio));
}

host::Color opaque(host::Color c) { return host::Color(c.Red, c.Green, c.Blue); }

}  // namespace

Scroller::Scroller(ScrollerHost* parent, bool isVertical, Int32 size) {
    Bounds = std::make_shared<DoubleRect>();
    Parent = parent;
    const host::Canvas& p = host::Deref(parent, "scroller parent").BarCanvas();
    if (isVertical) {
        setTop(0);
        setLeft(host::Int32(p.Width() - size * 1.5));
    } else {
        setLeft(0);
        setTop(host::Int32(p.Height() - size * 1.5));
    }
    vertical = isVertical;
    setSize(size);

    VisibleTimer = std::make_unique<host::Timer>();
    VisibleTimer->setPeriod(kFirstPeriod);
    VisibleTimer->setMode(host::Timer::Mode::Off);
    VisibleTimer->setAction([this](host::Timer& t) { AnimateVisible(&t); });
}

Scroller::~Scroller() = default;

// ---- Properties -------------------------------------------------------------

void Scroller::setSize(Int32 v) {
    v = std::clamp<Int32>(v, 0, kLargestSize);
    if (v == mSize) return;
    mSize = v;
    if (vertical)
        setWidth(v);
    else
        setHeight(v);
    AdjustBounds();
    Rendering = nullptr;
}

void Scroller::setScrollength(Int32 v) {
    if (v == Scrollength()) return;
    if (vertical)
        setHeight(v);
    else
        setWidth(v);
    // The picture is kept where it can be drawn at the new length (see
    // RenderingFits): the length changes with every zoom and resize.
}

void Scroller::setHasBorder(bool v) {
    if (v == mHasBorder) return;
    mHasBorder = v;
    Rendering = nullptr;
}

void Scroller::setOpacity(Int32 v) {
    if (v == mOpacity) return;
    mOpacity = v;
    Rendering = nullptr;
}

void Scroller::setFillColor(host::Color c) {
    if (c == mFillColor) return;
    mFillColor = c;
    Rendering = nullptr;
}

void Scroller::setBorderColor(host::Color c) {
    if (c == mBorderColor) return;
    mBorderColor = c;
    Rendering = nullptr;
}

void Scroller::setBorderWidth(Int32 v) {
    mBorderWidth = v;
    Rendering = nullptr;
}

// Moving the thumb keeps the cached picture.
void Scroller::setLeft(Int32 v) {
    mLeft = v;
    host::Deref(Bounds, "scroller bounds").setLeft(v);
}

void Scroller::setTop(Int32 v) {
    mTop = v;
    host::Deref(Bounds, "scroller bounds").setTop(v);
}

void Scroller::setWidth(Int32 v) {
    mWidth = v;
    host::Deref(Bounds, "scroller bounds").setWidth(v);
}

void Scroller::setHeight(Int32 v) {
    mHeight = v;
    host::Deref(Bounds, "scroller bounds").setHeight(v);
}

// ---- Geometry ---------------------------------------------------------------

Scroller::Int32 Scroller::AvailableRange() const {
    const host::Canvas& p = host::Deref(Parent, "scroller parent").BarCanvas();
    const double extent = vertical ? p.Height() : p.Width();
    return host::Int32(extent - mSize / 2.0);
}

void Scroller::AdjustBounds() {
    ScrollerHost& host = host::Deref(Parent, "scroller parent");
    const DoubleRectPtr bounds = host.BarContentBounds();
    if (!bounds) return;
    const host::Canvas& p = host.BarCanvas();

    if (vertical)
        setLeft(host::Int32(double(p.Width()) - mSize - 2));
    else
        setTop(host::Int32(double(p.Height()) - mSize - 2));

    const double content = vertical ? bounds->height() : bounds->width();
    setMaximum(host::Int32(std::max(0.0, (content - AvailableRange()) - mSize / 2.0)));

    const Int32 position = PositionOf(vertical ? bounds->top() : bounds->left());
    if (vertical)
        setTop(position);
    else
        setLeft(position);

    if (Maximum() == 0) Hide(true);
}

Scroller::Int32 Scroller::PositionOf(double contentEdge) const {
    double position = (contentEdge / Scale) * -1;
    // The offset divided by Scale may come out a hair below a whole number
    // (the end of the content); without this the thumb would stop one pixel
    // short of the end.
    if (std::abs(position - std::round(position)) < 1e-9) position = std::round(position);
    return host::Int32(position);
}

void Scroller::setMaximum(Int32 m) {
    const std::int64_t half = host::Int32(mSize / 2.0);
    const std::int64_t range = AvailableRange();

    // The thumb is as long as the visible part of the track, but no shorter
    // than kMinThumb once the content is long enough; the thumb then moves
    // more slowly than the content.
    std::int64_t length = (m < range - kMinThumb + half) ? range - m - half : kMinThumb;

    // The thumb ends half a bar before the track's end, so it may cover
    // range - half pixels. On a short canvas or with a thick bar the lengths
    // above can exceed that or drop below zero: keep the thumb inside the
    // track, no shorter than the bar is thick, and leave it at least one
    // pixel of travel while there is something to scroll.
    const std::int64_t track = std::max<std::int64_t>(0, range - half);
    const std::int64_t longest = m > 0 ? std::max<std::int64_t>(0, track - 1) : track;
    const std::int64_t shortest = std::min<std::int64_t>(std::max<std::int64_t>(0, mSize), longest);
    length = std::clamp(length, shortest, longest);

    // Content pixels per pixel of thumb travel: 1 while the thumb has its
    // natural length, m / (range - half - 50) for the shortest thumb.
    const std::int64_t travel = std::max<std::int64_t>(1, track - length);
    setScrollength(Int32(length));
    Scale = m > 0 ? double(m) / double(travel) : 1.0;

    if (m != mMaximum && m > 0) setVisible(true);
    mMaximum = m;
}

void Scroller::setValue(Int32 v) { moveTo(v); }

bool Scroller::moveTo(Int32 v) {
    mValue = v;
    ScrollerHost& host = host::Deref(Parent, "scroller parent");
    const DoubleRectPtr current = host.BarContentBounds();
    DoubleRectPtr b = host::Deref(current, "scroll bounds").Clone();
    // The thumb at its last position shows the content's end exactly:
    // Travel() * Scale may come out a hair away from Maximum.
    const double offset = mMaximum > 0 && double(v) == Travel() ? double(mMaximum) : double(v) * Scale;
    if (vertical) {
        b->setTop(-offset);
        setTop(v);
    } else {
        b->setLeft(-offset);
        setLeft(v);
    }
    // The host hears of the move (Scrolled) and may close or destroy the
    // control, and this scroller with it.
    if (current->Operator_Compare(b) != 0 && !host.BarMovedContent(b)) return false;
    setVisible(true);
    return true;
}

bool Scroller::moveByPointer(Int32 v) {
    ScrollerHost& host = host::Deref(Parent, "scroller parent");
    return moveTo(v) && host.BarMovedByPointer();
}

void Scroller::Follow(Int32 value, Int32 thumb) {
    mValue = value;
    if (vertical) {
        if (Top() != thumb) setTop(thumb);
    } else if (Left() != thumb) {
        setLeft(thumb);
    }
}

// ---- Drawing ----------------------------------------------------------------

void Scroller::DrawInto(host::Graphics& g) {
    // Rendered in the device pixels of the target, so that it stays crisp
    // on a high-density screen.
    const double ratio = g.DevicePixelRatio() > 0 ? g.DevicePixelRatio() : 1;
    const std::int64_t w = mWidth;
    const std::int64_t h = mHeight;
    // A thumb without area has nothing to show.
    if (w <= 0 || h <= 0) return;
    const std::int64_t S = mSize;
    const host::Color fill = opaque(mFillColor);

    PrepareImage(ratio);
    if (Rendering) {
        const int length = Scrollength();
        const int had = vertical ? Rendering->Height() : Rendering->Width();
        if (had == length) {
            g.DrawPicture(*Rendering, mLeft, mTop);
            return;
        }
        // Drawn at another length: both rounded ends as they are, and the
        // straight part between them, the same all along, stretched or
        // shrunk to fill the rest.
        const int across = vertical ? int(w) : int(h);
        const int end = CapLength();
        auto part = [&](int at, int size, int from, int fromSize) {
            if (vertical)
                g.DrawPicture(*Rendering, mLeft, mTop + at, across, size, 0, from, across, fromSize);
            else
                g.DrawPicture(*Rendering, mLeft + at, mTop, size, across, from, 0, fromSize, across);
        };
        part(0, end, 0, end);
        // The straight part is the same all along: smoothing would change
        // none of its pixels, and drawing it without is cheaper.
        const bool smooth = g.Interpolation();
        g.setInterpolation(false);
        part(end, length - 2 * end, end, had - 2 * end);
        g.setInterpolation(smooth);
        part(length - end, end, had - end, end);
        return;
    }
    if (singleBytes(w, h, ratio) <= kImageBudget) return;  // the pictures could not be had
    RenderingBytes = 0;

    // A thumb too large for any picture within the budget is drawn straight
    // onto the canvas, translucent, at every paint: the part of it that lies
    // on the canvas is all that shows.
    const std::int64_t cw = std::max(0, g.Width()), ch = std::max(0, g.Height());
    const std::int64_t left = std::clamp<std::int64_t>(mLeft, -1, cw + 1);
    const std::int64_t top = std::clamp<std::int64_t>(mTop, -1, ch + 1);
    const std::int64_t right = std::clamp<std::int64_t>(std::int64_t(mLeft) + w, -1, cw + 1);
    const std::int64_t bottom = std::clamp<std::int64_t>(std::int64_t(mTop) + h, -1, ch + 1);
    if (right <= left || bottom <= top) return;
    const std::uint8_t alpha = std::uint8_t(std::clamp(255 - mOpacity * 255 / 100, 0, 255));
    const int arc = int(std::min<std::int64_t>(S, std::min(right - left, bottom - top)));
    auto shade = [alpha](host::Color c) { return host::Color(c.Red, c.Green, c.Blue, alpha); };
    g.setForeColor(shade(fill));
    g.FillRoundRect(int(left), int(top), int(right - left), int(bottom - top), arc, arc);
}

Scroller::Int32 Scroller::CapLength() const {
    // The rounded end's radius, with the pixels its smoothing reaches.
    const std::int64_t across = vertical ? mWidth : mHeight;
    const std::int64_t arc = std::min<std::int64_t>(mSize, std::int64_t(mWidth) + mHeight);
    return Int32(std::clamp<std::int64_t>((arc + 1) / 2 + 2, 0, std::max<std::int64_t>(across, 0) + 2));
}

bool Scroller::RenderingFits(double ratio) const {
    if (!Rendering || Rendering->DevicePixelRatio() != ratio) return false;
    if ((vertical ? Rendering->Width() : Rendering->Height()) != (vertical ? mWidth : mHeight)) return false;
    const Int32 had = vertical ? Rendering->Height() : Rendering->Width();
    if (had == Scrollength()) return true;
    // Another length: the parts must meet on whole device pixels (at a
    // fractional ratio a part would be resampled, and parts would overlap),
    // and both lengths must hold both ends and a straight part.
    if (ratio != std::floor(ratio)) return false;
    const std::int64_t least = 2 * std::int64_t(CapLength()) + 2;
    return had >= least && Scrollength() >= least;
}

void Scroller::PrepareImage(double ratio) {
    if (!(ratio > 0)) ratio = 1;
    if (!RenderingFits(ratio)) Rendering = nullptr;
    const std::int64_t w = mWidth;
    const std::int64_t h = mHeight;
    if (w <= 0 || h <= 0 || Rendering) return;
    const std::int64_t S = mSize;
    // A ring wider than the thumb looks no different from one as wide; the
    // limit keeps the arithmetic below in range.
    const std::int64_t bw = std::clamp<std::int64_t>(mBorderWidth, -(w + h), w + h);
    const host::Color fill = opaque(mFillColor), border = opaque(mBorderColor);

    // Bytes that a cached drawing takes: at twice the size, two working
    // pictures plus the finished picture and its mask; at its own size, the
    // finished picture and its mask alone.
    // Device pixels count: a picture at ratio r holds r * r of them per
    // logical pixel.
    const double pixelsPer = ratio * ratio;
    const std::int64_t twice =
        std::int64_t((2 * (2 * w + 2) * (2 * h + 2) * kPixelBytes + 2 * w * h * kPixelBytes) * pixelsPer);
    const std::int64_t single = singleBytes(w, h, ratio);

    if (single <= kImageBudget) {
        const int W = int(w), H = int(h);
        try {
            host::PicturePtr finished = host::Picture::New32(W, H, ratio);
            host::PicturePtr mask = finished->Mask(true);
            RenderingBytes = twice <= kImageBudget ? twice : single;
            if (twice <= kImageBudget) {
                // The thumb at twice its size, scaled down for smooth ends.
                const int PW = W * 2 + 2, PH = H * 2 + 2;
                const int s2 = int(std::min<std::int64_t>(S * 2, 2 * (w + h)));
                const int b2 = int(bw) * 2;
                host::PicturePtr work = host::Picture::New32(PW, PH, ratio);
                host::Graphics& pg = work->Graphics();
                if (mHasBorder) {
                    pg.setForeColor(border);
                    pg.FillRect(0, 0, PW, PH);
                    pg.setForeColor(fill);
                    pg.FillRoundRect(1 + int(bw), 1 + int(bw), W * 2 - b2, H * 2 - b2, s2 - b2, s2 - b2);
                } else {
                    pg.setForeColor(fill);
                    pg.FillRect(0, 0, PW, PH);
                }

                // Its transparency: white (transparent) outside the rounded
                // shape, grey for the opacity inside.
                host::PicturePtr maskSource = host::Picture::New32(PW, PH, ratio);
                host::Graphics& mg = maskSource->Graphics();
                mg.setForeColor(host::Color(255, 255, 255));
                mg.FillRect(0, 0, PW, PH);
                mg.setForeColor(host::Color::FromHSV(0, 0, 1 - mOpacity / 100.0));
                mg.FillRoundRect(1, 1, W * 2, H * 2, s2, s2);

                // Across the thumb the margin is taken in, for soft sides;
                // along it the scale is exactly one half, so that the ends
                // come out the same whatever the length (a thumb is drawn
                // at other lengths from its ends and its straight part).
                const int sx = vertical ? 0 : 1, sy = vertical ? 1 : 0;
                const int sw = vertical ? PW : W * 2, sh = vertical ? H * 2 : PH;
                mask->Graphics().DrawPicture(*maskSource, 0, 0, W, H, sx, sy, sw, sh);
                finished->Graphics().DrawPicture(*work, 0, 0, W, H, sx, sy, sw, sh);
            } else {
                // Too large to draw at twice the size: at its own.
                const int s1 = int(std::min<std::int64_t>(S, w + h));
                host::Graphics& fg = finished->Graphics();
                if (mHasBorder) {
                    fg.setForeColor(border);
                    fg.FillRect(0, 0, W, H);
                    fg.setForeColor(fill);
                    fg.FillRoundRect(int(bw), int(bw), int(w - 2 * bw), int(h - 2 * bw), int(s1 - 2 * bw),
                                     int(s1 - 2 * bw));
                } else {
                    fg.setForeColor(fill);
                    fg.FillRect(0, 0, W, H);
                }
                host::Graphics& mg = mask->Graphics();
                mg.setForeColor(host::Color(255, 255, 255));
                mg.FillRect(0, 0, W, H);
                mg.setForeColor(host::Color::FromHSV(0, 0, 1 - mOpacity / 100.0));
                mg.FillRoundRect(0, 0, W, H, s1, s1);
            }
            // Kept with its transparency in its pixels: drawn at every paint
            // by a plain blend, without applying the mask each time.
            host::PicturePtr blended = host::Picture::NewAlpha(W, H, ratio);
            blended->Graphics().DrawPicture(*finished, 0, 0);
            Rendering = blended;
        } catch (const host::PictureError&) {
            Rendering = nullptr;
        }
    }
}

// ---- Fading -----------------------------------------------------------------

void Scroller::setVisible(bool v) {
    // A scroller that does not hide keeps its look while it has something
    // to scroll.
    if (!Autohide && Maximum() > 0) return;
    if (!VisibleTimer) return;
    mVisible = v;
    if (!v) VisibleTimer->setPeriod(kFadeOutDelay);
    // Restart the countdown with the current period.
    VisibleTimer->setMode(host::Timer::Mode::Off);
    VisibleTimer->setMode(host::Timer::Mode::Multiple);
}

void Scroller::AnimateVisible(host::Timer* sender) {
    if (sender) sender->setPeriod(kTickPeriod);
    host::Timer* timer = VisibleTimer ? VisibleTimer.get() : sender;
    auto stop = [timer] {
        if (timer) timer->setMode(host::Timer::Mode::Off);
    };

    if (Visible()) {
        if (Opacity() >= kFullOpacity) {
            stop();
            setOpacity(kFullOpacity);
            return;
        }
        setOpacity(Fades ? Opacity() + kFadeStep : kFullOpacity);
    } else {
        if (Opacity() <= 0) {
            stop();
            setOpacity(0);
            return;
        }
        setOpacity(Fades ? Opacity() - kFadeStep : 0);
    }
    if (events.Refresh) events.Refresh(*this, DoubleRect::New(mLeft, mTop, mWidth + 1.0, mHeight + 1.0));
}

void Scroller::Show(bool immediately) {
    if (Maximum() == 0) return;
    if (!immediately) {
        setVisible(true);
        return;
    }
    if (Opacity() == kFullOpacity) return;
    setOpacity(kFullOpacity);
    // A copy, so that whoever keeps the area cannot move the thumb.
    if (events.Refresh) events.Refresh(*this, host::Deref(Bounds, "scroller bounds").Clone());
    if (Autohide || Maximum() == 0) setVisible(false);
}

void Scroller::Hide(bool immediately) {
    if (!Autohide && Maximum() > 0) return;
    setVisible(false);
    if (immediately) setOpacity(0);
}

void Scroller::close() {
    Rendering = nullptr;
    if (!VisibleTimer) return;
    VisibleTimer->clearAction();
    VisibleTimer->setMode(host::Timer::Mode::Off);
    VisibleTimer.reset();
}

// ---- Pointer ------------------------------------------------------------------

bool Scroller::MouseMove(Int32 x, Int32 y) {
    // The strip runs from the bar's near edge to the canvas's far edge,
    // along the whole canvas.
    const bool inStrip = Maximum() > 0 && (vertical ? mLeft < x : mTop < y);
    if ((Opacity() == kFullOpacity) == inStrip) return inStrip;

    host::Canvas& p = host::Deref(Parent, "scroller parent").BarCanvas();
    setVisible(inStrip);
    if (Visible() && Opacity() == kFullOpacity && VisibleTimer) VisibleTimer->setMode(host::Timer::Mode::Off);

    if (inStrip) {
        if (events.Refresh)
            events.Refresh(*this, DoubleRect::New(mLeft - 1.0, mTop - 1.0, mWidth + 2.0, mHeight + 2.0));
        TempCursor = p.MouseCursor();
        p.setMouseCursor(nullptr);
    } else {
        p.setMouseCursor(TempCursor);
    }
    return inStrip;
}

bool Scroller::MouseDown(Int32 x, Int32 y) {
    // A click beside the thumb centres the thumb on it, as far as the
    // thumb's travel allows.
    if (vertical && (y < mTop || std::int64_t(y) > std::int64_t(mTop) + mHeight)) {
        MouseDownY = host::Int32(mHeight / 2.0);
        moveByPointer(host::Int32(ThumbTarget(double(y) - MouseDownY)));
        return true;
    }
    if (!vertical && (x < mLeft || std::int64_t(x) > std::int64_t(mLeft) + mWidth)) {
        MouseDownx = host::Int32(mWidth / 2.0);
        if (!moveByPointer(host::Int32(ThumbTarget(double(x) - MouseDownx)))) return true;
    }

    // The grip inside the thumb, kept while dragging.
    MouseDownY = host::Int32(double(y) - mTop);
    MouseDownx = host::Int32(double(x) - mLeft);
    return true;
}

void Scroller::MouseDrag(Int32 x, Int32 y) {
    const double target = ThumbTarget(vertical ? double(y) - MouseDownY : double(x) - MouseDownx);
    if (target != double(Value())) moveByPointer(host::Int32(target));
}

double Scroller::Travel() const {
    double travel = Scale > 0 ? Maximum() / Scale : double(Maximum());
    // Maximum / Scale may come out a hair below the whole travel; without
    // this the thumb would stop one pixel short of the end.
    if (std::abs(travel - std::round(travel)) < 1e-9) travel = std::round(travel);
    return travel;
}

double Scroller::ThumbTarget(double position) const { return std::min(Travel(), std::max(0.0, position)); }

}  // namespace driftpane
