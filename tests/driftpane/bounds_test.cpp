// Scroll bounds, content size and the layout check.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driftpane/driftpane.h"
#include "geometry/doublerect.h"
#include "host/errors.h"
#include "support/driftpane_probe.h"

using Vantry::DoubleRect;
using Vantry::DoubleRectPtr;

namespace {

// ASSERT_TRUE returns from this helper only, so a nil rectangle skips the field checks while the
// calling test goes on.
void ExpectRect(const DoubleRectPtr& r, double l, double t, double w, double h) {
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->left(), l);
    EXPECT_DOUBLE_EQ(r->top(), t);
    EXPECT_DOUBLE_EQ(r->width(), w);
    EXPECT_DOUBLE_EQ(r->height(), h);
}

// A 500 x 400 control with content 1000 x 300 that logs its Scrolled and
// Resized events.
class ScrollBoundsTest : public ::testing::Test {
protected:
    // The size is set first, then the handlers, then the content size, so the content size's
    // events reach the log. The log is then cleared so each test sees only its own events.
    void SetUp() override {
        pane.setSize(500, 400);
        pane.events.Scrolled = [this] { log.push_back("Scrolled"); };
        pane.events.Resized = [this] { log.push_back("Resized"); };
        pane.setScrollingLayerSize(std::make_shared<host::Size>(1000, 300));
        log.clear();
    }

    testsupport::DriftpaneProbe pane;
    std::vector<std::string> log;
};

TEST_F(ScrollBoundsTest, ContentSizeCreatesBoundsCentredOnTheShortAxis) {
    // Content 1000 x 300 in a 500 x 400 control leaves 500 pixels of horizontal scrolling.
    // Vertically it fits and is centred at (400 - 300) / 2 = 50.
    ExpectRect(pane.scrollBounds(), 0, 50, 1000, 300);
    EXPECT_EQ(pane.ScrollMaxX(), 500);
    EXPECT_EQ(pane.ScrollMaxY(), 0);
    EXPECT_EQ(pane.XOffset, 0);
}

TEST_F(ScrollBoundsTest, SettingContentSizeRaisesScrolledThenResizedAndEmptiesRegionLists) {
    auto region = [] { return DoubleRect::New(1, 2, 3, 4); };
    pane.InvalidRegionsDrag = {region()};
    pane.InvalidRegionsScrolling = {region()};
    pane.InvalidRegions = {region()};
    pane.InvalidRegionsStatic = {region()};

    auto size = std::make_shared<host::Size>(1200, 300);
    // Scrolled comes before Resized. The drag, scrolling and general region lists are emptied,
    // while the static list keeps its entry.
    pane.setScrollingLayerSize(size);

    EXPECT_EQ(log, (std::vector<std::string>{"Scrolled", "Resized"}));
    EXPECT_EQ(pane.ScrollingLayerSize(), size);  // the caller's object
    ExpectRect(pane.scrollBounds(), 0, 50, 1200, 300);
    EXPECT_TRUE(pane.InvalidRegionsDrag.empty());
    EXPECT_TRUE(pane.InvalidRegionsScrolling.empty());
    EXPECT_TRUE(pane.InvalidRegions.empty());
    EXPECT_EQ(pane.InvalidRegionsStatic.size(), 1u);
}

TEST_F(ScrollBoundsTest, ContentSizeKeepsThePositionAndScalesByZoom) {
    pane.setScrollBounds(DoubleRect::New(-200, 50, 1000, 300));
    pane.mZoom = 2;
    // The left of -200 is kept, and the content size is scaled by zoom 2: 600 x 300 becomes 1200 x
    // 600.
    pane.setScrollingLayerSize(std::make_shared<host::Size>(600, 300));
    // The layout check then brings the top edge, now below the control's
    // top, back to it.
    ExpectRect(pane.scrollBounds(), -200, 0, 1200, 600);
}

TEST_F(ScrollBoundsTest, NilContentSizeChangesNothing) {
    DoubleRectPtr before = pane.scrollBounds();
    auto size = pane.ScrollingLayerSize();
    // A nil size is ignored: no event is raised, and neither the bounds nor the stored size
    // change.
    pane.setScrollingLayerSize(nullptr);
    EXPECT_EQ(pane.scrollBounds()->Operator_Compare(before), 0);
    EXPECT_EQ(pane.ScrollingLayerSize(), size);
    EXPECT_TRUE(log.empty());
}

TEST_F(ScrollBoundsTest, SetterKeepsTheCallersRectangleAndDoesNotClamp) {
    pane.YOffset = 123;
    DoubleRectPtr b = DoubleRect::New(-700, 0, 1000, 300);
    // The setter centres the caller's rectangle in place (top 0 becomes 50). XOffset becomes -left
    // = 700 with no clamp, and YOffset is left alone because the content fits.
    pane.setScrollBounds(b);
    ExpectRect(b, -700, 50, 1000, 300);  // the caller's rectangle is centred
    EXPECT_EQ(pane.scrollBounds()->Operator_Compare(b), 0);
    // The control keeps a rectangle of its own: changing the caller's
    // rectangle, or the one it hands out, moves nothing.
    b->setLeft(-100);
    pane.scrollBounds()->setLeft(-200);
    ExpectRect(pane.scrollBounds(), -700, 50, 1000, 300);
    EXPECT_EQ(pane.XOffset, 700);        // beyond MaxXOffset 500
    EXPECT_EQ(pane.YOffset, 123);        // content fits vertically: kept
}

TEST_F(ScrollBoundsTest, ContentAboutTheControlsWidth) {
    struct Case {
        double width, left;
        int maxXOffset;
        double expectedLeft, expectedXOffset;
    };
    const Case cases[] = {
        {501, -1, 1, -1, 1},        // one pixel to scroll: follows the left edge
        {499.6, -30, 0, 0, 0},      // fits: Floor(0.2) = 0, offset kept
        {300, -30, 0, 100, 0},      // fits: centred
        {600, 40, 100, 40, -40},    // beyond the left edge: not clamped
        {-20, 0, 0, 260, 0},        // negative size: centred as it stands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // XOffset is reset before each case, so the cases that keep the offset show it untouched
        // at 0.
        pane.XOffset = 0;
        pane.setScrollBounds(DoubleRect::New(c.left, 0, c.width, 300));
        EXPECT_EQ(pane.ScrollMaxX(), c.maxXOffset);
        EXPECT_DOUBLE_EQ(pane.scrollBounds()->left(), c.expectedLeft);
        EXPECT_DOUBLE_EQ(pane.XOffset, c.expectedXOffset);
    }
}

TEST_F(ScrollBoundsTest, OnlyANewContentSizeStartsANewScrollPastExcursion) {
    pane.NotifiedScrollPastX = pane.NotifiedScrollPastY = true;
    // A flag is cleared only on the axis whose size changed. Width 1000 to 1001 clears X, height
    // 300 to 310 clears Y, and a pure move clears neither.
    pane.setScrollBounds(DoubleRect::New(-300, 50, 1000, 300));  // moved only
    EXPECT_TRUE(pane.NotifiedScrollPastX);
    EXPECT_TRUE(pane.NotifiedScrollPastY);

    pane.setScrollBounds(DoubleRect::New(-300, 50, 1001, 300));
    EXPECT_FALSE(pane.NotifiedScrollPastX);
    EXPECT_TRUE(pane.NotifiedScrollPastY);

    pane.NotifiedScrollPastX = true;
    pane.setScrollBounds(DoubleRect::New(-300, 50, 1001, 310));
    EXPECT_TRUE(pane.NotifiedScrollPastX);
    EXPECT_FALSE(pane.NotifiedScrollPastY);
}

TEST_F(ScrollBoundsTest, EveryAssignmentRaisesScrolledEvenWithoutChange) {
    // Neither a clone of the current bounds nor the very same rectangle is compared with the old
    // value; each assignment raises Scrolled.
    pane.setScrollBounds(pane.scrollBounds()->Clone());
    pane.setScrollBounds(pane.scrollBounds());
    EXPECT_EQ(log, (std::vector<std::string>{"Scrolled", "Scrolled"}));
}

TEST_F(ScrollBoundsTest, NilBoundsAreANilObjectError) {
    DoubleRectPtr before = pane.scrollBounds();
    // A nil rectangle throws before anything is stored, so the bounds stay as they were.
    EXPECT_THROW(pane.setScrollBounds(nullptr), host::NilObjectException);
    EXPECT_EQ(pane.scrollBounds()->Operator_Compare(before), 0);
}

TEST_F(ScrollBoundsTest, BelowZoomOneTheNewlyVisiblePartIsDrawn) {
    // Content 2000 x 1600 at zoom 0.5: 1000 x 800 view pixels.
    pane.setScrollingLayerSize(std::make_shared<host::Size>(2000, 1600));
    pane.mZoom = 0.5;
    pane.ZoomRectComplete = DoubleRect::New(0, 0, 1000, 800);  // the view at (0, 0)

    // Worked through: 101 / 0.5 = 202 and 40 / 0.5 = 80, and the 500 x 400 control is 1000 x 800
    // content pixels.
    pane.setScrollBounds(DoubleRect::New(-101.5, -40.7, 1000, 800));

    // Left is Floor(101.5) / 0.5, top Floor(40.7) / 0.5; the size is that of
    // the whole control in content pixels.
    ExpectRect(pane.RelativeArea, 202, 80, 1000, 800);
    // What came into view is now part of the drawn area.
    ASSERT_TRUE(pane.ZoomRectComplete);
    // The drawn area grows to cover both the old view and the new one.
    EXPECT_TRUE(pane.ZoomRectComplete->Contains(pane.RelativeArea));
    EXPECT_TRUE(pane.ZoomRectComplete->Contains(DoubleRect::New(0, 0, 1000, 800)));
}

TEST_F(ScrollBoundsTest, BelowZoomOneTheVisiblePartIsCappedAtTheContentSize) {
    pane.setScrollingLayerSize(std::make_shared<host::Size>(600, 300));
    pane.mZoom = 0.5;
    pane.ZoomRectComplete = DoubleRect::New(0, 0, 600, 300);
    // The control's 1000 x 800 content pixels at zoom 0.5 exceed the 600 x 300 content, so the
    // area is cut to the content size.
    pane.setScrollBounds(DoubleRect::New(0, 0, 300, 150));
    ExpectRect(pane.RelativeArea, 0, 0, 600, 300);
}

TEST_F(ScrollBoundsTest, WithoutACompletedZoomAreaNothingIsDrawn) {
    pane.mZoom = 0.5;
    pane.ZoomRectComplete = nullptr;
    const DoubleRectPtr before = pane.RelativeArea;
    // Without a drawn area, the setter leaves RelativeArea as the same object and creates no drawn
    // area.
    pane.setScrollBounds(DoubleRect::New(-10, 0, 500, 150));
    EXPECT_EQ(pane.RelativeArea, before);
    EXPECT_FALSE(pane.ZoomRectComplete);
}

// ---- Layout check ----------------------------------------------------------------

TEST_F(ScrollBoundsTest, LayoutCheckRunsOncePerRealSizeChange) {
    pane.AdjustBounds();
    EXPECT_TRUE(log.empty());  // unchanged since setting the content size

    // One real size change gives one Resized however often the check runs, and the size the check
    // saw is kept in LastBounds.
    pane.setSize(600, 400);
    pane.AdjustBounds();
    pane.AdjustBounds();
    EXPECT_EQ(log, (std::vector<std::string>{"Resized"}));
    ASSERT_TRUE(pane.LastBounds);
    EXPECT_EQ(*pane.LastBounds, host::Size(600, 400));

    pane.LastBounds = nullptr;  // forces the next check
    pane.AdjustBounds();
    EXPECT_EQ(log, (std::vector<std::string>{"Resized", "Resized"}));
}

TEST_F(ScrollBoundsTest, LayoutCheckReLaysTheScrollers) {
    pane.setScrollingLayerSize(std::make_shared<host::Size>(1000, 1000));
    pane.MouseInScrollerH = pane.MouseInScrollerV = true;
    pane.setSize(600, 500);
    pane.AdjustBounds();
    // The vertical scroller sits at 600 - 10 = 590 and the horizontal one at 500 - 10 = 490. The
    // check also clears both mouse-in-scroller flags.
    EXPECT_EQ(pane.ScrollV->Left(), 600 - 8 - 2);
    EXPECT_EQ(pane.ScrollH->Top(), 500 - 8 - 2);
    // Track 496 (500 - 8 / 2): Maximum 1000 - 496 - 4.
    EXPECT_EQ(pane.ScrollV->Maximum(), 500);
    EXPECT_FALSE(pane.MouseInScrollerH);
    EXPECT_FALSE(pane.MouseInScrollerV);
}

// One vertical case: where the top of 1000 x 800 content is placed, the motion phase set for the
// vertical axis, and the control height the check then sees.
struct LayoutCase {
    const char* name;
    double top;           // of content 1000 x 800
    int moverStateY;
    int height;           // of the control after resizing
    double expectedTop;
};

class LayoutCheckTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutCheckTest, VerticalAxis) {
    const LayoutCase& c = GetParam();
    testsupport::DriftpaneProbe pane;
    pane.setSize(500, 400);
    pane.setScrollingLayerSize(std::make_shared<host::Size>(1000, 800));
    pane.setScrollBounds(DoubleRect::New(-100, c.top, 1000, 800));
    pane.MoverStateY = driftpane::KineticMotion::Phase(c.moverStateY);

    pane.setSize(500, c.height);
    pane.AdjustBounds();
    EXPECT_DOUBLE_EQ(pane.scrollBounds()->top(), c.expectedTop);
    EXPECT_DOUBLE_EQ(pane.scrollBounds()->left(), -100);  // the other axis stays
    // YOffset follows as -top only when the top moved and the content is taller than the control.
    if (c.expectedTop != c.top && c.height < 800) {
        EXPECT_DOUBLE_EQ(pane.YOffset, -c.expectedTop);
    }
}

// Worked cases: height 900 centres 800 at (900 - 800) / 2 = 50. Top -300 leaves the bottom at 500,
// above 600, so the bottoms align at 600 - 800 = -200. Top 30 goes back to 0, and top -100 at
// height 300 is in range. Phase 1 keeps the top in the bottom-edge case and phase 2 in the
// top-edge case, but centring happens even with phase 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutCheckTest,
    ::testing::Values(LayoutCase{"tallerThanContentCentres", -100, 0, 900, 50},
                      LayoutCase{"tallerThanContentCentresEvenWhileMoving", -100, 1, 900, 50},
                      LayoutCase{"bottomEdgeAboveAlignsBottoms", -300, 0, 600, -200},
                      LayoutCase{"bottomEdgeAboveWhileMovingStays", -300, 1, 600, -300},
                      LayoutCase{"beyondTopEdgeGoesBack", 30, 0, 300, 0},
                      LayoutCase{"beyondTopEdgeWhileSpringingBackStays", 30, 2, 300, 30},
                      LayoutCase{"inRangeStays", -100, 0, 300, -100}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The right edge at -300 + 800 = 500 lies left of the widened control's 700. The right edges
// therefore align at 700 - 800 = -100, and XOffset becomes 100.
TEST(LayoutCheck, HorizontalAxisAlignsTheRightEdges) {
    testsupport::DriftpaneProbe pane;
    pane.setSize(500, 400);
    pane.setScrollingLayerSize(std::make_shared<host::Size>(800, 1000));
    pane.setScrollBounds(DoubleRect::New(-300, 0, 800, 1000));
    pane.setSize(700, 400);
    pane.AdjustBounds();
    EXPECT_DOUBLE_EQ(pane.scrollBounds()->left(), -100);
    EXPECT_DOUBLE_EQ(pane.XOffset, 100);
}

// Without a content size the check does nothing: no Resized is raised, and the scroll bounds and
// LastBounds both stay nil.
TEST(LayoutCheck, BeforeAnyContentSizeNothingHappens) {
    testsupport::DriftpaneProbe pane;
    int resized = 0;
    pane.events.Resized = [&] { ++resized; };
    pane.setSize(500, 400);
    EXPECT_NO_THROW(pane.AdjustBounds());
    EXPECT_EQ(resized, 0);
    EXPECT_FALSE(pane.scrollBounds());
    EXPECT_FALSE(pane.LastBounds);
}

}  // namespace
