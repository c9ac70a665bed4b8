#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "geometry/doublerect.h"
#include "host/color.h"
#include "host/graphics.h"
#include "host/picture.h"
#include "host/shapes.h"
#include "host/timer.h"
#include "host/types.h"

// Objects that the user can hover, pick up, drag and drop on the canvas.
// They are plain objects, not controls: the host keeps them, forwards the
// canvas's pointer events of their layer to them and asks them to paint from
// the canvas's paint events. Whenever something visible changes they ask for
// a repaint through their refresh delegate.
namespace Dragables {

// The canvas layer an object lives in.
enum class Layers : std::int32_t {
    ScrollingLayer = 0,  // scrolls and zooms with the content
    DragLayer = 1,       // being dragged, composed above the content
    StaticLayer = 2,     // in the static overlay, view coordinates
};

// Interaction state of an object.
enum class States : std::int32_t {
    Normal = 0,   // idle
    Hover = 1,    // the pointer is over the object
    Pressed = 2,  // pressed; follows the pointer while the button is held
};

// Shape fill opacity (percent) that shows a state: 70, 80, 90; 0 otherwise.
double ShapeFillForState(States s);
// Fill alpha byte (0 opaque) of the text box for a state: 120, 60, 30; 0
// otherwise.
std::uint8_t TextBoxAlphaForState(States s);

// Common base: bounds in the coordinates of the object's layer (content
// coordinates, or overlay view coordinates for StaticLayer), state, layer,
// and hover / press / drag / release handling. Draws nothing itself.
class DragableObject {
public:
    // Asks for a repaint of `area` in `layer`.
    using RefreshDelegate = std::function<void(const Vantry::DoubleRectPtr& area, Layers layer)>;

    // Handlers the owner may attach at run time. A missing handler is not
    // raised; a missing Boolean answer counts as false.
    struct Events {
        // True: the handler took the press and the object starts no drag.
        std::function<bool(DragableObject& sender, std::int32_t x, std::int32_t y)> MouseDown;
        std::function<void(DragableObject& sender, std::int32_t x, std::int32_t y)> MouseUp;
        // True: the handler took the drag step and the object does not move.
        std::function<bool(DragableObject& sender, std::int32_t x, std::int32_t y)> MouseDrag;
    };
    Events events;

    // Stores a copy of bounds and asks for it to be painted in
    // ScrollingLayer. A nil refresh delegate throws host::NilObjectException
    // here (the first repaint request).
    DragableObject(const Vantry::DoubleRectPtr& bounds, RefreshDelegate refresh);
    virtual ~DragableObject() = default;
    DragableObject(const DragableObject&) = delete;
    DragableObject& operator=(const DragableObject&) = delete;

    // Pointer handling; coordinates are in the space of the object's layer.
    // Every one of them throws host::NilObjectException while the object has
    // no bounds.
    //
    // True when (x, y) lies inside the bounds (an edge is outside); turns
    // Normal into Hover.
    virtual bool MouseMove(std::int32_t x, std::int32_t y);
    // Press: true when the object took it (inside its bounds). Records the
    // grip, moves a ScrollingLayer object into DragLayer and becomes Pressed,
    // unless the MouseDown handler took the press.
    virtual bool MouseDown(double x, double y);
    // Moves the object so that its grip follows the pointer.
    virtual void MouseDrag(double x, double y);
    // The hover went elsewhere: back to Normal.
    virtual void MouseExit();
    // Release: becomes Hover and goes from DragLayer back to ScrollingLayer.
    virtual void MouseUp(std::int32_t x, std::int32_t y);

    // Draws the object into g (and into maskGraphics, the graphics of the
    // layer picture's mask, when the layer has one; nullptr otherwise). A
    // point (cx, cy) of the object's space lands at
    // (scale * (cx - originX), scale * (cy - originY)). `area` is the part of
    // the layer being repainted. True when the object met `area` and drew.
    // The base draws nothing and answers false.
    virtual bool Paint(host::Graphics& g, host::Graphics* maskGraphics, const host::Rect& area, double scale,
                       double originX, double originY);

    // The owner discards the object; kinds release what they hold.
    virtual void Close();

    States State() const { return mState; }
    void setState(States v);
    Layers Layer() const { return mLayer; }
    void setLayer(Layers v);
    // The stored rectangle itself: changing it moves or resizes the object
    // without a repaint request.
    const Vantry::DoubleRectPtr& Bounds() const { return mBounds; }
    // Stores a copy of r (nil clears the bounds without a repaint request)
    // and asks for the union of the old and new place to be repainted.
    void setBounds(const Vantry::DoubleRectPtr& r);

protected:
    // Calls Refresh; a nil delegate or a nil area throws
    // host::NilObjectException.
    void requestRefresh(const Vantry::DoubleRectPtr& area, Layers layer) const;
    // The bounds, or host::NilObjectException when there are none.
    Vantry::DoubleRect& bounds() const;
    // Centres a shape on the content rectangle b as drawn at scale with
    // origin (originX, originY), with the given fill opacity.
    static void PlaceShape(host::Shape& s, const Vantry::DoubleRect& b, double fill, double scale, double originX,
                           double originY);

    double MouseDownY = 0;  // top minus the pointer's y at the press
    double MouseDownX = 0;  // left minus the pointer's x at the press
    RefreshDelegate Refresh;
    bool Inited = true;  // while true, visible changes call Refresh
    Vantry::DoubleRectPtr mBounds;
    Layers mLayer = Layers::ScrollingLayer;
    States mState = States::Normal;
};

using DragableObjectPtr = std::shared_ptr<DragableObject>;

// A box filled with one colour.
class DragableBox : public DragableObject {
public:
    DragableBox(const Vantry::DoubleRectPtr& bounds, RefreshDelegate refresh, Layers layer, host::Color fillColor);

    bool Paint(host::Graphics& g, host::Graphics* maskGraphics, const host::Rect& area, double scale, double originX,
               double originY) override;

protected:
    host::RectShape Shape;
    // Drawn into a layer mask: black (opaque) at the state's opacity.
    host::RectShape mask;
};

// A rounded box with text that sizes itself to its text, keeping its
// horizontal centre and its top.
class DragableTextBox : public DragableObject {
public:
    DragableTextBox(const Vantry::DoubleRectPtr& bounds, RefreshDelegate refresh, Layers layer,
                    host::Color fillColor, const std::string& text);

    // Size of the text at scale 1; Paint uses TextSizeAtScale1 * scale.
    static constexpr double TextSizeAtScale1 = 10;

    const std::string& Text() const { return mText; }
    // A different text (exact comparison) resizes the box and repaints it.
    void setText(const std::string& s);
    // Fits the box to its text: the widest line plus a text size on either
    // side, the wrapped text height plus one text size.
    void RecalcSize();

    bool Paint(host::Graphics& g, host::Graphics* maskGraphics, const host::Rect& area, double scale, double originX,
               double originY) override;

    host::Color TextColor = host::Color::FromHex(0xFFFFFF);
    host::PicturePtr Calcpic;  // 1 x 1 picture whose graphics measures text

protected:
    host::Color FillColor;  // its alpha is replaced by the state's alpha
    std::string mText;
};

// A picture, hovered and pressed only where it is opaque.
class DragableImage : public DragableObject {
public:
    // The object takes the picture's size: bounds' width and height are set
    // to it (the caller's rectangle changes). A nil picture or nil bounds
    // throws host::NilObjectException.
    DragableImage(const Vantry::DoubleRectPtr& bounds, RefreshDelegate refresh, Layers layer,
                  const host::PicturePtr& picture);

    // Pixel-accurate hover: true (and Hover) over an opaque pixel; false
    // (and Normal) over a transparent one; false, state unchanged, outside
    // the rectangle.
    bool MouseMove(std::int32_t x, std::int32_t y) override;
    using DragableObject::MouseDown;
    // Press through the pixel test: the rectangle-only press of the base
    // when the pixel under (x, y) is opaque, else false.
    bool MouseDown(std::int32_t x, std::int32_t y);

    bool Paint(host::Graphics& g, host::Graphics* maskGraphics, const host::Rect& area, double scale, double originX,
               double originY) override;

    std::shared_ptr<host::PixmapShape> pic;        // the picture
    std::shared_ptr<host::PixmapShape> MaskShape;  // its mask, for a layer mask
};

// A square that spins about the far corner of the rectangle it was given;
// its bounds are that rectangle doubled, which holds every angle.
class DragableSpinningBox : public DragableObject {
public:
    // Spins from the start: 0.1 rad every 50 ms.
    DragableSpinningBox(const Vantry::DoubleRectPtr& bounds, RefreshDelegate refresh, Layers layer,
                        host::Color fillColor);

    bool Paint(host::Graphics& g, host::Graphics* maskGraphics, const host::Rect& area, double scale, double originX,
               double originY) override;
    // Stops and drops the timer and the bounds; the box is not used again.
    void Close() override;

    // Runs the spin timer (throws host::NilObjectException after Close).
    void Start();
    // Switches the spin timer off (nothing after Close).
    void Stop();

protected:
    std::unique_ptr<host::Timer> RotateTimer;
    double Rotation = 0;  // current angle, radians
    host::RectShape picShape;
    // Drawn into a layer mask: black (opaque) at the state's opacity.
    host::RectShape maskShape;

    void DoRotate(host::Timer& sender);
};

}  // namespace Dragables
