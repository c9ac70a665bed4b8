#pragma once
#include "driftpane/driftpane_export.h"
#include <memory>
#include <vector>

#include "host/types.h"

namespace Vantry {

class DoubleRect;
using DoubleRectPtr = std::shared_ptr<DoubleRect>;  // a rectangle shared by reference

// Double-precision point.
class DoublePoint {
public:
    double x = 0;  // default 0
    double y = 0;  // default 0
    DoublePoint() = default;
    DoublePoint(double x_, double y_) : x(x_), y(y_) {}  // the point (x_, y_)
};
using DoublePointPtr = std::shared_ptr<DoublePoint>;

// Double-precision rectangle. The right and bottom edges are stored and kept
// equal to left + width and top + height by every setter; nothing
// normalises the rectangle, so width and height may be zero or negative.
//
// Rectangles are reference objects handled through DoubleRectPtr; every
// operation that returns a rectangle returns a new one. Operations that take
// a DoubleRectPtr throw host::NilObjectException for a null one, except
// Operator_Compare, for which null compares as -1.
class DRIFTPANE_EXPORT DoubleRect {
public:
    DoubleRect();                                                      // (0, 0, 0, 0)
    DoubleRect(double left, double top, double width, double height);  // as given

    // A new shared rectangle.
    static DoubleRectPtr New(double left, double top, double width, double height) {
        return std::make_shared<DoubleRect>(left, top, width, height);
    }

    // The edges and the size; each setter keeps right = left + width and
    // bottom = top + height (setRight and setBottom change the width and
    // height), and setCenter moves the rectangle.
    double left() const { return mleft; }
    void setLeft(double v);
    double top() const { return mtop; }
    void setTop(double v);
    double width() const { return mwidth; }
    void setWidth(double v);
    double height() const { return mheight; }
    void setHeight(double v);
    double right() const { return mright; }
    void setRight(double v);
    double bottom() const { return mbottom; }
    void setBottom(double v);
    DoublePointPtr Center() const;
    void setCenter(const DoublePointPtr& p);

    // Open overlap test: rectangles that only touch do not intersect.
    bool Intersects(const DoubleRect& other) const;
    bool Intersects(const DoubleRectPtr& other) const;
    // Closed containment test: a rectangle contains itself.
    bool Contains(const DoubleRect& other) const;
    bool Contains(const DoubleRectPtr& other) const;
    // Open test: a point on an edge is outside.
    bool Contains(const host::Point& p) const;
    DoubleRectPtr Union(const DoubleRect& other) const;
    DoubleRectPtr Union(const DoubleRectPtr& other) const;
    // Cuts at x from the left edge: returns the part right of the cut and
    // keeps the part left of it; nullptr (and no change) unless 0 < x < width.
    DoubleRectPtr SplitHorizontal(double x);
    // The same downwards: returns the part below y, keeps the part above.
    DoubleRectPtr SplitVertical(double y);
    // Never null; disjoint rectangles give a zero or negative size.
    DoubleRectPtr Intersection(const DoubleRect& other) const;
    DoubleRectPtr Intersection(const DoubleRectPtr& other) const;
    DoubleRectPtr Clone() const;
    // Equality test: 0 when left, top, width and height are all equal, 1
    // otherwise, -1 against a null rectangle.
    int Operator_Compare(const DoubleRectPtr& other) const;
    int Operator_Compare(const DoubleRect& other) const;
    double HorizontalCenter() const;
    double VerticalCenter() const;
    // The whole pixels the rectangle touches: Floor of the position, Ceil of
    // the size plus one.
    host::Rect Rect() const;
    // Closed overlap test against an integer rectangle (touching intersects).
    bool Intersects(const host::Rect& r) const;

private:
    double mleft = 0;
    double mtop = 0;
    double mwidth = 0;
    double mheight = 0;
    double mright = 0;
    double mbottom = 0;
};

// The framework's open integer overlap test between r and d, with d's edges
// converted to Int32 directly (truncation, no Floor or Ceil).
DRIFTPANE_EXPORT bool Intersects(const host::Rect& r, const DoubleRect& d);
DRIFTPANE_EXPORT bool Intersects(const host::Rect& r, const DoubleRectPtr& d);

// Tiles RectTiles makes at most unless told otherwise.
inline constexpr std::size_t kMostTiles = 1 << 16;

// Rectangle division: the parts of the bounding box of a and b that lie
// outside a, in at most 8 rectangles (cells of the 3 x 3 grid that the edges
// of a and b cut the box into, row by row); empty when a and b do not
// overlap. Cells of zero width or height are left out. The arguments are
// not changed; a null one throws host::NilObjectException.
DRIFTPANE_EXPORT std::vector<DoubleRectPtr> RectDivide(const DoubleRectPtr& a, const DoubleRectPtr& b);
// b minus a, in at most 8 rectangles (RectDivide of the overlap of a and b
// with b); empty when a contains b, and when a and b do not overlap.
DRIFTPANE_EXPORT std::vector<DoubleRectPtr> RectSubtract(const DoubleRectPtr& a, const DoubleRectPtr& b);
// What of `parts` lies outside every rectangle of `holes`, as rectangles
// (parts that no hole overlaps are kept as they are). Stops early, with
// more than `most` rectangles, once they grow beyond it: for a caller that
// would not use that many anyway.
DRIFTPANE_EXPORT std::vector<DoubleRectPtr> RectsOutside(std::vector<DoubleRectPtr> parts,
                                                         const std::vector<DoubleRectPtr>& holes,
                                                         std::size_t most = std::size_t(-1));
// r cut into tiles of at most `side` a side, row by row from its top-left
// corner (the last of a row or column narrower); none for an empty r, a side
// that is not positive, or an r or side that is not finite. Never more than
// `most` tiles (at least 1): where `side` would make more, the tiles are
// larger squares, as small as keeps them within `most`.
DRIFTPANE_EXPORT std::vector<DoubleRectPtr> RectTiles(const DoubleRect& r, double side,
                                                      std::size_t most = kMostTiles);

}  // namespace Vantry
