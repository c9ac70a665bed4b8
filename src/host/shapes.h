#pragma once
#include "driftpane/driftpane_export.h"
#include <memory>

#include "host/color.h"
#include "host/picture.h"

namespace host {

class Graphics;

// Vector shape of the framework, positioned by its centre (X, Y), scaled by
// Scale about that centre and rotated by Rotation (radians, clockwise on
// screen). Fill and Border are opacities in percent.
class DRIFTPANE_EXPORT Shape {
public:
    virtual ~Shape() = default;
    double X = 0;            // centre offset, pixels, default 0
    double Y = 0;            // centre offset, pixels, default 0
    double Width = 0;        // pixels, default 0
    double Height = 0;       // pixels, default 0
    double Scale = 1;        // factor about the centre, default 1
    double Rotation = 0;     // radians, clockwise on screen, default 0
    double Fill = 100;       // opacity of the filling, percent, default 100
    double Border = 0;       // opacity of the border, percent, default 0
    Color FillColor;         // default black
    Color BorderColor;       // default black
    double BorderWidth = 1;  // pixels, default 1

    // Draws the shape into g with its centre at (X + dx, Y + dy).
    virtual void Draw(Graphics& g, double dx, double dy) const = 0;
};

// A filled (and optionally bordered) rectangle.
class DRIFTPANE_EXPORT RectShape : public Shape {
public:
    void Draw(Graphics& g, double dx, double dy) const override;
};

// A picture, drawn with its own transparency and multiplied by Fill.
class DRIFTPANE_EXPORT PixmapShape : public Shape {
public:
    explicit PixmapShape(PicturePtr picture);  // a shape showing `picture`
    PicturePtr Image;                          // the picture shown
    void Draw(Graphics& g, double dx, double dy) const override;
};

}  // namespace host
