// Real Qt input through the canvas widget: wheel notches and trackpad
// swipes start glides that come to rest, the trackpad's momentum phase adds
// nothing, and mouse presses, drags and releases reach the layer events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "host/timer.h"
#include "support/driftpane_probe.h"
#include "support/fake_services.h"

namespace {

using Vantry::DoubleRect;

class QtInput : public ::testing::Test {
protected:
    testsupport::ScopedFakeServices services;
    testsupport::DriftpaneProbe pane;
    int wheelSteps = 0;

    void SetUp() override {
        pane.setSize(400, 300);
        pane.OpenControl();
        pane.setScrollingLayerSize(std::make_shared<host::Size>(1400, 1300));  // range 0 to 1000
        pane.setScrollBounds(DoubleRect::New(-500, -500, 1400, 1300));
        services->pointer = host::Point(200, 150);
        // Sees every step that reaches the control, consumes none.
        pane.events.MouseWheelOverlayLayer = [this](int, int, int, int) {
            ++wheelSteps;
            return false;
        };
    }
    void TearDown() override { pane.CloseControl(); }

    void wheel(QPoint pixelDelta, QPoint angleDelta, Qt::ScrollPhase phase) {
        QWheelEvent e(QPointF(200, 150), QPointF(200, 150), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
                      phase, false);
        QApplication::sendEvent(pane.widget(), &e);
    }
    void mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(x, y), QPointF(x, y), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(pane.widget(), &e);
    }

    bool timerOn() const { return pane.MoverTimerX->mode() != host::Timer::Mode::Off; }

    // Lets the glide run out; true when the timer stopped.
    bool settle() {
        for (int i = 0; i < 2000 && timerOn(); ++i) host::VirtualClock::Advance(10);
        return !timerOn();
    }
};

TEST_F(QtInput, AWheelNotchStartsAGlideThatComesToRest) {
    struct Case {
        QPoint angle;
        bool vertical;
        double velocity;  // right after the notch's first step
    };
    // A notch towards the user scrolls down: 3 vertical steps (velocity 15)
    // or, sideways, 15 horizontal ones.
    for (Case c : {Case{QPoint(0, -120), true, 12}, Case{QPoint(-120, 0), false, 12}}) {
        SCOPED_TRACE(c.vertical);
        pane.setScrollBounds(DoubleRect::New(-500, -500, 1400, 1300));
        wheel(QPoint(), c.angle, Qt::NoScrollPhase);
        EXPECT_EQ(wheelSteps, 1);
        wheelSteps = 0;
        EXPECT_TRUE(timerOn());
        EXPECT_DOUBLE_EQ(c.vertical ? pane.YVelocity : pane.XVelocity, c.velocity);  // 15, less 20 percent
        EXPECT_DOUBLE_EQ(c.vertical ? pane.YOffset : pane.XOffset, 515);

        ASSERT_TRUE(settle());
        EXPECT_EQ(pane.MoverStateX, driftpane::KineticMotion::Phase::Rest);
        EXPECT_EQ(pane.MoverStateY, driftpane::KineticMotion::Phase::Rest);
        const double offset = c.vertical ? pane.YOffset : pane.XOffset;
        EXPECT_NEAR(offset, 575, 0.01);  // 5 times the velocity of 15
        EXPECT_EQ(c.vertical ? pane.scrollBounds()->top() : pane.scrollBounds()->left(), -offset);
    }
}

TEST_F(QtInput, ATrackpadSwipeGlidesOnItsOwnAndItsMomentumStreamAddsNothing) {
    // The fingers move the content up by 200 pixels in ten events of 20.
    wheel(QPoint(), QPoint(), Qt::ScrollBegin);
    for (int i = 0; i < 10; ++i) wheel(QPoint(0, -20), QPoint(0, -20), Qt::ScrollUpdate);
    wheel(QPoint(), QPoint(), Qt::ScrollEnd);
    EXPECT_EQ(wheelSteps, 10);
    EXPECT_TRUE(timerOn());
    EXPECT_GT(pane.YVelocity, 0);
    EXPECT_EQ(pane.XVelocity, 0);

    // The system's own momentum stream after the fingers have left: the
    // control is gliding already, so none of it arrives.
    const double velocity = pane.YVelocity, offset = pane.YOffset;
    for (int i = 0; i < 30; ++i) wheel(QPoint(0, -15), QPoint(0, -15), Qt::ScrollMomentum);
    EXPECT_EQ(wheelSteps, 10);
    EXPECT_EQ(pane.YVelocity, velocity);
    EXPECT_EQ(pane.YOffset, offset);

    ASSERT_TRUE(settle());
    EXPECT_EQ(pane.MoverStateY, driftpane::KineticMotion::Phase::Rest);
    EXPECT_GT(pane.YOffset, offset);
    EXPECT_LE(pane.YOffset, 1000);
    EXPECT_EQ(pane.scrollBounds()->top(), -pane.YOffset);
}

TEST_F(QtInput, FineTrackpadMovementsCarryOverAndSwipingPastTheEndSpringsBack) {
    // Fifteen pixels at a time: the remainders add up to whole steps for
    // the layers, while the content follows the fingers to the end and no
    // further.
    std::vector<bool> past;
    pane.events.ScrollPastY = [&](bool atStart) { past.push_back(atStart); };
    pane.setScrollBounds(DoubleRect::New(-500, -980, 1400, 1300));
    for (int i = 0; i < 8; ++i) {
        host::VirtualClock::Advance(10);
        wheel(QPoint(0, -15), QPoint(0, -15), Qt::ScrollUpdate);
    }
    EXPECT_EQ(wheelSteps, 6);  // 120 pixels, 20 to a vertical step
    EXPECT_EQ(pane.YOffset, 1000);
    EXPECT_TRUE(past.empty());

    // Lifted while still moving: the glide runs beyond the end and springs back.
    wheel(QPoint(), QPoint(), Qt::ScrollEnd);
    ASSERT_TRUE(settle());
    EXPECT_EQ(past, std::vector<bool>{false});
    EXPECT_EQ(pane.YOffset, 1000);
    EXPECT_EQ(pane.scrollBounds()->top(), -1000);
    EXPECT_EQ(pane.MoverStateY, driftpane::KineticMotion::Phase::Rest);
}

TEST_F(QtInput, PressDragAndReleaseReachTheScrollingLayer) {
    std::vector<std::string> log;
    auto note = [&](const char* what, double x, double y) {
        log.push_back(std::string(what) + " " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    };
    bool wantPress = true;
    pane.events.MouseMoveScrollingLayer = [&](double x, double y) { note("move", x, y); return false; };
    pane.events.MouseDownScrollingLayer = [&](double x, double y) { note("down", x, y); return wantPress; };
    pane.events.MouseDragScrollingLayer = [&](double x, double y) { note("drag", x, y); };
    pane.events.MouseUpScrollingLayer = [&](double x, double y) { note("up", x, y); };

    mouse(QEvent::MouseMove, 100, 90, Qt::NoButton, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, 100, 100, Qt::LeftButton, Qt::LeftButton);
    services->buttonDown = true;
    services->pointer = host::Point(120, 130);
    mouse(QEvent::MouseMove, 120, 130, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 120, 130, Qt::LeftButton, Qt::NoButton);
    services->buttonDown = false;
    EXPECT_EQ(log, (std::vector<std::string>{"move 600,590", "down 600,600", "drag 620,630", "up 620,630"}));

    // A press that the layer does not want brings neither drags nor release.
    log.clear();
    wantPress = false;
    mouse(QEvent::MouseButtonPress, 100, 100, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, 140, 150, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 140, 150, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(log, std::vector<std::string>{"down 600,600"});
}

}  // namespace
