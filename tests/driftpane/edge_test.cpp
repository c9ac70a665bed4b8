// Edge scrolling: a content drag that leaves the control scrolls the
// content towards the pointer every 20 ms, and a release outside the
// control is delivered by the edge-scroll timer.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/timer.h"
#include "support/driftpane_probe.h"
#include "support/fake_services.h"

namespace {

using Vantry::DoubleRect;

class EdgePane : public testsupport::DriftpaneProbe {
public:
    int invalidations = 0;
    void Invalidate(bool) override { ++invalidations; }
};

// A scroller with a fixed scale that records the drags it gets.
class EdgeScroller : public testsupport::ScrollerProbe {
public:
    using ScrollerProbe::ScrollerProbe;
    int drags = 0;
    bool MouseDown(Int32, Int32) override { return true; }
    void MouseDrag(Int32, Int32) override { ++drags; }
    void Show(bool) override {}
};

class Edge : public ::testing::Test {
protected:
    testsupport::ScopedFakeServices services;
    EdgePane pane;
    std::shared_ptr<EdgeScroller> h, v;
    std::vector<std::string> log;

    void SetUp() override {
        pane.setBounds(30, 40, 400, 300);  // the control's place in its window
        pane.setScrollingLayerSize(std::make_shared<host::Size>(1400, 1300));  // range 0 to 1000
        h = std::make_shared<EdgeScroller>(&pane, false, 8);
        v = std::make_shared<EdgeScroller>(&pane, true, 8);
        h->Scale = v->Scale = 1;
        h->mMaximum = 20;
        v->mMaximum = 1000;
        pane.ScrollH = h;
        pane.ScrollV = v;

        auto& e = pane.events;
        e.MouseDownScrollingLayer = [](double, double) { return true; };
        e.MouseDragScrollingLayer = [this](double x, double y) { record("drag", x, y); };
        e.MouseUpScrollingLayer = [this](double x, double y) { record("up", x, y); };
        e.MouseDragOverlayLayer = [this](int x, int y) { record("drag overlay", x, y); };
        services->buttonDown = true;
        pointAt(100, 100);
    }

    void record(const char* what, double x, double y) {
        char text[64];
        std::snprintf(text, sizeof text, "%s %g,%g", what, x, y);
        log.push_back(text);
    }
    // The pointer, given in the control's coordinates (the platform reports
    // it in the window's).
    void pointAt(int x, int y) { services->pointer = host::Point(30 + x, 40 + y); }
    void place(double left, double top) {
        const auto& b = pane.scrollBounds();
        pane.setScrollBounds(DoubleRect::New(left, top, b->width(), b->height()));
    }
    // A press on the content dragged to (x, y), where the pointer now is.
    void dragTo(int x, int y) {
        pane.MouseDown(100, 100);
        pointAt(x, y);
        pane.MouseDrag(x, y);
    }
    void tick() { host::VirtualClock::Advance(20); }
    bool timerOn() const { return pane.DragScrollTimer->mode() != host::Timer::Mode::Off; }

    using Log = std::vector<std::string>;
};

TEST_F(Edge, PointerLeftOfTheControlScrollsUntilTheStartEdge) {
    place(-25, -100);
    dragTo(-10, 100);
    EXPECT_TRUE(timerOn());
    EXPECT_TRUE(log.empty());  // the timer takes the drag over

    const double lefts[] = {-15, -5, 0, 0, 0};
    // The thumb follows every step of the content.
    const int thumbValues[] = {15, 5, 0, 0, 0};
    const int thumbLefts[] = {15, 5, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        tick();
        EXPECT_EQ(pane.scrollBounds()->left(), lefts[i]);
        EXPECT_EQ(pane.scrollBounds()->top(), -100);
        EXPECT_EQ(h->mValue, thumbValues[i]) << i;
        EXPECT_EQ(h->Left(), thumbLefts[i]) << i;
    }
    EXPECT_EQ(v->mValue, 100);
    EXPECT_EQ(pane.XOffset, 0);
    // The pointer's content position under the new bounds, once per move.
    EXPECT_EQ(log, (Log{"drag 5,200", "drag -5,200", "drag -10,200"}));
    EXPECT_EQ(pane.invalidations, 3);
    EXPECT_TRUE(timerOn());
}

TEST_F(Edge, PointerRightOfTheControlStopsOnePixelShortOfTheEnd) {
    place(-995, 0);
    dragTo(410, 100);
    tick();
    tick();
    EXPECT_EQ(pane.scrollBounds()->left(), -999);  // max(1 - 1000, -1005)
    EXPECT_EQ(pane.XOffset, 999);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Edge, BeyondACornerBothAxesMoveInOneTick) {
    pane.setZoom(2);  // range 0 to 2400 and 0 to 2300
    place(-500, -500);
    dragTo(410, 320);
    tick();
    EXPECT_EQ(pane.scrollBounds()->left(), -510);
    EXPECT_EQ(pane.scrollBounds()->top(), -520);
    EXPECT_EQ(log, Log{"drag 460,420"});  // 410 / 2 + 510 / 2, 320 / 2 + 520 / 2
}

TEST_F(Edge, ThePointerOnTheFarEdgesIsStillInside) {
    place(-500, -500);
    dragTo(400, 150);
    dragTo(150, 300);
    EXPECT_FALSE(timerOn());
    EXPECT_EQ(log, (Log{"drag 900,650", "drag 650,800"}));
}

TEST_F(Edge, APressClaimedByTheOverlayIsNeverEdgeScrolled) {
    pane.events.MouseDownOverlayLayer = [](int, int) { return true; };
    dragTo(-10, 100);
    EXPECT_FALSE(timerOn());
    EXPECT_EQ(log, Log{"drag overlay -10,100"});
}

TEST_F(Edge, AReleaseOutsideIsDeliveredAtEveryTickUntilThePointerReturns) {
    place(-500, -500);
    dragTo(-10, 100);
    tick();
    ASSERT_EQ(log.size(), 1u);
    services->buttonDown = false;
    tick();
    tick();
    EXPECT_EQ(log, (Log{"drag 480,600", "up 480,600", "up 480,600"}));
    EXPECT_EQ(pane.scrollBounds()->left(), -490);  // no scrolling once released
    EXPECT_FALSE(pane.MouseDownOverlay);

    pointAt(100, 100);
    tick();
    EXPECT_FALSE(timerOn());
    tick();
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(Edge, AScrollerDragOutsideNeitherScrollsNorFollows) {
    place(-500, -500);
    pane.MouseInScrollerH = true;  // the last move was over the scroller
    dragTo(-10, 100);
    EXPECT_TRUE(timerOn());
    tick();
    EXPECT_EQ(h->drags, 0);
    EXPECT_EQ(pane.scrollBounds()->left(), -500);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(pane.invalidations, 0);

    services->buttonDown = false;
    tick();
    EXPECT_EQ(log, Log{"up 490,600"});
}

}  // namespace
