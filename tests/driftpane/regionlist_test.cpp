// Lists of invalid regions: merging, the cap, and taking what is visible.
#include <gtest/gtest.h>

#include <vector>

#include "driftpane/regionlist.h"
#include "geometry/doublerect.h"
#include "host/errors.h"

using driftpane::RegionList;
using Vantry::DoubleRect;
using Vantry::DoubleRectPtr;

namespace {

struct R {
    double l, t, w, h;
};

DoubleRectPtr Make(const R& r) { return DoubleRect::New(r.l, r.t, r.w, r.h); }

void ExpectRects(const std::vector<DoubleRectPtr>& actual, const std::vector<R>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i]->left(), expected[i].l);
        EXPECT_EQ(actual[i]->top(), expected[i].t);
        EXPECT_EQ(actual[i]->width(), expected[i].w);
        EXPECT_EQ(actual[i]->height(), expected[i].h);
    }
}

struct MergeCase {
    const char* name;
    RegionList::Merge merge;
    std::vector<R> added;
    std::vector<R> expected;
};

}  // namespace

TEST(RegionList, AdditionsMergeInTheListsWay) {
    using M = RegionList::Merge;
    const R a{0, 0, 10, 10}, overlapping{5, 5, 10, 10}, touching{10, 0, 10, 10}, inside{2, 2, 3, 3},
        point{4, 4, 0, 0};
    const std::vector<MergeCase> cases = {
        {"none: kept in order", M::None, {a, overlapping, a}, {a, overlapping, a}},
        {"overlapping: bounding box", M::Overlapping, {a, overlapping}, {{0, 0, 15, 15}}},
        {"overlapping: touching stay apart", M::Overlapping, {a, touching}, {a, touching}},
        {"overlapping: inside is absorbed", M::Overlapping, {a, inside}, {a}},
        {"unless contained: inside kept as well", M::OverlappingUnlessContained, {a, inside}, {a, inside}},
        {"unless contained: overlapping merge", M::OverlappingUnlessContained, {a, overlapping}, {{0, 0, 15, 15}}},
        {"nested: zero size inside merges", M::OverlappingOrNested, {a, point}, {a}},
        {"nested: touching stay apart", M::OverlappingOrNested, {a, touching}, {a, touching}},
        {"nested: a zero-size one inside is absorbed", M::OverlappingOrNested, {point, a}, {a}},
        {"nested: overlapping merge", M::OverlappingOrNested, {a, overlapping}, {{0, 0, 15, 15}}},
        {"nested: strips along two edges stay apart", M::OverlappingOrNested,
         {{0, 86, 122, 4}, {108, 0, 12, 90}}, {{0, 86, 122, 4}, {108, 0, 12, 90}}},
        {"a bridge joins both", M::Overlapping, {a, {30, 0, 10, 10}, {5, 0, 30, 5}}, {{0, 0, 40, 10}}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        RegionList list(c.merge);
        for (const R& r : c.added) list.Add(Make(r));
        ExpectRects(list, c.expected);
    }
    RegionList list;
    EXPECT_THROW(list.Add(nullptr), host::NilObjectException);
    EXPECT_TRUE(list.Empty());
}

TEST(RegionList, TheCapCollapsesTheListIntoItsBoundingBox) {
    RegionList list(RegionList::Merge::None, 4);
    for (int i = 0; i < 4; ++i) list.Add(DoubleRect::New(i * 20, 0, 10, 10));
    ASSERT_EQ(list.size(), 4u);
    list.Add(DoubleRect::New(0, 50, 5, 5));
    ExpectRects(list, {{0, 0, 70, 55}});

    // However many regions are recorded, the list stays short.
    RegionList scattered(RegionList::Merge::Overlapping);
    for (int i = 0; i < 1000; ++i) scattered.Add(DoubleRect::New((i % 50) * 20, (i / 50) * 20, 10, 10));
    EXPECT_LE(scattered.size(), RegionList::kDefaultCap);
    double area = 0;
    for (const DoubleRectPtr& r : scattered) area += r->width() * r->height();
    EXPECT_GE(area, 1000 * 100);  // nothing recorded is lost
}

TEST(RegionList, TakingTheVisiblePartLeavesTheRestListed) {
    RegionList list(RegionList::Merge::OverlappingUnlessContained);
    list.Add(DoubleRect::New(50, 10, 100, 20));   // partly in view
    list.Add(DoubleRect::New(10, 10, 5, 5));      // in view
    list.Add(DoubleRect::New(500, 500, 10, 10));  // out of view
    list.Add(DoubleRect::New(20, 90, 0, 0));      // zero size, in view
    const std::vector<DoubleRectPtr> taken = list.TakeVisible(DoubleRect(0, 0, 100, 100));
    ExpectRects(taken, {{50, 10, 50, 20}, {10, 10, 5, 5}, {20, 90, 0, 0}});
    ExpectRects(list, {{100, 10, 50, 20}, {500, 500, 10, 10}});

    // Nothing in view: nothing taken, nothing changed (the same entries).
    const DoubleRectPtr waiting = list[0];
    EXPECT_TRUE(list.TakeVisible(DoubleRect(0, 0, 100, 100)).empty());
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], waiting);
    // Taking counts as no addition: a caller can tell what was recorded since.
    EXPECT_EQ(list.Additions(), 4u);
    // Scrolled: the waiting piece comes into view.
    ExpectRects(list.TakeVisible(DoubleRect(60, 0, 100, 100)), {{100, 10, 50, 20}});
    ExpectRects(list.TakeAll(), {{500, 500, 10, 10}});
    EXPECT_TRUE(list.Empty());
}

// A layer waiting to be rendered while a view glides over it: along one
// axis what is left stays a few bands; diagonally it grows a step of a
// staircase per move, well within a long list. Either way it never overlaps
// the view, and what was taken and what is left make up the whole layer.
TEST(RegionList, WhatAGlidingViewLeavesStaysSmallAndExact) {
    struct Glide {
        const char* name;
        double dx, dy;
        std::size_t most;
    };
    for (const Glide& g : {Glide{"down", 0, 3, 4}, Glide{"right", 2, 0, 4}, Glide{"diagonal", 1, 3, 410}}) {
        SCOPED_TRACE(g.name);
        RegionList list(RegionList::Merge::OverlappingUnlessContained, 1024);
        const DoubleRect layer(0, 0, 1600, 2200);
        list.Add(DoubleRect::New(0, 0, 1600, 2200));
        double taken = 0;
        for (int step = 0; step < 400; ++step) {
            const int along = step < 200 ? step : 400 - step;  // there and back
            const DoubleRect view(g.dx * along, g.dy * along, 1078, 637);
            for (const DoubleRectPtr& e : list.TakeVisible(view)) taken += e->width() * e->height();
            ASSERT_LE(list.size(), g.most) << "step " << step;
            double left = 0;
            for (const DoubleRectPtr& e : list) {
                ASSERT_FALSE(e->Intersects(view)) << "step " << step;
                left += e->width() * e->height();
            }
            ASSERT_DOUBLE_EQ(taken + left, layer.width() * layer.height()) << "step " << step;
        }
    }
}

TEST(RegionList, SplittingTheLastEntryByVisibility) {
    RegionList list(RegionList::Merge::OverlappingUnlessContained);
    list.Add(DoubleRect::New(90, 90, 22, 22));
    list.SplitLast(DoubleRect(0, 0, 100, 100));
    ExpectRects(list, {{90, 90, 10, 10}, {100, 90, 12, 10}, {90, 100, 10, 12}, {100, 100, 12, 12}});
    list.Add(DoubleRect::New(500, 500, 5, 5));
    list.SplitLast(DoubleRect(0, 0, 100, 100));  // out of view: whole
    EXPECT_EQ(list.size(), 5u);
}
