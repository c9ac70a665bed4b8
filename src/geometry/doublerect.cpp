// Double-precision rectangle and the free overlap test against integer rectangles.
#include "geometry/doublerect.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "host/errors.h"
#include "host/int32.h"

namespace Vantry {

// Each setter recomputes the matching far edge from the stored near edge and extent, so right and
// bottom agree with the four values once all calls have run.
DoubleRect::DoubleRect() {
    // Constructor(): left, width, top, height set to 0, in that order.
    setLeft(0);
    setWidth(0);
    setTop(0);
    setHeight(0);
}

// Left and top are set before width and height, so setWidth and setHeight compute right and bottom
// from the new edges.
DoubleRect::DoubleRect(double left, double top, double width, double height) {
    setLeft(left);
    setTop(top);
    setWidth(width);
    setHeight(height);
}

// ---------------------------------------------------------------- properties

void DoubleRect::setLeft(double v) {
    mleft = v;
    mright = v + mwidth;
}

void DoubleRect::setTop(double v) {
    mtop = v;
    mbottom = v + mheight;
}

void DoubleRect::setWidth(double v) {
    mwidth = v;
    mright = mleft + v;
}

void DoubleRect::setHeight(double v) {
    mheight = v;
    mbottom = mtop + v;
}

// The width stays v - left, so after rounding right - left may differ from width by a hair.
void DoubleRect::setRight(double v) {
    setWidth(v - mleft);
    mright = v;  // the edge reads back exactly as given
}

void DoubleRect::setBottom(double v) {
    setHeight(v - mtop);
    mbottom = v;
}

DoublePointPtr DoubleRect::Center() const {
    return std::make_shared<DoublePoint>(mleft + mwidth / 2, mtop + mheight / 2);
}

void DoubleRect::setCenter(const DoublePointPtr& p) {
    const DoublePoint& c = host::Deref(p, "DoubleRect.Center");
    const double x = c.x;
    const double y = c.y;
    // The size is kept and the rectangle is moved so that its middle lies at the given point.
    setLeft(x - mwidth / 2);
    setTop(y - mheight / 2);
}

// ---------------------------------------------------------------- operations

bool DoubleRect::Intersects(const DoubleRect& other) const {
    // Open test, edges compared left, right, top, bottom.
    if (!(other.left() < right())) return false;
    // For a at 0..10 and b at 10..15, the first test already fails (10 < 10 is false), so
    // rectangles that only share an edge do not intersect. Because each test is written as a
    // negation, a NaN coordinate also gives false.
    if (!(left() < other.right())) return false;
    if (!(other.top() < bottom())) return false;
    return top() < other.bottom();
}

bool DoubleRect::Intersects(const DoubleRectPtr& other) const {
    return Intersects(host::Deref(other, "DoubleRect.Intersects other"));
}

bool DoubleRect::Contains(const DoubleRect& other) const {
    // Closed test.
    if (!(other.left() >= left())) return false;
    // A rectangle contains itself and any rectangle lying on its edges; a NaN coordinate gives
    // false.
    if (!(other.top() >= top())) return false;
    if (!(right() >= other.right())) return false;
    return bottom() >= other.bottom();
}

bool DoubleRect::Contains(const DoubleRectPtr& other) const {
    return Contains(host::Deref(other, "DoubleRect.Contains other"));
}

bool DoubleRect::Contains(const host::Point& p) const {
    // Open test: a point on an edge is outside.
    const double x = p.X;
    const double y = p.Y;
    if (!(left() < x)) return false;
    if (!(x < right())) return false;
    if (!(top() < y)) return false;
    return y < bottom();
}

// Empty rectangles still count: the union of (0,0,0,0) and (5,5,1,1) spans 0..6. The result is
// always a new rectangle.
DoubleRectPtr DoubleRect::Union(const DoubleRect& other) const {
    const double l = std::min(left(), other.left());
    const double t = std::min(top(), other.top());
    const double r = std::max(right(), other.right());
    const double b = std::max(bottom(), other.bottom());
    return New(l, t, r - l, b - t);
}

DoubleRectPtr DoubleRect::Union(const DoubleRectPtr& other) const {
    return Union(host::Deref(other, "DoubleRect.Union other"));
}

DoubleRectPtr DoubleRect::SplitHorizontal(double x) {
    // x is measured from the left edge. A cut on or outside an edge returns null and leaves this
    // rectangle unchanged; otherwise this rectangle keeps the part left of the cut and the
    // returned one holds the rest.
    if (x <= 0 || x >= width()) return nullptr;
    DoubleRectPtr rest = New(left() + x, top(), width() - x, height());
    setWidth(x);
    return rest;
}

DoubleRectPtr DoubleRect::SplitVertical(double y) {
    if (y <= 0 || y >= height()) return nullptr;
    DoubleRectPtr rest = New(left(), top() + y, width(), height() - y);
    setHeight(y);
    return rest;
}

// No check for overlap is made: (0,0,5,5) with (8,0,5,5) gives left 8, right 5, and so a width of
// -3.
DoubleRectPtr DoubleRect::Intersection(const DoubleRect& other) const {
    const double l = std::max(left(), other.left());
    const double t = std::max(top(), other.top());
    const double r = std::min(right(), other.right());
    const double b = std::min(bottom(), other.bottom());
    return New(l, t, r - l, b - t);
}

DoubleRectPtr DoubleRect::Intersection(const DoubleRectPtr& other) const {
    return Intersection(host::Deref(other, "DoubleRect.Intersection other"));
}

DoubleRectPtr DoubleRect::Clone() const {
    return New(left(), top(), width(), height());
}

// A null rectangle gives -1, four equal values give 0, and anything else gives 1, so this is an
// equality test and not an ordering.
int DoubleRect::Operator_Compare(const DoubleRectPtr& other) const {
    if (!other) return -1;
    return Operator_Compare(*other);
}

int DoubleRect::Operator_Compare(const DoubleRect& other) const {
    if (left() == other.left() && top() == other.top() && width() == other.width() &&
        height() == other.height())
        return 0;
    return 1;
}

double DoubleRect::HorizontalCenter() const {
    return left() + width() / 2;
}

double DoubleRect::VerticalCenter() const {
    return top() + height() / 2;
}

// The edges are rounded outwards and one is added to each extent: (0.5, 0.5, 10.2, 3) becomes (0,
// 0, 12, 4).
host::Rect DoubleRect::Rect() const {
    return host::Rect(host::Int32(std::floor(left())), host::Int32(std::floor(top())),
                      host::Int32(std::ceil(width()) + 1), host::Int32(std::ceil(height()) + 1));
}

bool DoubleRect::Intersects(const host::Rect& r) const {
    // Closed test: touching edges and corners intersect.
    const double rl = double(r.Left);
    const double rt = double(r.Top);
    const double rr = double(r.Right());
    const double rb = double(r.Bottom());
    // Unlike the double test, touching edges count here, and the right and bottom come from the
    // host rectangle's own Right and Bottom.
    if (right() < rl) return false;
    if (rr < left()) return false;
    if (bottom() < rt) return false;
    return !(rb < top());
}

// ---------------------------------------------------------------- free function

bool Intersects(const host::Rect& r, const DoubleRect& d) {
    // Each value is passed through host::Int32 and the test is left to host::Rect, so it follows
    // the integer rectangle's rules, not the open test above.
    const host::Rect other(host::Int32(d.left()), host::Int32(d.top()), host::Int32(d.width()),
                           host::Int32(d.height()));
    return r.Intersects(other);
}

bool Intersects(const host::Rect& r, const DoubleRectPtr& d) {
    return Intersects(r, host::Deref(d, "Vantry.Intersects d"));
}

// ---------------------------------------------------------------- division

std::vector<DoubleRectPtr> RectDivide(const DoubleRectPtr& a, const DoubleRectPtr& b) {
    const DoubleRect& ra = host::Deref(a, "rectangle a");
    const DoubleRect& rb = host::Deref(b, "rectangle b");
    std::vector<DoubleRectPtr> result;
    // Rectangles that do not overlap give no pieces.
    if (!ra.Intersects(rb)) return result;

    // The two inner values of each sorted list are the cut positions. For ra (2,2,2,2) inside rb
    // (0,0,6,6), the cuts fall at 2 and 4 both ways, giving nine cells; the middle cell equals ra,
    // so the other eight are returned.
    std::array<double, 4> xs{ra.left(), rb.left(), ra.right(), rb.right()};
    std::array<double, 4> ys{ra.top(), rb.top(), ra.bottom(), rb.bottom()};
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());

    // The bounding box cut into a grid of at most 3 x 3 cells, numbered row
    // by row. A cut splits a cell at an absolute coordinate; the cell keeps
    // the part left of (above) the cut.
    std::array<DoubleRectPtr, 9> cell;
    auto cutX = [](const DoubleRectPtr& c, double v) { return c->SplitHorizontal(v - c->left()); };
    auto cutY = [](const DoubleRectPtr& c, double v) { return c->SplitVertical(v - c->top()); };
    cell[0] = ra.Union(rb);
    cell[1] = cutX(cell[0], xs[1]);
    // When the first cut lands on an edge (equal left edges, say), it gives null and the whole box
    // is cut instead. Equal inner values make the second cut fall on a cell's own left edge, so it
    // is null too.
    cell[2] = cutX(cell[1] ? cell[1] : cell[0], xs[2]);
    for (int col = 0; col < 3; ++col)
        if (cell[col]) cell[3 + col] = cutY(cell[col], ys[1]);
    // The second row cut splits the middle cell of a column, or the top cell when the first row
    // cut made none.
    for (int col = 0; col < 3; ++col) {
        const DoubleRectPtr& source = cell[3 + col] ? cell[3 + col] : cell[col];
        if (source) cell[6 + col] = cutY(source, ys[2]);
    }

    // Cells of zero extent and cells inside ra are dropped, so what remains is the union box
    // outside ra.
    for (const DoubleRectPtr& c : cell)
        if (c && c->width() != 0 && c->height() != 0 && !ra.Contains(*c)) result.push_back(c);
    return result;
}

// b minus a. The intersection lies inside b, so the grid spans b itself.
// Meant for rectangles that intersect: for disjoint ones the result is empty.
std::vector<DoubleRectPtr> RectSubtract(const DoubleRectPtr& a, const DoubleRectPtr& b) {
    const DoubleRect& rb = host::Deref(b, "rectangle b");
    return RectDivide(host::Deref(a, "rectangle a").Intersection(rb), b);
}

std::vector<DoubleRectPtr> RectsOutside(std::vector<DoubleRectPtr> parts, const std::vector<DoubleRectPtr>& holes,
                                        std::size_t most) {
    // Each hole in turn is taken out of every part; parts it does not overlap pass on unchanged.
    for (const DoubleRectPtr& hole : holes) {
        const DoubleRect& h = host::Deref(hole, "hole");
        std::vector<DoubleRectPtr> rest;
        for (const DoubleRectPtr& p : parts) {
            if (!host::Deref(p, "part").Intersects(h)) {
                rest.push_back(p);
                continue;
            }
            for (DoubleRectPtr& q : RectSubtract(hole, p)) rest.push_back(std::move(q));
        }
        parts = std::move(rest);
        // Once there are more than `most` parts, the remaining holes are not taken out and the
        // longer list is returned.
        if (parts.size() > most) break;
    }
    return parts;
}

std::vector<DoubleRectPtr> RectTiles(const DoubleRect& r, double side, std::size_t most) {
    std::vector<DoubleRectPtr> tiles;
    const double w = r.width(), h = r.height();
    // A side or size that is not positive and finite, or an edge that is not finite, gives no
    // tiles.
    if (!(side > 0) || !(w > 0) || !(h > 0) || !std::isfinite(side) || !std::isfinite(r.left()) ||
        !std::isfinite(r.top()) || !std::isfinite(w) || !std::isfinite(h))
        return tiles;
    const double limit = double(std::max<std::size_t>(1, most));
    auto count = [w, h](double s) { return std::ceil(w / s) * std::ceil(h / s); };
    // For w 100, h 1, side 1 and most 10, the count is 100; the side starts at sqrt(10), about
    // 3.16, and grows by 1.0625 per pass until it is at least 10, where one row of 10 tiles fits.
    if (count(side) > limit) {
        // The smallest squares that stay within the limit: from the side of
        // an even share of the area, grown while the rows or columns cut
        // short push the count over it (a thin r needs longer tiles).
        side = std::max(side, std::sqrt(w * h / limit));
        while (count(side) > limit) side *= 1.0625;
    }
    // Rows and columns counted, not stepped: a coordinate that a step no
    // longer moves (far from 0) cannot loop for ever.
    const std::size_t columns = std::size_t(std::ceil(w / side)), rows = std::size_t(std::ceil(h / side));
    tiles.reserve(columns * rows);
    for (std::size_t j = 0; j < rows; ++j) {
        const double y = r.top() + double(j) * side;
        // The last row and column end exactly on r's far edges, so rounding never leaves a strip
        // uncovered; min keeps inner tiles within r.
        const double bottom = j + 1 == rows ? r.bottom() : std::min(r.bottom(), y + side);
        for (std::size_t i = 0; i < columns; ++i) {
            const double x = r.left() + double(i) * side;
            const double right = i + 1 == columns ? r.right() : std::min(r.right(), x + side);
            tiles.push_back(DoubleRect::New(x, y, right - x, bottom - y));
        }
    }
    return tiles;
}

}  // namespace Vantry
