// Routing of pointer, wheel and drop input to the scrollers and the layers,
// and the wheel's law of velocity.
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

// A scroller whose strip is a fixed band along one edge of a 400 x 300
// control, recording what the canvas hands it.
class StripScroller : public Scroller {
public:
    // The orientation goes both to Scroller and to isVertical, which MouseMove uses to choose
    // which strip answers.
    StripScroller(Driftpane* parent, bool vertical) : Scroller(parent, vertical, 8), isVertical(vertical) {}
    bool isVertical;
    // MouseDown returns this, and the pane passes it back as its own answer to the press (see the
    // first press in TheLastMoveDecidesWhichScrollerTakesThePress).
    bool pressAnswer = true;
    std::vector<std::string> calls;

    // The strip is the last ten columns (x 390 to 399) for the vertical scroller and the last ten
    // rows (y 290 to 299) for the horizontal one. For example, (100, 295) hits only the horizontal
    // strip and (395, 100) only the vertical one.
    bool MouseMove(Int32 x, Int32 y) override { return isVertical ? x >= 390 : y >= 290; }
    bool MouseDown(Int32 x, Int32 y) override {
        calls.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        return pressAnswer;
    }
    void MouseDrag(Int32 x, Int32 y) override {
        calls.push_back("drag " + std::to_string(x) + "," + std::to_string(y));
    }
    void Show(bool) override {}
};

class Input : public ::testing::Test {
protected:
    testsupport::ScopedFakeServices services;
    testsupport::DriftpaneProbe pane;
    std::shared_ptr<StripScroller> h, v;
    std::vector<std::string> log;

    void SetUp() override {
        pane.setSize(400, 300);
        // Content of 1400 x 1300 in a 400 x 300 control gives each axis a scroll range of 0 to
        // 1000.
        pane.setScrollingLayerSize(std::make_shared<host::Size>(1400, 1300));
        h = std::make_shared<StripScroller>(&pane, false);
        v = std::make_shared<StripScroller>(&pane, true);
        pane.ScrollH = h;
        pane.ScrollV = v;
        services->pointer = host::Point(200, 150);  // inside: no edge scrolling
        // A left of -100 and a top of -40 add 100 and 40 to control coordinates to give content
        // coordinates, so (10, 20) becomes (110, 60).
        place(-100, -40);
    }

    // Only the origin moves; width and height are taken from the current bounds. A negative left
    // or top means the content is scrolled that far in.
    void place(double left, double top) {
        const auto& b = pane.scrollBounds();
        pane.setScrollBounds(DoubleRect::New(left, top, b->width(), b->height()));
    }

    void record(const std::string& what, double x, double y) {
        char text[96];
        // With %g, whole doubles print without decimals, so a log line reads "move scrolling
        // 110,60" and not "110.000000".
        std::snprintf(text, sizeof text, "%s %g,%g", what.c_str(), x, y);
        log.push_back(text);
    }

    // Handlers on every layer event; the Boolean ones answer `answer`.
    void listen(bool overlayAnswer, bool scrollingAnswer) {
        auto& e = pane.events;
        // [=] copies the two answers into each lambda, so the handlers keep them after listen
        // returns; calling listen again replaces every handler.
        e.MouseMoveOverlayLayer = [=, this](int x, int y) { record("move overlay", x, y); return overlayAnswer; };
        e.MouseMoveScrollingLayer = [=, this](double x, double y) {
            record("move scrolling", x, y);
            return scrollingAnswer;
        };
        e.MouseDownOverlayLayer = [=, this](int x, int y) { record("down overlay", x, y); return overlayAnswer; };
        e.MouseDownScrollingLayer = [=, this](double x, double y) {
            record("down scrolling", x, y);
            return scrollingAnswer;
        };
        e.MouseDragOverlayLayer = [this](int x, int y) { record("drag overlay", x, y); };
        e.MouseDragScrollingLayer = [this](double x, double y) { record("drag scrolling", x, y); };
        e.MouseUpOverlayLayer = [this](int x, int y) { record("up overlay", x, y); };
        e.MouseUpScrollingLayer = [this](double x, double y) { record("up scrolling", x, y); };
    }

    using Log = std::vector<std::string>;
};

TEST_F(Input, MovesGoToTheOverlayThenTheScrollingLayerOncePerPosition) {
    listen(false, true);
    pane.MouseMove(10, 20);
    // The overlay answered false, so the first move also reached the scrolling layer, shifted by
    // (100, 40).
    pane.MouseMove(10, 20);  // same position: ignored
    EXPECT_EQ(log, (Log{"move overlay 10,20", "move scrolling 110,60"}));

    // The overlay keeps a move from the scrolling layer.
    log.clear();
    listen(true, true);
    pane.MouseMove(11, 20);
    EXPECT_EQ(log, Log{"move overlay 11,20"});

    // With a button down moves are not ours to route.
    log.clear();
    services->buttonDown = true;
    // While a button is down the move is neither routed nor recorded, which is why lastmx keeps
    // the 11 from the previous move.
    pane.MouseMove(12, 20);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(pane.lastmx, 11);
}

TEST_F(Input, TheLastMoveDecidesWhichScrollerTakesThePress) {
    listen(true, true);
    // The overlay would claim this move, yet the log stays empty: a position inside a scroller
    // strip is not routed to the layers.
    pane.MouseMove(100, 295);  // over the horizontal scroller
    EXPECT_TRUE(pane.MouseInScrollerH);
    EXPECT_FALSE(pane.MouseInScrollerV);
    EXPECT_TRUE(log.empty());

    h->pressAnswer = false;
    // The press goes to the scroller chosen by the last move, wherever the press lands, and that
    // scroller's false becomes the pane's answer.
    EXPECT_FALSE(pane.MouseDown(50, 50));  // the press position does not matter
    pane.MouseDrag(60, 55);
    EXPECT_EQ(h->calls, (std::vector<std::string>{"down 50,50", "drag 60,55"}));

    pane.MouseMove(395, 100);  // over the vertical scroller
    EXPECT_FALSE(pane.MouseInScrollerH);
    EXPECT_TRUE(pane.MouseInScrollerV);
    EXPECT_TRUE(pane.MouseDown(395, 100));
    EXPECT_EQ(v->calls, std::vector<std::string>{"down 395,100"});

    pane.MouseMove(100, 100);  // back over the content
    EXPECT_FALSE(pane.MouseInScrollerH);
    EXPECT_FALSE(pane.MouseInScrollerV);
    log.clear();
    // After a move back over the content, the press goes to the layers again and neither
    // scroller's call count grows.
    pane.MouseDown(100, 100);
    EXPECT_EQ(log, Log{"down overlay 100,100"});
    EXPECT_EQ(h->calls.size(), 2u);
    EXPECT_EQ(v->calls.size(), 1u);
}

TEST_F(Input, APressClaimedByTheOverlayKeepsItsDragsAndRelease) {
    listen(true, false);
    // The overlay claimed the press, so MouseDownOverlay is set and sends the drag and the release
    // to the overlay until the release clears it.
    EXPECT_TRUE(pane.MouseDown(30, 40));
    EXPECT_TRUE(pane.MouseDownOverlay);
    pane.MouseDrag(35, 45);
    pane.MouseUp(36, 46);
    EXPECT_EQ(log, (Log{"down overlay 30,40", "drag overlay 35,45", "up overlay 36,46"}));
    EXPECT_FALSE(pane.MouseDownOverlay);

    // Otherwise the scrolling layer gets the press, in content coordinates,
    // and its answer is the control's.
    log.clear();
    listen(false, true);
    // The overlay is still asked first and refuses, so the scrolling layer gets the press at (130,
    // 80), which is (30, 40) plus (100, 40).
    EXPECT_TRUE(pane.MouseDown(30, 40));
    EXPECT_FALSE(pane.MouseDownOverlay);
    pane.MouseDrag(37, 47);
    pane.MouseUp(36, 46);
    EXPECT_EQ(log, (Log{"down overlay 30,40", "down scrolling 130,80", "drag scrolling 137,87", "up scrolling 136,86"}));

    // This clears every handler, so no layer answers the press.
    pane.events = {};
    EXPECT_FALSE(pane.MouseDown(30, 40));  // nobody wants the press
}

TEST_F(Input, AReleaseOverAScrollerRaisesNoRelease) {
    listen(true, false);
    pane.MouseDown(30, 40);
    log.clear();
    // Both release points lie in scroller strips, so no layer hears a release and the overlay's
    // press flag stays set.
    pane.MouseUp(100, 295);
    pane.MouseUp(395, 100);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(pane.MouseDownOverlay);
}

TEST_F(Input, DragsOnTheEdgeOrRepeatedAreNotRemembered) {
    listen(false, true);
    pane.MouseDown(100, 100);
    log.clear();
    pane.MouseDrag(50, 60);
    // A drag to a new position is remembered in LastX and LastY; the repeat that follows matches
    // them and is dropped.
    EXPECT_EQ(pane.LastX, 50);
    EXPECT_EQ(pane.LastY, 60);
    pane.MouseDrag(50, 60);  // same position: ignored
    EXPECT_EQ(log.size(), 1u);

    // On the edge: delivered, but not remembered.
    pane.MouseDrag(0, 70);
    pane.MouseDrag(400, 300);
    EXPECT_EQ(pane.LastX, 50);
    EXPECT_EQ(pane.LastY, 70);
    EXPECT_EQ(log, (Log{"drag scrolling 150,100", "drag scrolling 100,110", "drag scrolling 500,340"}));
}

TEST_F(Input, ScrollingLayerCoordinatesFollowZoomAndScrollPosition) {
    listen(false, true);
    pane.setZoom(2);
    // With zoom 2 the control coordinate and the scroll offset are both halved before they are
    // added.
    place(-100, -60);
    pane.MouseDown(50, 70);
    EXPECT_EQ(log.back(), "down scrolling 75,65");  // 50 / 2 + 100 / 2, 70 / 2 + 60 / 2
}

// ---- Wheel ----------------------------------------------------------------

class Wheel : public Input {
protected:
    void SetUp() override {
        Input::SetUp();
        place(-500, -500);
        pane.Friction = 0;  // the velocity stays as the wheel left it
    }
    // Both axes are checked through MoverTimerX here; in the Returning tests this same timer is
    // switched on before vertical motion too.
    bool timerOn() const { return pane.MoverTimerX->mode() != host::Timer::Mode::Off; }
};

TEST_F(Wheel, CumulativeStepsAddUpAndTheFirstStepFollowsAtOnce) {
    // Each vertical notch adds 5 to YVelocity (5, 10, 15), and the offset moves by the new
    // velocity straight away: 500 + 5 + 10 + 15 = 530.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(pane.MouseWheel(100, 100, 0, 1));
    EXPECT_EQ(pane.YVelocity, 15);
    EXPECT_EQ(pane.YOffset, 530);  // 5 + 10 + 15: each step moved at once
    EXPECT_TRUE(timerOn());

    // Each horizontal notch adds only 1: 500 + 1 + 2 + 3 = 506. With no friction, the vertical
    // axis advanced 15 on each of these three calls, giving 530 + 45 = 575.
    for (int i = 0; i < 3; ++i) pane.MouseWheel(100, 100, 1, 0);
    EXPECT_EQ(pane.XVelocity, 3);
    EXPECT_EQ(pane.XOffset, 506);
    EXPECT_EQ(pane.YOffset, 575);  // the vertical glide went on meanwhile
}

TEST_F(Wheel, NonCumulativeVelocityOnlyFollowsAStepBeyondIt) {
    pane.CumulativeScrolling = false;
    struct Case {
        bool vertical;
        double before;
        int delta;
        double after;
    };
    // With CumulativeScrolling off, the step's delta replaces the velocity only if it points the
    // other way or lies further out in the same direction; 5 then 3 keeps 5, 5 then 8 gives 8, and
    // 5 then -2 gives -2.
    for (Case c : {Case{true, 5, 3, 5}, Case{true, 5, 8, 8}, Case{true, 5, -2, -2}, Case{true, -5, -3, -5},
                   Case{false, 5, 3, 5}, Case{false, 5, 8, 8}, Case{false, -5, -9, -9}}) {
        SCOPED_TRACE(::testing::Message() << c.vertical << " " << c.before << " " << c.delta);
        place(-500, -500);
        pane.XVelocity = c.vertical ? 0 : c.before;
        pane.YVelocity = c.vertical ? c.before : 0;
        pane.MouseWheel(100, 100, c.vertical ? 0 : c.delta, c.vertical ? c.delta : 0);
        EXPECT_EQ(c.vertical ? pane.YVelocity : pane.XVelocity, c.after);
    }
}

TEST_F(Wheel, StepsThatCannotScrollAddNothing) {
    // A consumed step, a step with a button down, and a step on an axis
    // where the content fits the control.
    pane.events.MouseWheelOverlayLayer = [](int, int, int, int) { return true; };
    // The overlay consumes the step, so it adds no velocity on either axis.
    pane.MouseWheel(100, 100, 1, 1);
    pane.events = {};
    double seenX = 0, seenY = 0;
    pane.events.MouseWheelScrollingLayer = [&](double x, double y, int, int) {
        seenX = x, seenY = y;
        return true;
    };
    pane.MouseWheel(100, 100, 1, 1);
    // The scrolling layer receives content coordinates: 100 plus the 500 set by place.
    EXPECT_EQ(seenX, 600);
    EXPECT_EQ(seenY, 600);
    pane.events = {};
    services->buttonDown = true;
    // With a button down the step still reports true, but nothing moves and the timer stays off.
    EXPECT_TRUE(pane.MouseWheel(100, 100, 1, 1));
    services->buttonDown = false;
    EXPECT_EQ(pane.XVelocity, 0);
    EXPECT_EQ(pane.YVelocity, 0);
    EXPECT_FALSE(timerOn());

    // A height of 200 is below the control's 300, so the vertical axis has no range and a vertical
    // step adds nothing.
    pane.setScrollingLayerSize(std::make_shared<host::Size>(1400, 200));  // centred vertically
    pane.MouseWheel(100, 100, 0, 1);
    EXPECT_EQ(pane.YVelocity, 0);
    EXPECT_FALSE(timerOn());
}

TEST_F(Wheel, AnOffsetLeftBeyondTheStartAtRestIsCleared) {
    pane.XOffset = -5;
    pane.YOffset = -7;
    // X is at rest, so its -5 is reset to 0 even though the overlay consumed the step; Y still has
    // velocity, so its -7 is kept.
    pane.YVelocity = 1;  // this axis still moves: its offset stays
    pane.events.MouseWheelOverlayLayer = [](int, int, int, int) { return true; };
    pane.MouseWheel(100, 100, 1, 1);
    EXPECT_EQ(pane.XOffset, 0);
    EXPECT_EQ(pane.YOffset, -7);
}

TEST_F(Wheel, StepsPushingBeyondAReportedEdgeAreIgnoredAndTurningBackLeavesTheExcursion) {
    pane.Friction = 20;
    // Springing back from 20 pixels beyond the top edge, reported.
    place(-500, 20);
    // This state is a spring-back already under way: top 20 is 20 pixels beyond the start edge,
    // the excursion has been reported, and the timer is running.
    pane.MoverStateY = driftpane::KineticMotion::Phase::Returning;
    pane.NotifiedScrollPastY = true;
    pane.YVelocity = -1;
    pane.MoverTimerX->setMode(host::Timer::Mode::Multiple);

    // The step further up adds nothing. One spring-back step still ran, shrinking the excursion
    // from 20 to 16.
    pane.MouseWheel(100, 100, 0, -1);  // further up: ignored, the spring-back goes on
    EXPECT_EQ(pane.YVelocity, -0.5);
    EXPECT_EQ(pane.YOffset, -16);

    // A step back toward the range ends the excursion: the offset snaps to the edge, the axis
    // rests and the timer stops, so advancing the clock moves nothing.
    pane.MouseWheel(100, 100, 0, 1);  // back down: leaves the excursion
    EXPECT_EQ(pane.YOffset, 0);
    EXPECT_EQ(pane.scrollBounds()->top(), 0);  // at once, and it stays there
    host::VirtualClock::Advance(10);
    EXPECT_EQ(pane.scrollBounds()->top(), 0);
    EXPECT_EQ(pane.MoverStateY, driftpane::KineticMotion::Phase::Rest);
    EXPECT_FALSE(timerOn());

    // The same at the far end of the horizontal axis (range 0 to 1000).
    place(-1020, 0);
    pane.MoverStateX = driftpane::KineticMotion::Phase::Returning;
    pane.NotifiedScrollPastX = true;
    pane.XVelocity = 0;
    pane.MoverTimerX->setMode(host::Timer::Mode::Multiple);
    // As at the top edge, the push outward is ignored and the excursion shrinks from 20 to 16.
    pane.MouseWheel(100, 100, 1, 0);  // further right: ignored
    EXPECT_EQ(pane.XVelocity, 0);
    EXPECT_EQ(pane.XOffset, 1016);
    // The step back snaps the offset to 1000, the far edge, where it stays after the clock
    // advances.
    pane.MouseWheel(100, 100, -1, 0);
    EXPECT_EQ(pane.XOffset, 1000);
    EXPECT_EQ(pane.scrollBounds()->left(), -1000);
    host::VirtualClock::Advance(10);
    EXPECT_EQ(pane.scrollBounds()->left(), -1000);
}

// ---- Drag and drop --------------------------------------------------------

TEST_F(Input, TheLayerThatTookTheDragGetsTheDrop) {
    struct Case {
        int taker;  // -1 nobody, 0 the control, 1 the overlay, 2 the scrolling layer
        bool answer;
        const char* drop;
    };
    // Each case names the handler that accepts the drag; with no taker, the control's DropObject
    // gets the drop and DragOver returns false.
    for (Case c : {Case{-1, false, "control"}, Case{0, true, "control"}, Case{1, true, "overlay"},
                   Case{2, true, "scrolling"}}) {
        SCOPED_TRACE(c.taker);
        std::vector<std::string> seen;
        auto& e = pane.events;
        e.DragOver = [&](int, int, host::DragItem&, int) { return c.taker == 0; };
        e.DragOverOverlayLayer = [&](int, int, host::DragItem&, int) { return c.taker == 1; };
        e.DragOverScrollingLayer = [&](double x, double y, host::DragItem&, int action) {
            seen.push_back(std::to_string(int(x)) + "," + std::to_string(int(y)) + " " + std::to_string(action));
            return c.taker == 2;
        };
        e.DropObject = [&](host::DragItem&, int) { seen.push_back("control"); };
        e.DropObjectOverlayLayer = [&](host::DragItem&, int) { seen.push_back("overlay"); };
        e.DropObjectScrollingLayer = [&](host::DragItem&, int) { seen.push_back("scrolling"); };

        host::DragItem item;
        EXPECT_EQ(pane.DragOver(10, 20, item, 1), c.answer);
        pane.DropObject(item, 1);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), c.drop);
        // When no one takes the drag, or the scrolling layer does, the first entry is the
        // scrolling layer's query in content coordinates, (10, 20) + (100, 40), with action 1.
        if (c.taker < 0 || c.taker == 2) {
            EXPECT_EQ(seen.front(), "110,60 1");
        }
    }
}

}  // namespace
