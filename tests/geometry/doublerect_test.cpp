// Double-precision rectangle and the integer overlap test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/doublerect.h"
#include "host/errors.h"

using Vantry::DoublePoint;
using Vantry::DoubleRect;
using Vantry::DoubleRectPtr;

namespace {

// Plain left, top, width and height so the cases can be written as brace lists; Make turns one
// into a shared DoubleRect through DoubleRect::New.
struct R {
    double l, t, w, h;
};

DoubleRectPtr Make(R r) { return DoubleRect::New(r.l, r.t, r.w, r.h); }

// Checks the four stored values exactly and also that right and bottom equal left + width and top
// + height. Comparisons are exact, so it suits only values whose sums round to themselves.
void ExpectRect(const DoubleRect& d, R r, const char* ctx = "") {
    SCOPED_TRACE(ctx);
    EXPECT_EQ(d.left(), r.l);
    EXPECT_EQ(d.top(), r.t);
    EXPECT_EQ(d.width(), r.w);
    EXPECT_EQ(d.height(), r.h);
    EXPECT_EQ(d.right(), r.l + r.w);
    EXPECT_EQ(d.bottom(), r.t + r.h);
}

// ASSERT_NE returns from this helper only: a null pointer is reported and skips the field checks,
// but the calling test goes on.
void ExpectRect(const DoubleRectPtr& d, R r, const char* ctx = "") {
    ASSERT_NE(d, nullptr) << ctx;
    ExpectRect(*d, r, ctx);
}

}  // namespace

// ------------------------------------------------------------ construction

TEST(DoubleRect, DefaultIsAllZero) {
    DoubleRect d;
    ExpectRect(d, {0, 0, 0, 0});
    EXPECT_EQ(d.right(), 0);
    EXPECT_EQ(d.bottom(), 0);
}

// Negative sizes are kept as given: (3, 4, -5, -6) reads right 3 + -5 = -2 and bottom -2, with no
// swapping of edges.
TEST(DoubleRect, ConstructorKeepsRightAndBottom) {
    ExpectRect(DoubleRect(1.5, -2, 10, 0.25), {1.5, -2, 10, 0.25});
    ExpectRect(DoubleRect(3, 4, -5, -6), {3, 4, -5, -6});  // not normalised
}

// ------------------------------------------------------------ setters

TEST(DoubleRect, LeftMovesThenRightResizes) {
    // setLeft moves the rectangle and keeps its width (left 5 gives right 15); setRight keeps the
    // left edge and changes the width (12 - 5 = 7).
    DoubleRect d(0, 0, 10, 10);
    d.setLeft(5);
    EXPECT_EQ(d.right(), 15);
    EXPECT_EQ(d.width(), 10);
    d.setRight(12);
    EXPECT_EQ(d.width(), 7);
    EXPECT_EQ(d.left(), 5);
    EXPECT_EQ(d.right(), 12);
}

TEST(DoubleRect, TopMovesThenBottomResizes) {
    DoubleRect d(0, 0, 10, 10);
    d.setTop(5);
    EXPECT_EQ(d.bottom(), 15);
    EXPECT_EQ(d.height(), 10);
    d.setBottom(12);
    EXPECT_EQ(d.height(), 7);
    EXPECT_EQ(d.top(), 5);
}

TEST(DoubleRect, WidthAndHeightKeepPosition) {
    DoubleRect d(2, 3, 10, 10);
    d.setWidth(4);
    d.setHeight(-1);
    ExpectRect(d, {2, 3, 4, -1});
}

// Nothing clamps or swaps: a bottom of 4 under a top of 10 gives height 4 - 10 = -6, and a right
// of -3 from left 0 gives width -3.
TEST(DoubleRect, BottomBelowTopGivesNegativeHeight) {
    DoubleRect d(0, 10, 5, 5);
    d.setBottom(4);
    EXPECT_EQ(d.height(), -6);
    EXPECT_EQ(d.bottom(), 4);
    d.setRight(-3);
    EXPECT_EQ(d.width(), -3);
    EXPECT_EQ(d.right(), -3);
}

TEST(DoubleRect, RightAndBottomReadBackExactly) {
    // 1e-20 - 1 rounds to -1, so left + width would read 0: the stored edge
    // is the value set.
    DoubleRect d(1, 1, 5, 5);
    // Right and bottom are stored as set, while width reads -1 because 1e-20 - 1 rounds to -1 in
    // double precision.
    d.setRight(1e-20);
    d.setBottom(1e-20);
    EXPECT_EQ(d.right(), 1e-20);
    EXPECT_EQ(d.bottom(), 1e-20);
    EXPECT_EQ(d.width(), -1);
    EXPECT_EQ(d.height(), -1);
    EXPECT_EQ(d.left(), 1);
    EXPECT_EQ(d.top(), 1);
    EXPECT_NE(d.left() + d.width(), d.right());  // the case is real
    // A later width setter recomputes the edge from left + width.
    d.setWidth(2);
    EXPECT_EQ(d.right(), 3);
}

// Center builds a new point from the middle, (0 + 10/2, 0 + 4/2) = (5, 2); setCenter keeps the
// size, so centre (20, 30) gives left 20 - 5 = 15 and top 30 - 2 = 28.
TEST(DoubleRect, CenterGetAndSet) {
    DoubleRect d(0, 0, 10, 4);
    auto c = d.Center();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->x, 5);
    EXPECT_EQ(c->y, 2);
    EXPECT_NE(d.Center(), c);  // a new point each time

    d.setCenter(std::make_shared<DoublePoint>(20, 30));
    ExpectRect(d, {15, 28, 10, 4});
    c->x = 99;  // the returned point is not tied to the rectangle
    EXPECT_EQ(d.left(), 15);
}

// A null centre throws before any field is written.
TEST(DoubleRect, SetCenterNilThrowsAndChangesNothing) {
    DoubleRect d(1, 2, 3, 4);
    EXPECT_THROW(d.setCenter(nullptr), host::NilObjectException);
    ExpectRect(d, {1, 2, 3, 4});
}

// ------------------------------------------------------------ overlap tests

TEST(DoubleRect, IntersectsDoubleIsOpen) {
    // Open test with strict comparisons: rectangles that only share an edge or a corner do not
    // intersect. A zero-size rectangle at (5, 5) still counts because 0 < 5 < 10 on both axes.
    struct Case {
        R a, b;
        bool expected;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, false},    // shared right edge
        {{0, 0, 10, 10}, {-5, 0, 5, 5}, false},    // shared left edge
        {{0, 0, 10, 10}, {0, 10, 5, 5}, false},    // shared bottom edge
        {{0, 0, 10, 10}, {0, -5, 5, 5}, false},    // shared top edge
        {{0, 0, 10, 10}, {10, 10, 5, 5}, false},   // shared corner
        {{0, 0, 10, 10}, {9.5, 9.5, 5, 5}, true},  // small overlap
        {{0, 0, 10, 10}, {2, 2, 1, 1}, true},      // inside
        {{0, 0, 10, 10}, {-5, -5, 20, 20}, true},  // around
        {{0, 0, 10, 10}, {5, 5, 0, 0}, true},      // zero size inside
        {{0, 0, 10, 10}, {0, 0, 0, 0}, false},     // zero size at corner: 0 < 0 fails
        {{0, 0, 10, 10}, {20, 20, 5, 5}, false},   // disjoint
    };
    for (const auto& c : cases) {
        auto a = Make(c.a), b = Make(c.b);
        EXPECT_EQ(a->Intersects(b), c.expected)
            << "(" << c.a.l << "," << c.a.t << "," << c.a.w << "," << c.a.h << ") vs (" << c.b.l
            << "," << c.b.t << "," << c.b.w << "," << c.b.h << ")";
        // Each case is checked through the pointer overload one way and the reference overload the
        // other way, so the test also shows the result does not depend on order.
        EXPECT_EQ(b->Intersects(*a), c.expected) << "reversed";
    }
}

// Closed test against an integer rectangle: a shared edge at x = 10 or a shared corner at (0, 0)
// counts. (-6, 0, 5, 5) ends at -1, short of 0, so it does not.
TEST(DoubleRect, IntersectsIntRectIsClosed) {
    struct Case {
        R a;
        host::Rect r;
        bool expected;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, true},     // shared edge
        {{0, 0, 10, 10}, {-5, -5, 5, 5}, true},    // shared corner
        {{0, 0, 10, 10}, {11, 0, 5, 5}, false},    // right of
        {{0, 0, 10, 10}, {-6, 0, 5, 5}, false},    // left of (r.Right = -1)
        {{0, 0, 10, 10}, {0, 11, 5, 5}, false},    // below
        {{0, 0, 10, 10}, {0, -6, 5, 5}, false},    // above
        {{0.5, 0.5, 1, 1}, {0, 0, 0, 0}, false},   // empty int rect outside
        {{0, 0, 10, 10}, {3, 3, 0, 0}, true},      // empty int rect inside
        {{10.5, 0, 1, 1}, {0, 0, 10, 10}, false},  // just past the right edge
    };
    for (const auto& c : cases) {
        auto a = Make(c.a);
        EXPECT_EQ(a->Intersects(c.r), c.expected)
            << "rect (" << c.r.Left << "," << c.r.Top << "," << c.r.Width << "," << c.r.Height
            << ")";
    }
}

// The free function truncates the double rectangle's left, top, width and height toward zero, one
// by one, before an open integer test. (-1.5, 0, 1.9, 5) becomes (-1, 0, 1, 5), whose right edge 0
// only touches, although the double right edge is 0.4.
TEST(DoubleRect, FreeIntersectsIsOpenIntegerTestWithTruncation) {
    struct Case {
        host::Rect r;
        R d;
        bool expected;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, false},      // shares an edge
        {{0, 0, 10, 10}, {9, 9, 5, 5}, true},        // overlap
        {{0, 0, 10, 10}, {9.9, 0, 5, 5}, true},      // left 9.9 -> 9
        {{0, 0, 10, 10}, {-5.9, 0, 5.9, 5}, false},  // (-5, 0, 5, 5): right edge 0 touches
        {{0, 0, 10, 10}, {-5.5, 0, 6.9, 5}, true},   // (-5, 0, 6, 5) overlaps
        {{0, 0, 10, 10}, {-1.5, 0, 1.9, 5}, false},  // (-1, 0, 1, 5): right 0 touches
        {{0, 0, 10, 10}, {-0.5, -0.5, 1, 1}, true},  // (0, 0, 1, 1)
    };
    for (const auto& c : cases) {
        auto d = Make(c.d);
        EXPECT_EQ(Vantry::Intersects(c.r, d), c.expected)
            << "d (" << c.d.l << "," << c.d.t << "," << c.d.w << "," << c.d.h << ")";
        // The reference overload must agree with the pointer overload for every case.
        EXPECT_EQ(Vantry::Intersects(c.r, *d), c.expected);
    }
}

// ------------------------------------------------------------ containment

TEST(DoubleRect, ContainsRectIsClosed) {
    struct Case {
        R a, b;
        bool expected;
    } cases[] = {
        {{0, 0, 10, 10}, {0, 0, 10, 10}, true},     // itself
        {{0, 0, 10, 10}, {2, 2, 3, 3}, true},       // inside
        {{0, 0, 10, 10}, {10, 10, 0, 0}, true},     // empty at corner
        {{0, 0, 10, 10}, {-1, 0, 5, 5}, false},     // sticks out left
        {{0, 0, 10, 10}, {0, -1, 5, 5}, false},     // sticks out top
        {{0, 0, 10, 10}, {6, 0, 5, 5}, false},      // sticks out right
        {{0, 0, 10, 10}, {0, 6, 5, 5}, false},      // sticks out bottom
        {{0, 0, 10, 10}, {0, 0, 10.001, 1}, false}, // just wider
    };
    for (const auto& c : cases) {
        auto a = Make(c.a), b = Make(c.b);
        EXPECT_EQ(a->Contains(b), c.expected)
            << "(" << c.b.l << "," << c.b.t << "," << c.b.w << "," << c.b.h << ")";
    }
    auto a = Make({0, 0, 10, 10});
    EXPECT_TRUE(a->Contains(a));
}

// Open containment for points: any point on an edge, such as (0, 0), (10, 5) or (5, 0), is
// outside.
TEST(DoubleRect, ContainsPointIsOpen) {
    struct Case {
        host::Point p;
        bool expected;
    } cases[] = {
        {{0, 0}, false}, {{10, 5}, false}, {{5, 10}, false}, {{5, 0}, false},
        {{0, 5}, false}, {{5, 5}, true},   {{1, 9}, true},   {{-1, 5}, false},
    };
    DoubleRect d(0, 0, 10, 10);
    for (const auto& c : cases)
        EXPECT_EQ(d.Contains(c.p), c.expected) << "(" << c.p.X << "," << c.p.Y << ")";
    // Fractional edges: the point's integer coordinates compare as doubles.
    EXPECT_TRUE(DoubleRect(-0.5, -0.5, 1, 1).Contains(host::Point(0, 0)));
}

// ------------------------------------------------------------ union, intersection

TEST(DoubleRect, UnionAndIntersection) {
    // Union is the bounding box of both rectangles, even when one has zero size: (20, 30, 0, 0)
    // stretches it to 20 x 30. Intersection takes the larger left/top and the smaller right/bottom
    // without clamping, so disjoint rectangles give negative sizes: left max(0, 20) = 20, right
    // min(10, 25) = 10, width -10.
    struct Case {
        R a, b, uni, inter;
    } cases[] = {
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 25, 25}, {20, 20, -10, -10}},
        {{0, 0, 10, 10}, {20, 30, 0, 0}, {0, 0, 20, 30}, {20, 30, -10, -20}},
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {0, 0, 15, 15}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {0, 0, 10, 10}, {2, 3, 4, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 10}, {0, 0, 15, 10}, {10, 0, 0, 10}},
    };
    for (const auto& c : cases) {
        auto a = Make(c.a), b = Make(c.b);
        auto u = a->Union(b);
        auto i = a->Intersection(b);
        ExpectRect(u, c.uni, "union");
        ExpectRect(i, c.inter, "intersection");
        ExpectRect(b->Union(*a), c.uni, "union reversed");
        ExpectRect(b->Intersection(*a), c.inter, "intersection reversed");
        // Both results are new objects, not the receiver itself, and the receiver keeps its
        // values.
        EXPECT_NE(u, a);
        EXPECT_NE(i, a);
        ExpectRect(a, c.a, "receiver unchanged");
    }
}

// ------------------------------------------------------------ split

TEST(DoubleRect, SplitHorizontal) {
    // The split offset is measured from the left edge, not in absolute coordinates. For (2, 0, 10,
    // 8) and x = 4 the receiver shrinks to width 4 and the returned rest starts at 2 + 4 = 6 with
    // width 10 - 4 = 6. An offset at or outside 0 and the width returns null and changes nothing.
    struct Case {
        double x;
        bool splits;
        R rest, kept;
    } cases[] = {
        {0, false, {}, {2, 0, 10, 8}},
        {-1, false, {}, {2, 0, 10, 8}},
        {10, false, {}, {2, 0, 10, 8}},
        {11, false, {}, {2, 0, 10, 8}},
        {4, true, {6, 0, 6, 8}, {2, 0, 4, 8}},
        {0.5, true, {2.5, 0, 9.5, 8}, {2, 0, 0.5, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        auto d = Make({2, 0, 10, 8});
        auto rest = d->SplitHorizontal(c.x);
        if (c.splits)
            ExpectRect(rest, c.rest, "rest");
        else
            EXPECT_EQ(rest, nullptr);
        ExpectRect(d, c.kept, "kept");
    }
    // A rectangle of negative width never splits.
    auto neg = Make({0, 0, -5, 5});
    // With width -5 no offset lies strictly between 0 and the width, so even -2 does not split.
    EXPECT_EQ(neg->SplitHorizontal(-2), nullptr);
    ExpectRect(neg, {0, 0, -5, 5});
}

// Same rule along y: for (0, 2, 8, 10) and y = 9.75 the receiver keeps height 9.75 and the rest
// starts at 2 + 9.75 = 11.75 with height 0.25.
TEST(DoubleRect, SplitVertical) {
    struct Case {
        double y;
        bool splits;
        R rest, kept;
    } cases[] = {
        {0, false, {}, {0, 2, 8, 10}},
        {-1, false, {}, {0, 2, 8, 10}},
        {10, false, {}, {0, 2, 8, 10}},
        {4, true, {0, 6, 8, 6}, {0, 2, 8, 4}},
        {9.75, true, {0, 11.75, 8, 0.25}, {0, 2, 8, 9.75}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        auto d = Make({0, 2, 8, 10});
        auto rest = d->SplitVertical(c.y);
        if (c.splits)
            ExpectRect(rest, c.rest, "rest");
        else
            EXPECT_EQ(rest, nullptr);
        ExpectRect(d, c.kept, "kept");
    }
}

// ------------------------------------------------------------ clone, compare

TEST(DoubleRect, CloneIsNewAndEqual) {
    // Clone returns a separate object that compares equal; changing it leaves the source as it
    // was.
    auto a = Make({1.25, 2, -3, 4});
    auto b = a->Clone();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Operator_Compare(b), 0);
    b->setLeft(0);
    EXPECT_EQ(a->left(), 1.25);
}

// Operator_Compare returns 0 when all four values are equal, -1 for a null argument, and 1 when
// any single field differs. The list changes each field once, both up and down, and each is tried
// through both overloads.
TEST(DoubleRect, OperatorCompare) {
    auto a = Make({1, 2, 3, 4});
    EXPECT_EQ(a->Operator_Compare(Make({1, 2, 3, 4})), 0);
    EXPECT_EQ(a->Operator_Compare(DoubleRectPtr()), -1);
    EXPECT_EQ(a->Operator_Compare(nullptr), -1);
    const R different[] = {{0, 2, 3, 4}, {2, 2, 3, 4}, {1, 1, 3, 4}, {1, 3, 3, 4},
                           {1, 2, 2, 4}, {1, 2, 4, 4}, {1, 2, 3, 3}, {1, 2, 3, 5}};
    for (const auto& r : different) {
        EXPECT_EQ(a->Operator_Compare(Make(r)), 1)
            << "(" << r.l << "," << r.t << "," << r.w << "," << r.h << ")";
        EXPECT_EQ(a->Operator_Compare(DoubleRect(r.l, r.t, r.w, r.h)), 1);
    }
    // NaN never compares equal, not even to itself.
    auto n = Make({std::nan(""), 0, 0, 0});
    // NaN is unequal to every value, itself included, so even comparing a rectangle with itself
    // gives 1.
    EXPECT_EQ(n->Operator_Compare(n), 1);
}

// ------------------------------------------------------------ centres, Rect()

TEST(DoubleRect, Centers) {
    // Centres are left + width/2 and top + height/2, with negative sizes allowed: 1 + 5/2 = 3.5
    // and 2 + (-3)/2 = 0.5.
    DoubleRect d(1, 2, 5, -3);
    EXPECT_EQ(d.HorizontalCenter(), 3.5);
    EXPECT_EQ(d.VerticalCenter(), 0.5);
}

// Rect() floors left and top and takes the ceiling of each size plus one, clamped to the 32-bit
// range. (3, 4, 2.1, 2.9) gives widths ceil(2.1) + 1 = 4 and ceil(2.9) + 1 = 4, and a zero-size
// rectangle still covers one pixel. Values of 1e12 saturate at INT32_MAX or INT32_MIN.
TEST(DoubleRect, RectCoversWholePixels) {
    struct Case {
        R d;
        host::Rect expected;
    } cases[] = {
        {{0.5, 0.5, 10, 10}, {0, 0, 11, 11}},
        {{-0.5, 2.25, 3.0, 0}, {-1, 2, 4, 1}},
        {{0, 0, 0, 0}, {0, 0, 1, 1}},
        {{3, 4, 2.1, 2.9}, {3, 4, 4, 4}},
        {{-3.5, -4, -2.5, -0.5}, {-4, -4, -1, 1}},  // ceil(-2.5) = -2, ceil(-0.5) = -0
        {{1e12, -1e12, 1e12, 1}, {INT32_MAX, INT32_MIN, INT32_MAX, 2}},
    };
    for (const auto& c : cases) {
        host::Rect r = Make(c.d)->Rect();
        EXPECT_EQ(r, c.expected) << "(" << c.d.l << "," << c.d.t << "," << c.d.w << "," << c.d.h
                                 << ") -> (" << r.Left << "," << r.Top << "," << r.Width << ","
                                 << r.Height << ")";
    }
}

// ------------------------------------------------------------ nil arguments

TEST(DoubleRect, NilArgumentsThrow) {
    // Every method that takes a rectangle pointer throws host::NilObjectException on null, except
    // Operator_Compare, which answers -1. None of the throwing calls alters the receiver.
    DoubleRect d(0, 0, 10, 10);
    const DoubleRectPtr nil;
    EXPECT_THROW(d.Intersects(nil), host::NilObjectException);
    EXPECT_THROW(d.Contains(nil), host::NilObjectException);
    EXPECT_THROW(d.Union(nil), host::NilObjectException);
    EXPECT_THROW(d.Intersection(nil), host::NilObjectException);
    EXPECT_THROW(Vantry::Intersects(host::Rect(0, 0, 1, 1), nil), host::NilObjectException);
    EXPECT_NO_THROW(d.Operator_Compare(nil));
    ExpectRect(d, {0, 0, 10, 10});
}

// ------------------------------------------------------------ division

namespace {

// The expected pieces are listed in the order the functions return them, and the test compares
// them in that order.
struct DivideCase {
    const char* name;
    bool subtract;  // RectSubtract instead of RectDivide
    R a, b;
    std::vector<R> expected;
};

}  // namespace

// RectDivide returns the cells of the grid cut by both rectangles' edges that lie inside their
// bounding box but outside a; (10, 0, 5, 5) is one, though b does not cover it. It gives nothing
// when the rectangles only touch, are disjoint, or b lies inside a. RectSubtract returns the parts
// of b not covered by a, in rows from the top and left to right within a row: up to eight pieces
// when a sits in b's middle.
TEST(DoubleRectDivision, DivideAndSubtract) {
    const std::vector<DivideCase> cases = {
        {"divide: disjoint", false, {0, 0, 10, 10}, {20, 20, 5, 5}, {}},
        {"divide: touching only", false, {0, 0, 10, 10}, {10, 0, 10, 10}, {}},
        {"divide: overlapping corners, bounding box outside a",
         false,
         {0, 0, 10, 10},
         {5, 5, 10, 10},
         {{10, 0, 5, 5}, {10, 5, 5, 5}, {0, 10, 5, 5}, {5, 10, 5, 5}, {10, 10, 5, 5}}},
        {"divide: b inside a", false, {0, 0, 10, 10}, {2, 2, 3, 3}, {}},
        {"subtract: a contains b", true, {0, 0, 100, 100}, {10, 10, 7, 7}, {}},
        {"subtract: b equals a", true, {5, 5, 10, 10}, {5, 5, 10, 10}, {}},
        {"subtract: right part of b hidden", true, {0, 0, 100, 100}, {50, 10, 102, 22}, {{100, 10, 52, 22}}},
        {"subtract: a over the left edge of b", true, {0, 0, 10, 100}, {5, 10, 10, 10}, {{10, 10, 5, 10}}},
        {"subtract: a in the middle of b: eight pieces",
         true,
         {10, 10, 10, 10},
         {0, 0, 30, 30},
         {{0, 0, 10, 10},
          {10, 0, 10, 10},
          {20, 0, 10, 10},
          {0, 10, 10, 10},
          {20, 10, 10, 10},
          {0, 20, 10, 10},
          {10, 20, 10, 10},
          {20, 20, 10, 10}}},
        {"subtract: a across the middle of b", true, {-5, 4, 50, 2}, {0, 0, 10, 10}, {{0, 0, 10, 4}, {0, 6, 10, 4}}},
        {"subtract: fractional edges", true, {0, 0, 2.5, 100}, {1.25, 0, 3, 1}, {{2.5, 0, 1.75, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = DoubleRect::New(c.a.l, c.a.t, c.a.w, c.a.h);
        auto b = DoubleRect::New(c.b.l, c.b.t, c.b.w, c.b.h);
        // The flag picks the function, so one table covers both.
        auto pieces = c.subtract ? Vantry::RectSubtract(a, b) : Vantry::RectDivide(a, b);
        ASSERT_EQ(pieces.size(), c.expected.size());
        for (size_t i = 0; i < pieces.size(); ++i) ExpectRect(pieces[i], c.expected[i], "piece");
        // The arguments are left as they were.
        ExpectRect(a, c.a, "a");
        ExpectRect(b, c.b, "b");
    }
    // A null argument on either side throws instead of returning an empty list.
    EXPECT_THROW(Vantry::RectDivide(nullptr, DoubleRect::New(0, 0, 1, 1)),
                 host::NilObjectException);
    EXPECT_THROW(Vantry::RectSubtract(DoubleRect::New(0, 0, 1, 1), nullptr),
                 host::NilObjectException);
}

// What of a list of rectangles lies outside a list of holes: the area left,
// none of it in a hole, and parts no hole overlaps kept as they are.
TEST(DoubleRectDivision, RectsOutsideHoles) {
    // Declared again locally with the same fields; it hides the outer R inside this test.
    struct R {
        double l, t, w, h;
    };
    struct Case {
        const char* name;
        std::vector<R> parts, holes;
        double area;  // left outside the holes
    } cases[] = {
        {"no hole", {{0, 0, 10, 10}}, {}, 100},
        {"hole elsewhere and touching only", {{0, 0, 10, 10}}, {{20, 0, 5, 5}, {10, 0, 5, 10}}, 100},
        {"hole over all", {{2, 2, 4, 4}}, {{0, 0, 10, 10}}, 0},
        {"two holes across two parts", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{5, 0, 10, 5}, {0, 8, 20, 2}}, 110},
        {"fractional hole in the middle", {{0, 0, 10, 10}}, {{2.5, 2.5, 5, 5}}, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DoubleRectPtr> parts, holes;
        for (const R& r : c.parts) parts.push_back(DoubleRect::New(r.l, r.t, r.w, r.h));
        for (const R& r : c.holes) holes.push_back(DoubleRect::New(r.l, r.t, r.w, r.h));
        // The area check works out like this: two 10 x 10 parts make 200, and the two holes, 10 x
        // 5 and 20 x 2, do not overlap each other, so 200 - 50 - 40 = 110 is left. No piece may
        // intersect any hole; touching does not count.
        const auto out = Vantry::RectsOutside(parts, holes);
        double area = 0;
        for (const DoubleRectPtr& o : out) {
            area += o->width() * o->height();
            for (const DoubleRectPtr& h : holes) EXPECT_FALSE(o->Intersects(h));
        }
        EXPECT_DOUBLE_EQ(area, c.area);
        // When no hole overlaps the only part, the same shared object is returned: the pointers
        // compare equal, so it is not a copy.
        if (c.area == 100 && c.parts.size() == 1) {
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0], parts[0]);
        }
    }
    // Many small holes: it stops once the pieces are more than asked for.
    std::vector<DoubleRectPtr> holes;
    // Twenty 1 x 1 holes placed every 5 units along a 100 x 3 strip.
    for (int i = 0; i < 20; ++i) holes.push_back(DoubleRect::New(5 * i + 1, 1, 1, 1));
    // With a bound of 8 the cutting stops once the pieces pass 8, so the count lands above 8; the
    // test only asks that it stay under 20.
    EXPECT_GT(Vantry::RectsOutside({DoubleRect::New(0, 0, 100, 3)}, holes, 8).size(), 8u);
    EXPECT_LT(Vantry::RectsOutside({DoubleRect::New(0, 0, 100, 3)}, holes, 8).size(), 20u);
}

// Tiles of at most side x side start at the rectangle's corner; the last column and row are
// narrower. For 600 x 300 by 256 there are 3 columns (256, 256, 88) and 2 rows (256, 44), so 6
// tiles. A zero width or a zero side gives none.
TEST(DoubleRectDivision, RectTilesCoverTheRectangleOnce) {
    struct Case {
        double l, t, w, h, side;
        std::size_t tiles;
    } cases[] = {
        {0, 0, 512, 256, 256, 2},       // whole tiles
        {10.5, -3, 600, 300, 256, 6},   // a narrower last column and row
        {0, 0, 100, 50, 256, 1},        // smaller than a tile
        {0, 0, 0, 50, 256, 0},          // empty
        {0, 0, 100, 50, 0, 0},          // no side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " by " << c.side);
        const DoubleRect r(c.l, c.t, c.w, c.h);
        const auto tiles = Vantry::RectTiles(r, c.side);
        ASSERT_EQ(tiles.size(), c.tiles);
        double area = 0;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const DoubleRect& a = *tiles[i];
            EXPECT_TRUE(r.Contains(a));
            EXPECT_LE(a.width(), c.side);
            EXPECT_LE(a.height(), c.side);
            area += a.width() * a.height();
            // Each tile is checked against all earlier ones, so no two overlap; with the area
            // check, this shows every part is covered exactly once.
            for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(a.Intersects(*tiles[j]));
        }
        // The area check is skipped when no tile is expected, because a zero-size rectangle would
        // pass it trivially.
        if (c.tiles > 0) {
            EXPECT_DOUBLE_EQ(area, c.w * c.h);
        }
    }
}

// However large the rectangle, the tiles stay within the bound asked for (or
// the default one), still covering it once; a rectangle that is not finite
// gives none.
TEST(DoubleRectDivision, RectTilesStayWithinTheirBound) {
    // Here the bound on the count overrides the side. In the thin case 1e9 units must be covered
    // by at most 100 tiles inside the rectangle, so some tile is at least 1e7 wide, far over 256;
    // that is why the side is not checked here.
    struct Case {
        const char* name;
        double l, t, w, h, side;
        std::size_t most;
    } const cases[] = {
        {"full HD at 0.005", 0, 0, 384000, 216000, 256, Vantry::kMostTiles},
        {"1e9 square", 0, 0, 1e9, 1e9, 256, Vantry::kMostTiles},
        {"thin", 5, 7, 1e9, 3, 256, 100},
        {"far from 0", 1e15, -1e15, 1e6, 1e6, 256, 64},
        {"one tile", 0, 0, 5000, 300, 256, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DoubleRect r(c.l, c.t, c.w, c.h);
        const auto tiles = Vantry::RectTiles(r, c.side, c.most);
        ASSERT_FALSE(tiles.empty());
        EXPECT_LE(tiles.size(), c.most);
        double area = 0;
        for (const DoubleRectPtr& a : tiles) {
            EXPECT_TRUE(r.Contains(*a));
            area += a->width() * a->height();
        }
        // The tolerance is relative because at 1e15 the spacing between doubles is 0.125, so tile
        // edges there cannot add up exactly.
        EXPECT_NEAR(area, c.w * c.h, c.w * c.h * 1e-9);
        // The first tile starts on the rectangle's left, and the last one ends exactly on its
        // right and bottom, so no sliver is lost or added at the far edges.
        EXPECT_EQ(tiles.front()->left(), c.l);
        EXPECT_EQ(tiles.back()->right(), r.right());
        EXPECT_EQ(tiles.back()->bottom(), r.bottom());
    }
    const double inf = std::numeric_limits<double>::infinity();
    // An infinite width or an infinite side gives no tiles rather than an unbounded count.
    EXPECT_TRUE(Vantry::RectTiles(DoubleRect(0, 0, inf, 10), 256).empty());
    EXPECT_TRUE(Vantry::RectTiles(DoubleRect(0, 0, 10, 10), inf).empty());
}
