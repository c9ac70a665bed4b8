#pragma once
#include "driftpane/driftpane_export.h"
#include <cstdint>
#include <memory>

namespace host {

// Integer point of the framework. A reference object where it may be nil.
struct Point {
    std::int32_t X = 0;  // pixels, default 0
    std::int32_t Y = 0;  // pixels, default 0
    Point() = default;
    Point(std::int32_t x, std::int32_t y) : X(x), Y(y) {}  // the point (x, y)
    bool operator==(const Point&) const = default;         // both coordinates equal
};

// Integer size of the framework.
struct Size {
    std::int32_t Width = 0;   // pixels, default 0
    std::int32_t Height = 0;  // pixels, default 0
    Size() = default;
    Size(std::int32_t w, std::int32_t h) : Width(w), Height(h) {}  // w x h pixels
    bool operator==(const Size&) const = default;                 // both sides equal
};

// Integer rectangle of the framework: Right = Left + Width,
// Bottom = Top + Height.
struct DRIFTPANE_EXPORT Rect {
    std::int32_t Left = 0;    // pixels, default 0
    std::int32_t Top = 0;     // pixels, default 0
    std::int32_t Width = 0;   // pixels, default 0
    std::int32_t Height = 0;  // pixels, default 0
    Rect() = default;
    // The rectangle (l, t, w, h).
    Rect(std::int32_t l, std::int32_t t, std::int32_t w, std::int32_t h)
        : Left(l), Top(t), Width(w), Height(h) {}

    // Left + Width and Top + Height, without overflow.
    std::int64_t Right() const { return std::int64_t(Left) + Width; }
    std::int64_t Bottom() const { return std::int64_t(Top) + Height; }

    // Open overlap test: rectangles that only touch do not intersect.
    bool Intersects(const Rect& o) const {
        return o.Top < Bottom() && Top < o.Bottom() && o.Left < Right() && Left < o.Right();
    }
    // Intersection; Width/Height may come out zero or negative when disjoint.
    Rect Intersection(const Rect& o) const;

    bool operator==(const Rect&) const = default;  // all four values equal
};

using PointPtr = std::shared_ptr<Point>;  // a point where it may be nil
using SizePtr = std::shared_ptr<Size>;    // a size where it may be nil

}  // namespace host
