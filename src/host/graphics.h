#pragma once
#include "driftpane/driftpane_export.h"
#include <cstdint>
#include <memory>
#include <string>

#include "host/color.h"
#include "host/picture.h"
#include "host/types.h"

namespace host {

class Shape;

// Drawing surface of the framework: a picture's graphics or the graphics of
// a control's paint. Integer rectangles are in the surface's logical pixels.
//
// The native-context part (SaveState, RestoreState, ClipToRect,
// setInterpolation) keeps a stack of states: ClipToRect narrows the clip in
// force (clips intersect), RestoreState returns to the state of the
// matching SaveState.
class DRIFTPANE_EXPORT Graphics {
public:
    struct Impl;
    explicit Graphics(std::unique_ptr<Impl> impl);  // made by the library (Picture::Graphics, paints)
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    int Width() const;   // logical pixels
    int Height() const;  // logical pixels
    // Device pixels per logical pixel of the surface (1 on ordinary screens).
    double DevicePixelRatio() const;

    // The colour of filling, lines and text; default black.
    Color ForeColor() const;
    void setForeColor(Color c);
    double TextSize() const;  // logical pixels; 0 means the default size
    void setTextSize(double pixels);  // logical pixels; 0 for the default size
    // Bold text; default false.
    bool Bold() const;
    void setBold(bool b);

    // Fills (x, y, width, height) with ForeColor.
    void FillRect(int x, int y, int width, int height);
    // Clears to the surface's empty state: transparent for an alpha picture,
    // white for a 32-bit picture or a mask, the background for a control.
    void ClearRect(int x, int y, int width, int height);
    // One-pixel outline inside (x, y, width, height).
    void DrawRect(int x, int y, int width, int height);
    void FillRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight);
    void DrawLine(int x1, int y1, int x2, int y2);
    void FillOval(int x, int y, int width, int height);

    // Draws p unscaled with its top-left corner at (x, y). A 32-bit picture
    // with a mask is drawn through its mask; an alpha picture blends.
    void DrawPicture(const Picture& p, int x, int y);
    // Draws the source rectangle of p scaled into the destination rectangle.
    void DrawPicture(const Picture& p, int destX, int destY, int destWidth, int destHeight, int srcX, int srcY,
                     int srcWidth, int srcHeight);
    // The same with a destination in fractional logical pixels: a picture
    // placed on whole device pixels and scaled by an exact factor.
    void DrawPictureAt(const Picture& p, double destX, double destY, double destWidth, double destHeight, int srcX,
                       int srcY, int srcWidth, int srcHeight);
    // The pixels of p, unscaled with its top-left corner at (x, y), replace
    // the target's within the clip, transparency included: what ClearRect
    // followed by DrawPicture gives on a target that clears to transparency,
    // in one copy. Done only where that holds exactly (an alpha picture as
    // target, p without mask, the same device pixel ratio, (x, y) on whole
    // device pixels); otherwise nothing is drawn and the answer is false.
    bool CopyPictureAt(const Picture& p, double x, double y);
    // Copies the target's pixels under `area` (logical pixels, within what
    // this paint has drawn) into `into` with the area's top-left corner at
    // (intoX, intoY), pixel for pixel. Done only where that is exact: the
    // target's pixels can be read (a picture, or a paint into a raster
    // image), both have the same device pixel ratio, `into` is an alpha
    // picture without mask, and every edge lies on a whole device pixel of
    // both; otherwise nothing is copied and the answer is false.
    bool CopyAreaTo(const Rect& area, Picture& into, int intoX, int intoY) const;
    // Draws a vector shape with its centre at (x, y) plus the shape's own X, Y.
    void DrawObject(const Shape& shape, double x, double y);

    // Draws text with its baseline starting at (x, y). With wrapWidth > 0 the
    // text is wrapped at that width, lines following each other downwards.
    void DrawString(const std::string& text, double x, double y, double wrapWidth = 0);
    double StringWidth(const std::string& text) const;
    // Height of text wrapped at wrapWidth (0: not wrapped).
    double StringHeight(const std::string& text, double wrapWidth = 0) const;
    double TextHeight() const;   // height of one line
    double TextAscent() const;

    // Native context.
    void SaveState();
    void RestoreState();   // without a matching SaveState: does nothing
    void ClipToRect(const Rect& r);
    int StateDepth() const;  // number of saved states
    Rect ClipBounds() const;  // the clip in force, (0, 0, Width, Height) without one
    bool Interpolation() const;
    void setInterpolation(bool smooth);

    Impl& impl() const { return *impl_; }  // the platform side, for the library's own use

private:
    std::unique_ptr<Impl> impl_;
};

// Keeps one painter open on a picture's graphics for its scope, so that a
// run of drawing calls (a host rendering an area of a layer) does not open
// and close a painter for each. Calls on other graphics, and reads of the
// picture's pixels, stay allowed meanwhile. Does nothing for the graphics of
// a paint, which has its painter already. The picture must outlive it.
class DRIFTPANE_EXPORT PaintSession {
public:
    explicit PaintSession(Graphics& g);  // opens a painter on g's picture until the end of the scope
    ~PaintSession();
    PaintSession(const PaintSession&) = delete;
    PaintSession& operator=(const PaintSession&) = delete;

private:
    struct Open;
    Graphics& graphics_;
    std::unique_ptr<Open> open_;  // none when nothing was opened
};

}  // namespace host
