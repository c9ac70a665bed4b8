// Scroller fading, Show and Hide, pointer handling and closing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "driftpane/driftpane.h"
#include "geometry/doublerect.h"
#include "host/canvas.h"
#include "host/timer.h"
#include "support/driftpane_probe.h"

using Vantry::DoubleRect;
using Vantry::DoubleRectPtr;

namespace {

// Counts Invalidate calls instead of drawing, so drag tests can check whether the content was
// asked to repaint. Zoom points are ignored.
class CountingPane : public testsupport::DriftpaneProbe {
public:
    int invalidations = 0;
    void Invalidate(bool) override { ++invalidations; }
    void SetZoomPoint(const DoubleRectPtr&) override {}
};

// A vertical scroller of Size 8 on a canvas 500 x 300 with content 500 x
// 1000, recording its Refresh events.
class ScrollerInteractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        pane.setSize(500, 300);
        pane.setScrollingLayerSize(std::make_shared<host::Size>(500, 1000));
        // Stores each refreshed area by value, so the records stay valid after the scroller
        // changes its bounds.
        v.events.Refresh = [this](Scroller&, const DoubleRectPtr& area) { refreshes.push_back(*area); };
    }
    // A scroller at rest: hidden, timer off.
    void rest(testsupport::ScrollerProbe& s) {
        s.VisibleTimer->setMode(host::Timer::Mode::Off);
        s.mVisible = false;
        s.setOpacity(0);
        refreshes.clear();
    }
    // A closed scroller has no timer, so this reads false for it as well.
    bool running(testsupport::ScrollerProbe& s) {
        return s.VisibleTimer && s.VisibleTimer->mode() == host::Timer::Mode::Multiple;
    }

    CountingPane pane;
    // A vertical scroller (true) with a bar size of 8 on the counting pane.
    testsupport::ScrollerProbe v{&pane, true, 8};
    std::vector<DoubleRect> refreshes;
};

// ---- Fading ------------------------------------------------------------------

TEST_F(ScrollerInteractionTest, FadeInAndOut) {
    // Setting a maximum starts the fade in. The first tick comes after the 20 ms period of the new
    // timer, so the opacity is still 0 at 19 ms.
    v.setMaximum(200);  // first fade in: the new timer's 20 ms period
    v.setLeft(490);
    v.setTop(7);
    v.setHeight(92);
    ASSERT_TRUE(running(v));

    host::VirtualClock::Advance(19);
    EXPECT_EQ(v.Opacity(), 0);
    std::vector<int> steps;
    for (int i = 0; i < 8; ++i) {
        host::VirtualClock::Advance(i == 0 ? 1 : 10);
        steps.push_back(v.Opacity());
    }
    // The opacity rises by 10 on each 10 ms tick up to 80, with one refresh per step.
    EXPECT_EQ(steps, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80}));
    ASSERT_EQ(refreshes.size(), 8u);
    EXPECT_EQ(refreshes[0].left(), 490);
    EXPECT_EQ(refreshes[0].top(), 7);
    // The refreshed area is one pixel wider and taller than the bar: 8 becomes 9 and 92 becomes
    // 93.
    EXPECT_EQ(refreshes[0].width(), 9);
    EXPECT_EQ(refreshes[0].height(), 93);
    EXPECT_TRUE(running(v));
    // The tick after reaching 80 only stops the timer, without a refresh.
    host::VirtualClock::Advance(10);  // notices the end
    EXPECT_FALSE(running(v));
    EXPECT_EQ(v.Opacity(), 80);
    EXPECT_EQ(refreshes.size(), 8u);

    refreshes.clear();
    // Fading out first waits a 500 ms period. The timer then switches to 10 ms steps of 10, giving
    // eight steps from 70 down to 0, and one more tick stops it.
    v.setVisible(false);
    EXPECT_EQ(v.VisibleTimer->Period(), 500);
    host::VirtualClock::Advance(499);
    EXPECT_EQ(v.Opacity(), 80);
    host::VirtualClock::Advance(1);
    EXPECT_EQ(v.Opacity(), 70);
    EXPECT_EQ(v.VisibleTimer->Period(), 10);
    for (int expected = 60; expected >= 0; expected -= 10) {
        host::VirtualClock::Advance(10);
        EXPECT_EQ(v.Opacity(), expected);
    }
    EXPECT_TRUE(running(v));
    host::VirtualClock::Advance(10);
    EXPECT_FALSE(running(v));
    EXPECT_EQ(refreshes.size(), 8u);
}

// The fade in requested 100 ms into the wait still uses the 500 ms period, timed from the request:
// nothing at 599 ms after the hide, then a tick at 600. Opacity is already 80 at that tick, so it
// just ends.
TEST_F(ScrollerInteractionTest, FadeInDuringTheFadeOutWaitWaitsTheCurrentPeriod) {
    v.setMaximum(200);
    rest(v);
    v.setOpacity(80);
    v.setVisible(false);
    host::VirtualClock::Advance(100);
    v.setVisible(true);  // the period is still 500
    host::VirtualClock::Advance(499);
    EXPECT_EQ(v.Opacity(), 80);
    host::VirtualClock::Advance(1);
    EXPECT_FALSE(running(v));  // already full: the first tick ends it
    EXPECT_EQ(v.Opacity(), 80);
}

// With Autohide off, setVisible(true) is ignored while Maximum is above 0. Show(true) then sets 80
// without a timer and Hide(true) keeps it, until a zero Maximum lets Hide clear it to 0.
TEST_F(ScrollerInteractionTest, WithoutAutohideFadeRequestsAreIgnoredWhileThereIsSomethingToScroll) {
    v.setMaximum(200);
    rest(v);
    v.Autohide = false;
    v.setVisible(true);
    EXPECT_FALSE(v.Visible());
    EXPECT_FALSE(running(v));

    v.Show(true);  // shown for good
    EXPECT_EQ(v.Opacity(), 80);
    EXPECT_FALSE(running(v));
    v.Hide(true);
    EXPECT_EQ(v.Opacity(), 80);

    v.setMaximum(0);
    v.Hide(true);
    EXPECT_EQ(v.Opacity(), 0);
}

// Show(true) jumps to 80 with a single refresh of Bounds. It leaves the scroller not visible and
// starts the 500 ms wait before the fade out.
TEST_F(ScrollerInteractionTest, ShowImmediatelyFlashesAndSchedulesTheFadeOut) {
    v.setMaximum(200);
    rest(v);
    v.Show(true);
    EXPECT_EQ(v.Opacity(), 80);
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0].Operator_Compare(v.Bounds), 0);
    EXPECT_FALSE(v.Visible());
    EXPECT_TRUE(running(v));
    EXPECT_EQ(v.VisibleTimer->Period(), 500);

    // Already at full opacity: nothing at all.
    rest(v);
    v.setOpacity(80);
    v.Show(true);
    EXPECT_TRUE(refreshes.empty());
    EXPECT_FALSE(running(v));
}

// Show(false) marks the scroller visible and starts the timer, with the opacity still 0 until the
// first tick. With Maximum 0, neither form shows anything.
TEST_F(ScrollerInteractionTest, ShowAnimatedAndNothingToScroll) {
    v.setMaximum(200);
    rest(v);
    v.Show(false);
    EXPECT_TRUE(v.Visible());
    EXPECT_TRUE(running(v));
    EXPECT_EQ(v.Opacity(), 0);

    v.setMaximum(0);
    rest(v);
    v.Show(true);
    v.Show(false);
    EXPECT_EQ(v.Opacity(), 0);
    EXPECT_FALSE(running(v));
}

// Hide(true) drops to 0 without a refresh and schedules no fade.
TEST_F(ScrollerInteractionTest, HideImmediately) {
    v.setMaximum(200);
    rest(v);
    v.setOpacity(80);
    v.mVisible = true;
    v.Hide(true);
    EXPECT_EQ(v.Opacity(), 0);
    EXPECT_FALSE(v.Visible());
    EXPECT_TRUE(refreshes.empty());
    host::VirtualClock::Advance(500);
    EXPECT_FALSE(running(v));
}

// close drops the timer and may be called twice. Afterwards setVisible does nothing, while Show
// and Hide still set the opacity directly, and advancing the clock finds no timer to fire.
TEST_F(ScrollerInteractionTest, CloseStopsTheFade) {
    v.setMaximum(200);
    ASSERT_TRUE(running(v));
    v.close();
    EXPECT_FALSE(v.VisibleTimer);
    v.close();  // twice is harmless
    v.setVisible(true);
    EXPECT_EQ(v.Opacity(), 0);
    v.Show(true);  // still changes the opacity
    EXPECT_EQ(v.Opacity(), 80);
    v.Hide(true);
    EXPECT_EQ(v.Opacity(), 0);
    host::VirtualClock::Advance(1000);
}

// ---- Pointer -----------------------------------------------------------------

TEST_F(ScrollerInteractionTest, MouseMoveAcrossTheStrip) {
    v.setLeft(100);
    v.setTop(20);
    auto hand = std::make_shared<host::MouseCursor>(host::MouseCursor::Kind::Hand);
    pane.setMouseCursor(hand);

    // Nothing to scroll: never in the strip.
    v.setMaximum(0);
    rest(v);
    // With Maximum 0 no point counts as inside the strip, and the cursor is left alone.
    EXPECT_FALSE(v.MouseMove(500, 10));
    EXPECT_TRUE(refreshes.empty());
    EXPECT_EQ(pane.MouseCursor(), hand);
    EXPECT_FALSE(running(v));

    v.setMaximum(300);
    rest(v);
    // The strip starts at Left + 1: x = 100 equals Left and is outside, 101 is inside.
    EXPECT_FALSE(v.MouseMove(100, 10));  // the edge is outside
    EXPECT_FALSE(running(v));

    // Entering the strip refreshes the bar grown by one pixel on each side (99, 19, width + 2,
    // height + 2). It also clears the pane's cursor, keeps it in TempCursor and starts the fade
    // in.
    EXPECT_TRUE(v.MouseMove(101, 10));
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0].left(), 99);
    EXPECT_EQ(refreshes[0].top(), 19);
    EXPECT_EQ(refreshes[0].width(), v.Width() + 2);
    EXPECT_EQ(refreshes[0].height(), v.Height() + 2);
    EXPECT_EQ(pane.MouseCursor(), nullptr);
    EXPECT_EQ(v.TempCursor, hand);
    EXPECT_TRUE(v.Visible());
    EXPECT_TRUE(running(v));

    // Fully shown: moves in the strip change nothing.
    host::VirtualClock::Advance(200);
    ASSERT_EQ(v.Opacity(), 80);
    refreshes.clear();
    EXPECT_TRUE(v.MouseMove(400, 250));
    EXPECT_TRUE(refreshes.empty());
    EXPECT_FALSE(running(v));

    // Leaving restores the cursor and starts the wait before the fade out.
    EXPECT_FALSE(v.MouseMove(50, 250));
    EXPECT_EQ(pane.MouseCursor(), hand);
    EXPECT_FALSE(v.Visible());
    EXPECT_TRUE(running(v));
    EXPECT_EQ(v.VisibleTimer->Period(), 500);
    EXPECT_TRUE(refreshes.empty());
}

// For a horizontal bar the same rule holds on y: 280 equals Top and is outside, 281 is inside.
TEST_F(ScrollerInteractionTest, HorizontalStripIsBelowTheBarsTop) {
    testsupport::ScrollerProbe h(&pane, false, 8);
    h.setTop(280);
    h.setMaximum(100);
    EXPECT_FALSE(h.MouseMove(10, 280));
    EXPECT_TRUE(h.MouseMove(10, 281));
}

// At Maximum 200 the thumb is 92 px at Scale 1. Pressing at y 70 on a thumb at 40 keeps a 30 px
// grip without invalidating. Dragging to 90 gives Value 90 - 30 = 60, content top -60 and one
// invalidation. Drags far past either end clamp to 0 and 200.
TEST_F(ScrollerInteractionTest, DragKeepsTheGrip) {
    v.setMaximum(200);  // thumb 92, Scale 1
    v.setTop(40);
    v.setHeight(60);
    EXPECT_TRUE(v.MouseDown(300, 70));
    EXPECT_EQ(v.MouseDownY, 30);
    EXPECT_EQ(pane.invalidations, 0);

    v.MouseDrag(300, 90);
    EXPECT_EQ(v.Value(), 60);
    EXPECT_EQ(v.Top(), 60);
    EXPECT_DOUBLE_EQ(pane.scrollBounds()->top(), -60);
    EXPECT_EQ(pane.invalidations, 1);

    v.MouseDrag(300, 90);  // same place: nothing
    EXPECT_EQ(pane.invalidations, 1);
    v.MouseDrag(300, -50);
    EXPECT_EQ(v.Value(), 0);
    v.MouseDrag(300, 5000);
    EXPECT_EQ(v.Value(), 200);
}

// Value is capped at the 242 px travel for both maxima, while the content offset still reaches
// exactly -maximum.
TEST_F(ScrollerInteractionTest, DragTravelIsLimitedByTheScale) {
    // Thumb 50, travel 242. For 259 the division Maximum / Scale gives a
    // hair less than 242, which must still reach the end.
    for (int maximum : {700, 259}) {
        SCOPED_TRACE(maximum);
        v.setMaximum(maximum);
        v.setTop(0);
        v.MouseDown(300, 10);
        v.MouseDrag(300, 5000);
        EXPECT_EQ(v.Value(), 242);
        EXPECT_NEAR(pane.scrollBounds()->top(), -maximum, 1e-9);
        v.MouseDrag(300, 10);
        EXPECT_EQ(v.Value(), 0);
    }
}

// A click near a track's far end centres the thumb as far as its travel
// goes (Maximum / Scale pixels, not Maximum) and shows the content's end
// exactly; one near the start shows its start. Short thumbs, Scale above 1.
TEST_F(ScrollerInteractionTest, ClickNearEitherEndOfTheTrackStopsAtThatEnd) {
    pane.setScrollingLayerSize(std::make_shared<host::Size>(2000, 1000));
    testsupport::ScrollerProbe h(&pane, false, 8);
    struct Case {
        bool vertical;
        int maximum;
        int travel;  // thumb pixels: the track less half a bar and the 50 px thumb
    };
    for (Case c : {Case{true, 700, 242}, Case{true, 259, 242}, Case{false, 700, 442}, Case{false, 1500, 442}}) {
        SCOPED_TRACE(::testing::Message() << (c.vertical ? "vertical " : "horizontal ") << c.maximum);
        testsupport::ScrollerProbe& s = c.vertical ? v : h;
        s.setMaximum(c.maximum);
        // Scale above 1 makes the travel shorter than Maximum, which is what the case checks.
        ASSERT_GT(s.Scale, 1);
        auto edge = [&] { return c.vertical ? pane.scrollBounds()->top() : pane.scrollBounds()->left(); };
        c.vertical ? s.setTop(0) : s.setLeft(0);
        EXPECT_TRUE(s.MouseDown(495, 295));
        EXPECT_EQ(s.Value(), c.travel);
        EXPECT_EQ(edge(), -c.maximum);
        EXPECT_TRUE(c.vertical ? s.MouseDown(495, 5) : s.MouseDown(5, 295));
        EXPECT_EQ(s.Value(), 0);
        EXPECT_EQ(edge(), 0);
    }
}

// Clicking at y 250 below the thumb centres it there: 250 - 86 = 164, clamped to 120. The grip is
// half the 172 px thumb, so dragging to 251 still clamps and adds no invalidation.
TEST_F(ScrollerInteractionTest, ClickBesideAVerticalThumbCentresItThere) {
    v.setMaximum(120);  // thumb 172, Scale 1
    ASSERT_EQ(v.Height(), 172);
    v.setTop(0);
    EXPECT_TRUE(v.MouseDown(300, 250));
    EXPECT_EQ(v.Value(), 120);  // clamped
    EXPECT_EQ(v.MouseDownY, 86);
    EXPECT_EQ(pane.invalidations, 1);
    v.MouseDrag(300, 251);
    EXPECT_EQ(v.Value(), 120);
    EXPECT_EQ(pane.invalidations, 1);
}

// A horizontal click at x 5 moves the thumb to 0 and takes the grip from its new place, so a 1 px
// drag gives Value 1. A vertical click keeps a 25 px grip, so y 6 stays 0 and y 26 gives 1.
TEST_F(ScrollerInteractionTest, ClickBeforeTheThumbDiffersByAxis) {
    // Horizontal: the grip is taken from the thumb's new place.
    pane.setScrollingLayerSize(std::make_shared<host::Size>(2000, 1000));
    testsupport::ScrollerProbe h(&pane, false, 8);
    h.setMaximum(300);
    h.setLeft(100);
    h.setWidth(50);
    EXPECT_TRUE(h.MouseDown(5, 295));
    EXPECT_EQ(h.Value(), 0);
    EXPECT_EQ(h.MouseDownx, 5);
    h.MouseDrag(6, 295);
    EXPECT_EQ(h.Value(), 1);

    // Vertical: the grip stays half the thumb.
    v.setMaximum(300);
    v.setTop(100);
    v.setHeight(50);
    EXPECT_TRUE(v.MouseDown(495, 5));
    EXPECT_EQ(v.Value(), 0);
    EXPECT_EQ(v.MouseDownY, 25);
    v.MouseDrag(495, 6);
    EXPECT_EQ(v.Value(), 0);
    v.MouseDrag(495, 26);
    EXPECT_EQ(v.Value(), 1);
}

// With Scale still 0 before any layout, a drag raises no exception and leaves Value at 0.
TEST_F(ScrollerInteractionTest, DragBeforeAnyLayoutStaysAtZero) {
    testsupport::DriftpaneProbe empty;
    testsupport::ScrollerProbe s(&empty, true, 8);  // Scale still 0
    empty.setScrollingLayerSize(std::make_shared<host::Size>(10, 10));
    s.MouseDown(0, 0);
    EXPECT_NO_THROW(s.MouseDrag(0, 50));
    EXPECT_EQ(s.Value(), 0);
}

}  // namespace
