// Invalid regions, their merging and splitting, and the refresh timer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "driftpane/driftpane.h"
#include "geometry/doublerect.h"
#include "host/errors.h"
#include "host/timer.h"
#include "support/driftpane_probe.h"
#include "support/fake_services.h"

using Vantry::DoubleRect;
using Vantry::DoubleRectPtr;

namespace {

// Non-finite values used to check that NaN and infinite edges or sizes are dropped when recorded
// and never reach the platform.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Plain left, top, width and height, so expected rectangles can be written as brace lists and
// compared field by field.
struct R {
    double l, t, w, h;
};

// Copies each pointed-to rectangle into an R value, so both ExpectRects overloads compare in the
// same way.
std::vector<R> Rects(const std::vector<DoubleRectPtr>& list) {
    std::vector<R> out;
    for (const auto& r : list) out.push_back({r->left(), r->top(), r->width(), r->height()});
    return out;
}

// The sizes are asserted first so the loop never indexes past either vector; each field is
// compared with exact equality, with no tolerance.
void ExpectRects(const std::vector<DoubleRectPtr>& actual, const std::vector<R>& expected) {
    const std::vector<R> got = Rects(actual);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].l, expected[i].l);
        EXPECT_EQ(got[i].t, expected[i].t);
        EXPECT_EQ(got[i].w, expected[i].w);
        EXPECT_EQ(got[i].h, expected[i].h);
    }
}

// Compares against another list of pointers, such as the result of Vantry::RectDivide, by turning
// it into R values first.
void ExpectRects(const std::vector<DoubleRectPtr>& actual, const std::vector<DoubleRectPtr>& expected) {
    std::vector<R> e;
    for (const auto& r : expected) e.push_back({r->left(), r->top(), r->width(), r->height()});
    ExpectRects(actual, e);
}

// The refresh timer counts as armed in any mode other than Off; the tests use this to tell whether
// a run is still pending.
bool Armed(const testsupport::DriftpaneProbe& pane) {
    return pane.RefreshTimer->mode() != host::Timer::Mode::Off;
}

// The scrollers fade on timers of their own and report their areas while
// virtual time passes; kept out of the counts of platform repaints here.
void QuietScrollers(testsupport::DriftpaneProbe& pane) {
    // With no Refresh handlers, the scrollbars' own reports cannot add to platformInvalidations
    // while virtual time passes.
    pane.ScrollH->events.Refresh = nullptr;
    pane.ScrollV->events.Refresh = nullptr;
}

// A 100 x 100 control showing the top left corner of a 1000 x 1000 layer at
// zoom 1, with nothing pending.
class RegionsTest : public ::testing::Test {
protected:
    // Declared before pane, so it is constructed before the pane and destroyed after it.
    testsupport::ScopedFakeServices services;
    testsupport::DriftpaneProbe pane;

    // The layer size is set before any scrolling or drag region is recorded, because without it
    // those calls throw (see RegionsWithoutContent).
    void SetUp() override {
        pane.setSize(100, 100);
        pane.Open();
        pane.setScrollingLayerSize(std::make_shared<host::Size>(1000, 1000));
        QuietScrollers(pane);
        Settle();
    }

    // Flushes whatever the set-up recorded and forgets the platform's calls.
    void Settle() {
        // Firing first flushes what set-up recorded; the lists are then cleared and the timer
        // turned off, because a run can leave hidden pieces behind and re-arm.
        // platformInvalidations is cleared last so the flush's repaints are not counted.
        pane.RefreshTimer->Fire();
        pane.InvalidRegionsScrolling.clear();
        pane.InvalidRegionsDrag.clear();
        pane.InvalidRegionsStatic.clear();
        pane.InvalidRegions.clear();
        pane.RefreshTimer->setMode(host::Timer::Mode::Off);
        pane.platformInvalidations.clear();
    }
};

// ---------------------------------------------------------------- recording

struct ScrollingCase {
    const char* name;
    std::vector<R> recorded;  // passed to invalidateScrolling in order
    std::vector<R> expected;  // InvalidRegionsScrolling afterwards
};

// Each scrolling region grows by 2 in both directions, is clipped to the 1000 x 1000 layer and
// split at the 100 x 100 view. For example, 50,10,100,20 grows to 102 x 22 and splits at x = 100
// into a visible 50 wide part and a hidden 52 wide piece. Entries 0..12 and 12..24 only touch, so
// they stay apart. A bridge from x 8 to 43, grown to x 45, overlaps both 0..12 and 40..52, giving
// 0,0,52,12.
TEST_F(RegionsTest, ScrollingRegionsAreSnappedClippedMergedAndSplitByVisibility) {
    const std::vector<ScrollingCase> cases = {
        {"snapped and grown by 2", {{10, 10, 5, 5}}, {{10, 10, 7, 7}}},
        {"fractional edges", {{10.5, 10.25, 4.1, 4}}, {{10, 10, 7, 6}}},
        {"wholly left of the layer", {{-50, 0, 10, 10}}, {}},
        {"past the right edge, out of view", {{990, 500, 20, 5}}, {{990, 500, 10, 7}}},
        {"partly visible: visible part then hidden piece", {{50, 10, 100, 20}}, {{50, 10, 50, 22}, {100, 10, 52, 22}}},
        {"hidden on two sides", {{90, 90, 20, 20}}, {{90, 90, 10, 10}, {100, 90, 12, 10}, {90, 100, 10, 12},
                                                     {100, 100, 12, 12}}},
        {"overlapping entries merge", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 17, 17}}},
        {"touching entries stay apart", {{0, 0, 10, 10}, {12, 0, 10, 10}}, {{0, 0, 12, 12}, {12, 0, 12, 12}}},
        {"inside an entry: both kept", {{0, 0, 20, 20}, {5, 5, 2, 2}}, {{0, 0, 22, 22}, {5, 5, 4, 4}}},
        {"a bridge merges both neighbours",
         {{0, 0, 10, 10}, {40, 0, 10, 10}, {8, 0, 35, 5}},
         {{0, 0, 52, 12}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settle();
        for (const R& r : c.recorded) pane.invalidateScrolling(r.l, r.t, r.w, r.h);
        ExpectRects(pane.InvalidRegionsScrolling, c.expected);
        // The timer is armed exactly when something was kept; a region dropped wholly outside the
        // layer arms nothing.
        EXPECT_EQ(Armed(pane), !c.expected.empty());
    }
}

// Each public operation records into its own list and repaints nothing at once. The static one
// keeps even a negative size as given, neither grown nor clipped.
TEST_F(RegionsTest, PublicLayerOperationsRecordInTheirLists) {
    pane.RefreshRectScrollingLayer(10, 10, 5, 5);
    ExpectRects(pane.InvalidRegionsScrolling, {{10, 10, 7, 7}});
    EXPECT_TRUE(Armed(pane));

    pane.RefreshRectDragLayer(10, 10, 5, 5);
    ExpectRects(pane.InvalidRegionsDrag, {{10, 10, 7, 7}});

    pane.RefreshRectStaticLayer(-5, 3, 0, -2);  // kept as it is
    ExpectRects(pane.InvalidRegionsStatic, {{-5, 3, 0, -2}});
    EXPECT_TRUE(pane.InvalidRegions.empty());
    EXPECT_TRUE(pane.platformInvalidations.empty());
}

// Drag regions merge as in Overlapping mode, so one inside another is absorbed. The 995,995,20,20
// region grows to 22 x 22 and is clipped at the layer's 1000 edge to 5 x 5. One partly out of view
// stays whole, with no split.
TEST_F(RegionsTest, DragRegionsMergeWithoutContainmentAndAreNotSplit) {
    pane.invalidateDrag(0, 0, 20, 20);
    pane.invalidateDrag(5, 5, 2, 2);  // inside: absorbed
    ExpectRects(pane.InvalidRegionsDrag, {{0, 0, 22, 22}});

    Settle();
    pane.invalidateDrag(50, 10, 100, 20);  // partly out of view: kept whole
    pane.invalidateDrag(995, 995, 20, 20);  // clipped to the layer, its last column and row included
    pane.invalidateDrag(-50, 0, 10, 10);    // outside: dropped
    ExpectRects(pane.InvalidRegionsDrag, {{50, 10, 102, 22}, {995, 995, 5, 5}});
}

// Duplicates and a negative top are kept as recorded; a static region still arms the timer.
TEST_F(RegionsTest, StaticRegionsAreNeitherClippedNorMerged) {
    pane.invalidateStatic(0, 0, 10, 10);
    pane.invalidateStatic(0, 0, 10, 10);
    pane.invalidateStatic(500, -20, 5, 5);
    ExpectRects(pane.InvalidRegionsStatic, {{0, 0, 10, 10}, {0, 0, 10, 10}, {500, -20, 5, 5}});
    EXPECT_TRUE(Armed(pane));
}

// Every one of these is dropped in its own list. Because nothing is kept, the timer stays off.
TEST_F(RegionsTest, NonFiniteRegionsAreDroppedWhenRecorded) {
    pane.invalidateScrolling(kNaN, 0, 5, 5);
    pane.invalidateScrolling(0, 0, kInf, 5);
    pane.invalidateDrag(0, kNaN, 5, 5);
    pane.invalidateDrag(0, 0, 5, -kInf);
    pane.invalidateArea(DoubleRect::New(0, 0, kNaN, 10));
    pane.invalidateArea(DoubleRect::New(-kInf, 0, 10, 10));
    EXPECT_TRUE(pane.InvalidRegionsScrolling.empty());
    EXPECT_TRUE(pane.InvalidRegionsDrag.empty());
    EXPECT_TRUE(pane.InvalidRegions.empty());
    EXPECT_FALSE(Armed(pane));
}

// Without a scrolling layer size, each call throws NilObjectException before recording anything,
// and a null area throws as well.
TEST(RegionsWithoutContent, ScrollingAndDragRegionsNeedALayerSize) {
    testsupport::ScopedFakeServices services;
    testsupport::DriftpaneProbe pane;
    pane.setSize(100, 100);
    pane.Open();
    EXPECT_THROW(pane.RefreshRectScrollingLayer(0, 0, 10, 10), host::NilObjectException);
    EXPECT_THROW(pane.RefreshRectDragLayer(0, 0, 10, 10), host::NilObjectException);
    EXPECT_THROW(pane.invalidateArea(nullptr), host::NilObjectException);
    EXPECT_TRUE(pane.InvalidRegionsScrolling.empty());
    EXPECT_TRUE(pane.InvalidRegionsDrag.empty());
    EXPECT_FALSE(Armed(pane));

    // An entry can only be flushed with scroll bounds; without them it stays.
    pane.InvalidRegionsScrolling.push_back(DoubleRect::New(0, 0, 10, 10));
    // The run throws before the entry is taken, so it is still listed afterwards.
    EXPECT_THROW(pane.RefreshTimerRun(pane.RefreshTimer.get()), host::NilObjectException);
    ExpectRects(pane.InvalidRegionsScrolling, {{0, 0, 10, 10}});
}

// ---------------------------------------------------------------- rectangle arithmetic

TEST(RegionsRectangles, TheControlsDivisionIsTheGeometrysOne) {
    // Cases in tests/geometry/doublerect_test.cpp.
    auto a = DoubleRect::New(0, 0, 100, 100);
    // b is 50,10,100,20 after growing by 2. Subtracting it from the 100 x 100 view leaves only the
    // piece right of x = 100.
    auto b = DoubleRect::New(50, 10, 102, 22);
    ExpectRects(testsupport::DriftpaneProbe::RectSubtract(a, b), {{100, 10, 52, 22}});
    // The control's division must give exactly what Vantry::RectDivide gives for the same pair, in
    // the same order.
    ExpectRects(testsupport::DriftpaneProbe::RectDivide(a, b), Vantry::RectDivide(a, b));
    EXPECT_THROW(testsupport::DriftpaneProbe::RectDivide(nullptr, b), host::NilObjectException);
}

// ---------------------------------------------------------------- view areas

struct AreaCase {
    const char* name;
    std::vector<R> areas;
    std::vector<host::Rect> platform;  // in the order the platform is asked
};

// Areas merge when they overlap or nest, including zero-size ones. Areas that only touch stay
// apart, and they reach the platform last-recorded first. Fractional edges are widened outward:
// left 1.7 becomes 1 and right 12.6 becomes 13, so the width is 12; top 2.2 becomes 2 and bottom
// 7.7 becomes 8, so the height is 6.
TEST_F(RegionsTest, ViewAreasMergeUnlessTheyOnlyTouch) {
    const std::vector<AreaCase> cases = {
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 15, 15}}},
        {"touching along an edge", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{10, 0, 10, 10}, {0, 0, 10, 10}}},
        {"zero size inside another", {{0, 0, 10, 10}, {5, 5, 0, 0}}, {{0, 0, 10, 10}}},
        {"containing a zero-size one", {{20, 20, 0, 0}, {0, 0, 50, 50}}, {{0, 0, 50, 50}}},
        {"chain joined by a third", {{0, 0, 10, 10}, {30, 0, 10, 10}, {5, 0, 30, 5}}, {{0, 0, 40, 10}}},
        {"fractional edges widened to whole pixels", {{1.7, 2.2, 10.9, 5.5}}, {{1, 2, 12, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settle();
        for (const R& r : c.areas) pane.invalidateArea(DoubleRect::New(r.l, r.t, r.w, r.h));
        // Areas reach the platform only when the timer fires, never while they are recorded.
        EXPECT_TRUE(pane.platformInvalidations.empty());  // nothing at once
        pane.RefreshTimer->Fire();
        EXPECT_EQ(pane.platformInvalidations, c.platform);
        EXPECT_TRUE(pane.InvalidRegions.empty());
    }
}

// Invalidate(true) records the whole 100 x 100 control and arms the timer, which fires after 5
// units of virtual time. RefreshRect bypasses the lists and the timer.
TEST_F(RegionsTest, InvalidateWaitsForTheTimerWhileRefreshRectRepaintsAtOnce) {
    pane.Invalidate(true);
    EXPECT_TRUE(pane.platformInvalidations.empty());
    ExpectRects(pane.InvalidRegions, {{0, 0, 100, 100}});
    EXPECT_TRUE(Armed(pane));
    host::VirtualClock::Advance(5);
    EXPECT_EQ(pane.platformInvalidations, (std::vector<host::Rect>{{0, 0, 100, 100}}));

    Settle();
    pane.RefreshRect(1, 2, 3, 4, false);
    EXPECT_EQ(pane.platformInvalidations, (std::vector<host::Rect>{{1, 2, 3, 4}}));
    EXPECT_TRUE(pane.InvalidRegions.empty());
    EXPECT_FALSE(Armed(pane));
}

// Records the erase flag of every platform repaint.
class ErasingProbe : public testsupport::DriftpaneProbe {
public:
    // One entry per platform repaint, in call order.
    std::vector<bool> erased;
    void PlatformInvalidate(Int32 x, Int32 y, Int32 width, Int32 height, bool erase) override {
        erased.push_back(erase);
        DriftpaneProbe::PlatformInvalidate(x, y, width, height, erase);
    }
};

// Refresh drops all five cached renderings and at once repaints the whole 100 x 80 control without
// arming. The erase flags false, false, true show that erase follows whether Backdrop is set, not
// the argument passed to RefreshRect.
TEST(RegionsRefresh, RefreshDropsTheCachedRenderingsAndErasesOnlyWithAPlatformBackdrop) {
    testsupport::ScopedFakeServices services;
    ErasingProbe pane;
    pane.setSize(100, 80);
    pane.Open();
    pane.RenderImage = host::Picture::NewAlpha(4, 4);
    pane.RenderDrag = host::Picture::NewAlpha(4, 4);
    pane.RenderImageScaled = host::Picture::NewAlpha(4, 4);
    pane.renderDragScaled = host::Picture::NewAlpha(4, 4);
    pane.ZoomRectComplete = DoubleRect::New(0, 0, 4, 4);

    pane.Refresh(false);
    EXPECT_EQ(pane.RenderImage, nullptr);
    EXPECT_EQ(pane.RenderDrag, nullptr);
    EXPECT_EQ(pane.RenderImageScaled, nullptr);
    EXPECT_EQ(pane.renderDragScaled, nullptr);
    EXPECT_EQ(pane.ZoomRectComplete, nullptr);
    EXPECT_EQ(pane.platformInvalidations, (std::vector<host::Rect>{{0, 0, 100, 80}}));
    EXPECT_FALSE(Armed(pane));

    pane.RefreshRect(0, 0, 5, 5, true);   // the flag itself is not used
    pane.Backdrop = host::Picture::NewAlpha(2, 2);
    pane.RefreshRect(0, 0, 5, 5, false);
    EXPECT_EQ(pane.erased, (std::vector<bool>{false, false, true}));
}

// ---------------------------------------------------------------- the run

TEST_F(RegionsTest, RecordingsBeforeTheTimerFiresCostOneRunAndOneRepaintPerMergedArea) {
    // Twenty 10 x 10 regions stepping by 1, each grown to 12 x 12, overlap in a chain up to 19 +
    // 12 = 31. The drag regions at x 60..62 grow to 7 x 7 and merge into 60,60,9,7. The static
    // 62,62,2,2 lies inside that drag area.
    for (int i = 0; i < 20; ++i) pane.RefreshRectScrollingLayer(i, i, 10, 10);  // one growing region
    for (int i = 0; i < 20; ++i) pane.RefreshRectDragLayer(60 + i % 3, 60, 5, 5);  // another
    pane.RefreshRectStaticLayer(62, 62, 2, 2);                                   // inside the drag area
    ExpectRects(pane.InvalidRegionsScrolling, {{0, 0, 31, 31}});

    // Arming an armed timer does not restart its countdown.
    host::VirtualClock::Advance(3);
    // Arriving 3 units after the first arming, this still fires at 5. Its whole-control area
    // absorbs every other area, so the platform sees a single repaint.
    pane.Invalidate(false);
    pane.RefreshRectScrollingLayer(5, 5, 1, 1);
    EXPECT_TRUE(pane.platformInvalidations.empty());
    host::VirtualClock::Advance(2);
    EXPECT_EQ(pane.platformInvalidations, (std::vector<host::Rect>{{0, 0, 100, 100}}));
    EXPECT_FALSE(Armed(pane));

    Settle();
    for (int i = 0; i < 20; ++i) pane.RefreshRectScrollingLayer(i, i, 10, 10);
    for (int i = 0; i < 20; ++i) pane.RefreshRectDragLayer(60 + i % 3, 60, 5, 5);
    pane.RefreshRectStaticLayer(62, 62, 2, 2);
    host::VirtualClock::Advance(5);
    // Without the whole-control area, there is one repaint per merged area, drag before scrolling.
    // The static area is absorbed by the drag area that contains it.
    EXPECT_EQ(pane.platformInvalidations, (std::vector<host::Rect>{{60, 60, 9, 7}, {0, 0, 31, 31}}));
    EXPECT_TRUE(pane.InvalidRegionsScrolling.empty());
    EXPECT_TRUE(pane.InvalidRegionsDrag.empty());
    EXPECT_TRUE(pane.InvalidRegionsStatic.empty());
    EXPECT_FALSE(Armed(pane));

    pane.platformInvalidations.clear();
    // Running directly with every list empty calls the platform for nothing.
    pane.RefreshTimerRun(pane.RefreshTimer.get());  // nothing pending: nothing repainted
    EXPECT_TRUE(pane.platformInvalidations.empty());
}

// The hidden piece waits across runs while out of view. After scrolling 60 pixels, layer x 100
// maps to view x 40.
TEST_F(RegionsTest, HiddenScrollingPiecesWaitUntilTheyScrollIntoView) {
    pane.RefreshRectScrollingLayer(50, 10, 100, 20);
    pane.RefreshTimer->Fire();
    EXPECT_EQ(pane.platformInvalidations, (std::vector<host::Rect>{{50, 10, 50, 22}}));
    ExpectRects(pane.InvalidRegionsScrolling, {{100, 10, 52, 22}});

    pane.platformInvalidations.clear();
    pane.RefreshTimer->Fire();  // still out of view
    EXPECT_TRUE(pane.platformInvalidations.empty());
    ExpectRects(pane.InvalidRegionsScrolling, {{100, 10, 52, 22}});

    pane.PlaceContent(-60, 0, 1000, 1000);  // scrolled 60 pixels to the right
    pane.RefreshTimer->Fire();
    EXPECT_EQ(pane.platformInvalidations, (std::vector<host::Rect>{{40, 10, 52, 22}}));
    EXPECT_TRUE(pane.InvalidRegionsScrolling.empty());
}

// With content at -200,-300 the view shows layer x 200..300 and y 300..400. The region grows to
// 150..252 by 350..362; the visible 200..252 part is listed first and the hidden 150..200 piece
// after it. The visible part maps to view 0,50.
TEST_F(RegionsTest, ScrolledContentSplitsAtTheVisiblePartAndMapsToTheView) {
    pane.PlaceContent(-200, -300, 1000, 1000);
    pane.RefreshRectScrollingLayer(150, 350, 100, 10);  // view part is x 200..300
    ExpectRects(pane.InvalidRegionsScrolling, {{200, 350, 52, 12}, {150, 350, 50, 12}});
    pane.RefreshTimer->Fire();
    EXPECT_EQ(pane.platformInvalidations, (std::vector<host::Rect>{{0, 50, 52, 12}}));
    ExpectRects(pane.InvalidRegionsScrolling, {{150, 350, 50, 12}});
}

// With a NaN offset, the scrolling region cannot be mapped and stays listed. The drag region and
// the infinite area are dropped without any repaint. Once the bounds are restored, the waiting
// region flushes.
TEST_F(RegionsTest, ScreenAreasWithoutAFiniteSizeNeverReachThePlatform) {
    // Broken scroll bounds: the region cannot be placed in view and waits.
    pane.PlaceContent(0, 0, 1000, 1000);
    pane.XOffset = kNaN;
    pane.RefreshRectScrollingLayer(10, 10, 5, 5);
    pane.RefreshRectDragLayer(10, 10, 5, 5);
    pane.InvalidRegions.push_back(DoubleRect::New(0, kInf, 10, 10));  // slipped past recording
    pane.RefreshTimer->Fire();
    EXPECT_TRUE(pane.platformInvalidations.empty());
    ExpectRects(pane.InvalidRegionsScrolling, {{10, 10, 7, 7}});
    EXPECT_TRUE(pane.InvalidRegionsDrag.empty());
    EXPECT_TRUE(pane.InvalidRegions.empty());

    pane.PlaceContent(0, 0, 1000, 1000);
    pane.RefreshTimer->Fire();
    EXPECT_EQ(pane.platformInvalidations, (std::vector<host::Rect>{{10, 10, 7, 7}}));
}

// layerPaints is the expected number of paint events per content layer in one run, the same for
// scrolling and drag.
struct ModeCase {
    Driftpane::Mode mode;
    double zoom;
    int layerPaints;  // paint events of each content layer in one run
};

// Layers are painted by a run only for Raster at zoom 1 and Hybrid at zoom 0.5; Vector at either
// zoom and Hybrid at zoom 1 paint none, yet each case still repaints screen areas.
TEST_F(RegionsTest, LayersAreRenderedByTheRunOnlyWhenBufferedAtTheirZoom) {
    const std::vector<ModeCase> cases = {
        {Driftpane::Mode::Vector, 1, 0},
        {Driftpane::Mode::Raster, 1, 1},
        {Driftpane::Mode::Hybrid, 1, 0},
        {Driftpane::Mode::Hybrid, 0.5, 1},
        {Driftpane::Mode::Vector, 0.5, 0},
    };
    int scrollingPaints = 0, dragPaints = 0;
    pane.events.PaintScrollingLayer = [&](host::Graphics& g, host::Graphics*, const DoubleRectPtr&, double, double,
                                          double) {
        // Paints into the overview graphics are not counted, so only the layer's own rendering is
        // measured.
        if (pane.Overviewing(g)) return true;  // the overview is rendered besides, in the modes that buffer
        return ++scrollingPaints, true;
    };
    pane.events.PaintDragLayer = [&](host::Graphics&, host::Graphics*, const DoubleRectPtr&, double, double,
                                     double) { return ++dragPaints, true; };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " zoom " << c.zoom);
        pane.setRenderMode(c.mode);
        pane.setZoom(c.zoom);
        Settle();
        scrollingPaints = dragPaints = 0;
        pane.RefreshRectScrollingLayer(10, 10, 5, 5);
        pane.RefreshRectDragLayer(30, 30, 5, 5);
        pane.RefreshTimer->Fire();
        EXPECT_EQ(scrollingPaints, c.layerPaints);
        EXPECT_EQ(dragPaints, c.layerPaints);
        EXPECT_FALSE(pane.platformInvalidations.empty());  // the screen areas are repainted in every mode
        EXPECT_TRUE(pane.InvalidRegionsScrolling.empty());
        EXPECT_TRUE(pane.InvalidRegionsDrag.empty());
    }
}

// In Raster mode each paint event records its region again. Each run paints once, ends with the
// new records listed and the timer re-armed, and flushes them only in a later run.
TEST_F(RegionsTest, ARunEndsWhenTheHostRecordsFromInsideItsPaintEvents) {
    pane.setRenderMode(Driftpane::Mode::Raster);
    Settle();
    bool recordAgain = true;
    int scrollingPaints = 0, dragPaints = 0;
    pane.events.PaintScrollingLayer = [&](host::Graphics& g, host::Graphics*, const DoubleRectPtr&, double, double,
                                          double) {
        if (pane.Overviewing(g)) return true;
        ++scrollingPaints;
        if (recordAgain) pane.RefreshRectScrollingLayer(10, 10, 5, 5);
        return true;
    };
    pane.events.PaintDragLayer = [&](host::Graphics&, host::Graphics*, const DoubleRectPtr&, double, double,
                                     double) {
        ++dragPaints;
        if (recordAgain) pane.RefreshRectDragLayer(30, 30, 5, 5);
        return true;
    };

    pane.RefreshRectScrollingLayer(10, 10, 5, 5);
    pane.RefreshRectDragLayer(30, 30, 5, 5);
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        host::VirtualClock::Advance(5);  // returns: each run ends
        EXPECT_EQ(scrollingPaints, run);
        EXPECT_EQ(dragPaints, run);
        ExpectRects(pane.InvalidRegionsScrolling, {{10, 10, 7, 7}});  // waits for the next run
        ExpectRects(pane.InvalidRegionsDrag, {{30, 30, 7, 7}});
        EXPECT_TRUE(Armed(pane));
    }

    // Once the handlers stop recording, the fourth run empties both lists and repaints drag then
    // scrolling.
    recordAgain = false;
    pane.platformInvalidations.clear();
    host::VirtualClock::Advance(5);
    EXPECT_EQ(scrollingPaints, 4);
    EXPECT_EQ(dragPaints, 4);
    EXPECT_TRUE(pane.InvalidRegionsScrolling.empty());
    EXPECT_TRUE(pane.InvalidRegionsDrag.empty());
    EXPECT_EQ(pane.platformInvalidations, (std::vector<host::Rect>{{30, 30, 7, 7}, {10, 10, 7, 7}}));
    EXPECT_FALSE(Armed(pane));
}

// A platform that repaints at once from inside its invalidation, where the
// host records again every time.
class EagerHostProbe : public testsupport::DriftpaneProbe {
public:
    // Called after each platform repaint, from inside it, when set.
    std::function<void()> onRepaint;
    void PlatformInvalidate(Int32 x, Int32 y, Int32 width, Int32 height, bool erase) override {
        DriftpaneProbe::PlatformInvalidate(x, y, width, height, erase);
        if (onRepaint) onRepaint();
    }
};

// During the first run, the repaint of the static area records into all four lists and re-arms the
// timer. The run ends without flushing them, leaving one entry in each. In the next run, the
// whole-control area from Invalidate(false) absorbs the rest into a single 0,0,100,100 repaint.
TEST(RegionsRun, ARunEndsWhenTheHostRecordsFromInsideItsRepaintAndTheNextRunFlushesIt) {
    testsupport::ScopedFakeServices services;
    EagerHostProbe pane;
    pane.setSize(100, 100);
    pane.Open();
    pane.setScrollingLayerSize(std::make_shared<host::Size>(1000, 1000));
    QuietScrollers(pane);
    pane.RefreshTimer->Fire();
    pane.platformInvalidations.clear();

    pane.onRepaint = [&] {
        pane.Invalidate(false);
        pane.RefreshRectStaticLayer(1, 1, 5, 5);
        pane.RefreshRectScrollingLayer(20, 20, 5, 5);
        pane.RefreshRectDragLayer(40, 40, 5, 5);
    };
    pane.RefreshRectStaticLayer(10, 10, 5, 5);
    host::VirtualClock::Advance(5);  // returns: the run ends
    EXPECT_EQ(pane.platformInvalidations, (std::vector<host::Rect>{{10, 10, 5, 5}}));
    EXPECT_EQ(pane.InvalidRegions.size(), 1u);
    EXPECT_EQ(pane.InvalidRegionsStatic.size(), 1u);
    EXPECT_EQ(pane.InvalidRegionsScrolling.size(), 1u);
    EXPECT_EQ(pane.InvalidRegionsDrag.size(), 1u);
    EXPECT_TRUE(Armed(pane));

    pane.onRepaint = nullptr;  // the host calms down
    pane.platformInvalidations.clear();
    host::VirtualClock::Advance(5);
    EXPECT_EQ(pane.platformInvalidations, (std::vector<host::Rect>{{0, 0, 100, 100}}));
    EXPECT_TRUE(pane.InvalidRegions.empty());
    EXPECT_TRUE(pane.InvalidRegionsStatic.empty());
    EXPECT_TRUE(pane.InvalidRegionsScrolling.empty());
    EXPECT_TRUE(pane.InvalidRegionsDrag.empty());
    EXPECT_FALSE(Armed(pane));
}

}  // namespace
