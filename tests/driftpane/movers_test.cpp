// Every public way of moving the content, driven from outside: where it
// ends, with and without reduced motion, at zoom 1 and 2, and what the host
// hears on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "driftpane/driftpane.h"
#include "geometry/doublerect.h"
#include "host/canvas.h"
#include "host/timer.h"
#include "support/fake_services.h"

namespace {

struct Mover {
    const char* name;
    bool glides;  // moves over time (else at once)
    // Moves towards content point (x, y) at the control's zoom.
    std::function<void(driftpane::Driftpane&, double x, double y)> move;
};

host::KeyInput key(host::Key k, std::uint32_t modifiers = 0) {
    host::KeyInput in;
    in.key = k;
    in.modifiers = modifiers;
    return in;
}

const Mover kMovers[] = {
    {"scrollTo", false, [](driftpane::Driftpane& p, double x, double y) { p.scrollTo(x, y); }},
    {"glideTo", true, [](driftpane::Driftpane& p, double x, double y) { p.glideTo(x, y); }},
    {"ScrollTo jump", false,
     [](driftpane::Driftpane& p, double x, double y) { p.ScrollTo(x * p.Zoom(), y * p.Zoom(), false); }},
    {"ScrollTo glide", true,
     [](driftpane::Driftpane& p, double x, double y) { p.ScrollTo(x * p.Zoom(), y * p.Zoom(), true); }},
    {"scrollTo content jump", false,
     [](driftpane::Driftpane& p, double x, double y) {
         p.scrollTo(x, y, driftpane::Driftpane::Units::Content, driftpane::Driftpane::Motion::Jump);
     }},
    {"scrollTo view glide", true,
     [](driftpane::Driftpane& p, double x, double y) {
         p.scrollTo(x * p.Zoom(), y * p.Zoom(), driftpane::Driftpane::Units::View,
                    driftpane::Driftpane::Motion::Glide);
     }},
    // The area's far corner at the view's far corner.
    {"ensureVisible", false,
     [](driftpane::Driftpane& p, double x, double y) {
         const double w = p.Width() / p.Zoom(), h = p.Height() / p.Zoom();
         p.ensureVisible(Vantry::DoubleRect(x + w - 10, y + h - 10, 10, 10));
     }},
};

class Movers : public ::testing::Test {
protected:
    void SetUp() override {
        pane.setSize(400, 300);
        pane.setScrollingLayerSize(std::make_shared<host::Size>(1400, 1300));
        pane.OpenControl();
        pane.events.Scrolled = [this] { heard.push_back({pane.ScrollX(), pane.ScrollY()}); };
        pane.events.ZoomChanged = [this] { zooms.push_back({pane.ScrollX(), pane.ScrollY()}); };
    }
    // Runs the clock until the content has been still for a while.
    void settle() {
        for (int still = 0, step = 0; still < 50 && step < 2000; ++step) {
            const double x = pane.ScrollX(), y = pane.ScrollY();
            host::VirtualClock::Advance(10);
            still = x == pane.ScrollX() && y == pane.ScrollY() ? still + 1 : 0;
        }
    }
    struct Position {
        double x, y;
    };
    testsupport::ScopedFakeServices services;
    driftpane::Driftpane pane;
    std::vector<Position> heard;  // the position each Scrolled saw
    std::vector<Position> zooms;  // the position each ZoomChanged saw
};

TEST_F(Movers, EveryMoverEndsOnItsTargetWithAndWithoutReducedMotion) {
    for (const Mover& m : kMovers)
        for (bool reduced : {false, true})
            for (double zoom : {1.0, 2.0}) {
                SCOPED_TRACE(std::string(m.name) + (reduced ? ", reduced motion" : "") + ", zoom " +
                             std::to_string(zoom));
                pane.setZoom(zoom);
                pane.scrollTo(0, 0);
                pane.setReducedMotion(reduced);
                settle();
                heard.clear();
                m.move(pane, 500, 400);
                if (!m.glides) {
                    EXPECT_EQ(heard.size(), 1u) << "a jump is one move";
                }
                settle();
                EXPECT_EQ(pane.ScrollX(), 500 * zoom);
                EXPECT_EQ(pane.ScrollY(), 400 * zoom);
                ASSERT_FALSE(heard.empty());
                EXPECT_EQ(heard.back().x, pane.ScrollX());
                EXPECT_EQ(heard.back().y, pane.ScrollY());
            }
}

// A glide aimed elsewhere midway (a key pressed during a fling) replaces
// the one under way and still lands exactly on its own target.
TEST_F(Movers, AGlideRetargetedMidwayEndsOnTheNewTarget) {
    for (const Mover& m : kMovers) {
        if (!m.glides) continue;
        SCOPED_TRACE(m.name);
        pane.scrollTo(0, 0);
        settle();
        pane.glideTo(1000, 1000);
        host::VirtualClock::Advance(50);
        ASSERT_GT(pane.ScrollX(), 0);
        m.move(pane, 300, 200);
        settle();
        EXPECT_EQ(pane.ScrollX(), 300);
        EXPECT_EQ(pane.ScrollY(), 200);
    }
}

TEST_F(Movers, KeysToTheCornersEndExactlyThere) {
    struct Case {
        const char* name;
        host::KeyInput in;
        double x, y;  // the end, as a part of the scroll range
    };
    const Case cases[] = {
        {"End", key(host::Key::End), 0.5, 1},
        {"Home", key(host::Key::Home), 0.5, 0},
        {"Ctrl+End", key(host::Key::End, host::ControlKey), 1, 1},
        {"Ctrl+Home", key(host::Key::Home, host::ControlKey), 0, 0},
    };
    for (const Case& c : cases)
        for (bool reduced : {false, true})
            for (double zoom : {1.0, 2.0}) {
                SCOPED_TRACE(std::string(c.name) + (reduced ? ", reduced motion" : "") + ", zoom " +
                             std::to_string(zoom));
                pane.setZoom(zoom);
                const double rangeX = 1400 * zoom - 400, rangeY = 1300 * zoom - 300;
                pane.ScrollTo(rangeX / 2, rangeY / 2, false);
                pane.setReducedMotion(reduced);
                settle();
                EXPECT_TRUE(pane.KeyDown(c.in));
                settle();
                EXPECT_EQ(pane.ScrollX(), c.x * rangeX);
                EXPECT_EQ(pane.ScrollY(), c.y * rangeY);
            }
}

// An axis given no finite coordinate stays where it is; a jump brings it
// back within the range when it was left beyond an edge.
TEST_F(Movers, AnAxisWithoutAFiniteCoordinateStaysWithinItsRange) {
    pane.setScrollBounds(Vantry::DoubleRect::New(50, -300, 1400, 1300));  // 50 px beyond the left edge
    pane.scrollTo(std::nan(""), 200);
    EXPECT_EQ(pane.ScrollX(), 0);
    EXPECT_EQ(pane.ScrollY(), 200);
    pane.scrollTo(300, std::numeric_limits<double>::infinity());
    EXPECT_EQ(pane.ScrollX(), 300);
    EXPECT_EQ(pane.ScrollY(), 200);
    pane.scrollTo(std::nan(""), 500, driftpane::Driftpane::Units::Content, driftpane::Driftpane::Motion::Glide);
    settle();
    EXPECT_EQ(pane.ScrollX(), 300);
    EXPECT_EQ(pane.ScrollY(), 500);
}

// A host that closed the control from one of its events may still call a
// mover on its way out: the content moves, and nothing is thrown.
TEST_F(Movers, EveryMoverStillWorksAfterClose) {
    pane.Close();
    for (const Mover& m : kMovers) {
        SCOPED_TRACE(m.name);
        pane.scrollTo(0, 0);
        EXPECT_NO_THROW(m.move(pane, 300, 200));
        EXPECT_EQ(pane.ScrollX(), 300);
        EXPECT_EQ(pane.ScrollY(), 200);
    }
}

TEST_F(Movers, ZoomAtIsOneChangeHeardOnceWithItsFinalPosition) {
    pane.scrollTo(500, 400);
    heard.clear();
    pane.ZoomAt(0.5, 100, 50);  // content point (600, 450) stays under (100, 50)
    EXPECT_EQ(pane.Zoom(), 0.5);
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_EQ(zooms.size(), 1u);
    for (const Position& p : {heard[0], zooms[0]}) {
        EXPECT_EQ(p.x, pane.ScrollX());
        EXPECT_EQ(p.y, pane.ScrollY());
    }
    EXPECT_EQ(pane.ScrollX(), 600 * 0.5 - 100);
    EXPECT_EQ(pane.ScrollY(), 450 * 0.5 - 50);
}

}  // namespace
