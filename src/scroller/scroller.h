#pragma once
#include "driftpane/driftpane_export.h"
#include <cstdint>
#include <functional>
#include <memory>

#include "geometry/doublerect.h"
#include "host/canvas.h"
#include "host/color.h"
#include "host/graphics.h"
#include "host/picture.h"
#include "host/timer.h"
#include "scroller/scrollerhost.h"

namespace driftpane {

// An overlay scroll bar of a Driftpane: a rounded, translucent thumb drawn
// over the content. It sizes its thumb from the canvas's scroll bounds,
// moves the canvas when its value is set, fades in while the content moves
// or the pointer is over it, and fades out when idle (unless Autohide is
// off). Coordinates are the parent canvas's pixels.
class DRIFTPANE_EXPORT Scroller {
public:
    using Int32 = std::int32_t;  // pixels

    // A scroll bar of `parent` along one axis, `size` pixels thick; made by the control.
    Scroller(ScrollerHost* parent, bool vertical, Int32 size);
    virtual ~Scroller();
    Scroller(const Scroller&) = delete;
    Scroller& operator=(const Scroller&) = delete;

    // Events raised to the owner.
    struct Events {
        // The given area of the canvas must be repainted.
        std::function<void(Scroller& sender, const Vantry::DoubleRectPtr& area)> Refresh;
    } events;  // the owner's handlers; none by default

    // Thumb position along the axis (see Follow); default 0.
    Int32 mValue = 0;
    std::unique_ptr<host::Timer> VisibleTimer;
    // Content pixels scrolled per pixel of thumb movement.
    double Scale = 0;
    // The thumb rectangle as doubles, equal to (Left, Top, Width, Height).
    Vantry::DoubleRectPtr Bounds;
    // Fade out when idle.
    bool Autohide = true;
    // Bytes of pixel storage that the pictures of the last drawing of the
    // thumb took together, default 0 (0 too when the thumb was drawn straight
    // onto the canvas). Never more than kImageBudget.
    std::int64_t RenderingBytes = 0;
    // Memory for the pictures of one drawing of the thumb, all together (bytes).
    static constexpr std::int64_t kImageBudget = std::int64_t(64) << 20;
    // Thickest bar, in pixels: no control is wider or taller than the
    // framework's largest widget.
    static constexpr Int32 kLargestSize = 16777215;
    // Fades in and out; when false it appears and disappears at once
    // (reduced motion). Default true.
    bool Fades = true;

    // The thumb position that shows a content edge (the scroll bounds' left
    // or top, 0 or negative), in the bar's pixels.
    Int32 PositionOf(double contentEdge) const;
    Int32 Value() const { return mValue; }
    // Moves the thumb to `v` and the content with it.
    void setValue(Int32 v);
    // The content moved by itself: the bar takes `value` and puts its thumb
    // at `thumb` (bar pixels; past the ends while the content runs past
    // them), without moving the content again.
    void Follow(Int32 value, Int32 thumb);
    Int32 Maximum() const { return mMaximum; }
    void setMaximum(Int32 m);
    Int32 Size() const { return mSize; }
    void setSize(Int32 v);
    bool HasBorder() const { return mHasBorder; }
    void setHasBorder(bool v);
    Int32 Opacity() const { return mOpacity; }
    void setOpacity(Int32 v);
    host::Color FillColor() const { return mFillColor; }
    void setFillColor(host::Color c);
    host::Color BorderColor() const { return mBorderColor; }
    void setBorderColor(host::Color c);
    Int32 BorderWidth() const { return mBorderWidth; }
    void setBorderWidth(Int32 v);
    Int32 Left() const { return mLeft; }
    void setLeft(Int32 v);
    Int32 Top() const { return mTop; }
    void setTop(Int32 v);
    Int32 Width() const { return mWidth; }
    void setWidth(Int32 v);
    Int32 Height() const { return mHeight; }
    void setHeight(Int32 v);

    // The control's pointer events, passed on (canvas pixels); MouseMove
    // and MouseDown are true when the pointer is over the bar.
    virtual bool MouseMove(Int32 x, Int32 y);
    virtual bool MouseDown(Int32 x, Int32 y);
    virtual void MouseDrag(Int32 x, Int32 y);
    // Sizes and places the thumb from the canvas's scroll bounds.
    virtual void AdjustBounds();
    // Stops the bar's timers; the control closes.
    virtual void close();
    // Draws the bar into the control's paint.
    virtual void DrawInto(host::Graphics& g);
    // Makes the thumb's picture for a target of the given device pixel ratio
    // now, if it is not made yet, so that the first paint that shows the
    // thumb does not have to.
    void PrepareImage(double ratio);
    virtual void Show(bool immediately);
    virtual void Hide(bool immediately);

protected:
    Int32 mMaximum = 0;
    ScrollerHost* Parent = nullptr;  // the control; set by the constructor
    bool vertical = false;
    bool mVisible = false;
    Int32 MouseDownx = 0;
    Int32 MouseDownY = 0;
    host::MouseCursorPtr TempCursor;
    Int32 mSize = 0;
    Int32 mWidth = 0;
    Int32 mHeight = 0;
    Int32 mLeft = 0;
    Int32 mTop = 0;
    host::PicturePtr Rendering;
    bool mHasBorder = false;
    Int32 mOpacity = 0;
    host::Color mFillColor;
    host::Color mBorderColor;
    Int32 mBorderWidth = 1;

    bool Visible() const { return mVisible; }
    void setVisible(bool v);
    Int32 Scrollength() const { return vertical ? mHeight : mWidth; }
    void setScrollength(Int32 v);
    // Pixels at each end of the thumb that its rounding reaches; the
    // straight part between them is the same all along.
    Int32 CapLength() const;
    // Whether Rendering can show the thumb now, at the given device pixel
    // ratio: as it is, or at another length by its ends and a stretched
    // straight part.
    bool RenderingFits(double ratio) const;
    void AnimateVisible(host::Timer* sender);
    Int32 AvailableRange() const;
    // The thumb's last position: it travels Maximum / Scale pixels at most.
    double Travel() const;
    // A thumb position asked for (by a click or a drag), held within the
    // thumb's travel, 0 .. Travel().
    double ThumbTarget(double position) const;
    // setValue; false when the control was closed or destroyed meanwhile.
    bool moveTo(Int32 v);
    // Moves to `v` by the pointer and tells the control; false as moveTo.
    bool moveByPointer(Int32 v);
};

}  // namespace driftpane

// The names as they were before the namespace.
using Scroller = driftpane::Scroller;
