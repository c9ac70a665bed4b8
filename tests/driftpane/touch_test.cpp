// Touch screens, through the window system as a platform delivers them: one
// finger pans 1:1 and flings with its speed, a touch on a host object is the
// host's (and comes as nothing else), two fingers pinch and pan, a cancelled
// touch ends cleanly, pulls past an edge spring back, and the host may delete
// the control from any event of a touch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGestureEvent>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QPointer>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWidget>
#include <QtGui/qtestsupport_gui.h>
#include <QtWidgets/qtestsupport_widgets.h>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/timer.h"
#include "support/driftpane_probe.h"
#include "support/fake_services.h"

namespace {

using Vantry::DoubleRect;

// A touch screen, known to the window system.
const QPointingDevice* touchScreen() {
    static const QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

enum class Do { Press, Move, Stay, Lift };
struct Finger {
    int id;
    Do act;
    double x, y;  // view pixels
};

// Fingers on the touch screen over a shown widget, delivered through the
// window system as a platform delivers them (Qt decides the event types).
void touch(QWidget* widget, const std::vector<Finger>& fingers) {
    QList<QEventPoint> points;
    for (const Finger& f : fingers) {
        const QEventPoint::State state = f.act == Do::Press  ? QEventPoint::Pressed
                                         : f.act == Do::Move ? QEventPoint::Updated
                                         : f.act == Do::Stay ? QEventPoint::Stationary
                                                             : QEventPoint::Released;
        const QPointF at(f.x, f.y);
        points.append(QEventPoint(f.id, state, at, widget->mapToGlobal(at)));
    }
    qt_handleTouchEventv2(widget->windowHandle(), touchScreen(), points);
    QCoreApplication::processEvents();
}

// The system takes the touch away (sent to the widget as Qt sends it).
void cancelTouch(QWidget* widget) {
    QTouchEvent e(QEvent::TouchCancel, touchScreen());
    QApplication::sendEvent(widget, &e);
}

class TouchInput : public ::testing::Test {
protected:
    testsupport::ScopedFakeServices services;
    testsupport::DriftpaneProbe pane;
    std::vector<bool> pastX, pastY;
    int scrolled = 0, zoomChanges = 0;

    void SetUp() override {
        pane.setSize(400, 300);
        pane.OpenControl();
        pane.widget()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.widget()));
        pane.setScrollingLayerSize(std::make_shared<host::Size>(1400, 1300));  // range 0..1000 on both axes
        place(-500, -500);
        pane.events.ScrollPastX = [this](bool atStart) { pastX.push_back(atStart); };
        pane.events.ScrollPastY = [this](bool atStart) { pastY.push_back(atStart); };
        pane.events.Scrolled = [this] { ++scrolled; };
        pane.events.ZoomChanged = [this] { ++zoomChanges; };
    }
    void TearDown() override { pane.CloseControl(); }

    void place(double left, double top) {
        pane.setScrollBounds(DoubleRect::New(left, top, 1400 * pane.Zoom(), 1300 * pane.Zoom()));
    }
    bool timerOn() const { return pane.MoverTimerX->mode() != host::Timer::Mode::Off; }
    bool settle() {
        for (int i = 0; i < 3000 && timerOn(); ++i) host::VirtualClock::Advance(10);
        return !timerOn();
    }

    // One finger, id 1.
    void press(double x, double y) { touch(pane.widget(), {{1, Do::Press, x, y}}); }
    void move(double x, double y) { touch(pane.widget(), {{1, Do::Move, x, y}}); }
    void lift(double x, double y) { touch(pane.widget(), {{1, Do::Lift, x, y}}); }
};

TEST_F(TouchInput, OneFingerPansOneToOneAndFlingsWithItsSpeedOverTheLast100Ms) {
    struct Case {
        const char* name;
        int fastMoves;      // moves of 30 px each 10 ms first
        int moves;          // then moves of `step` px every `everyMs`
        double step;        // px, up and to the left
        int everyMs;
        int restMs;         // still before lift-off
        double glide;       // px the content glides on after lift-off, at friction 20
    };
    // A glide of speed v (px per 10 ms) runs 5 v at friction 20.
    const Case cases[] = {
        {"a steady swipe", 0, 10, 10, 10, 0, 50},
        {"the same speed in coarser events", 0, 5, 20, 20, 0, 50},
        {"a swipe that slowed down: its last 100 ms count", 10, 12, 2, 10, 0, 10},
        {"fingers that rest before lift-off", 0, 10, 10, 10, 80, 0},
        {"a slow, careful placement", 0, 10, 0.4, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(-500, -500);
        pane.MoverStateX = pane.MoverStateY = driftpane::KineticMotion::Phase::Rest;
        double x = 300, y = 250;
        press(x, y);
        for (int i = 0; i < c.fastMoves; ++i) {
            host::VirtualClock::Advance(10);
            move(x -= 30, y -= 30);
        }
        for (int i = 0; i < c.moves; ++i) {
            host::VirtualClock::Advance(c.everyMs);
            move(x -= c.step, y -= c.step);
        }
        // Pixel for pixel on both axes.
        const double travelled = 300 - x;
        EXPECT_NEAR(pane.ScrollX(), 500 + travelled, 1e-9);
        EXPECT_NEAR(pane.ScrollY(), 500 + travelled, 1e-9);
        EXPECT_FALSE(timerOn());
        host::VirtualClock::Advance(c.restMs);
        lift(x, y);
        EXPECT_EQ(timerOn(), c.glide > 0);
        ASSERT_TRUE(settle());
        EXPECT_NEAR(pane.ScrollX(), 500 + travelled + c.glide, 0.01);
        EXPECT_NEAR(pane.ScrollY(), 500 + travelled + c.glide, 0.01);
        EXPECT_EQ(pane.scrollBounds()->left(), -pane.ScrollX());
    }
    EXPECT_TRUE(pastX.empty());
}

TEST_F(TouchInput, AFingerPutDownStopsAGlideAndAFlingDownwardsMovesTheContentUp) {
    // A finger moving down flings the content towards its start.
    press(200, 100);
    for (int i = 0; i < 5; ++i) {
        host::VirtualClock::Advance(10);
        move(200, 100 + 20 * (i + 1));
    }
    lift(200, 200);
    EXPECT_DOUBLE_EQ(pane.YVelocity, -20);
    host::VirtualClock::Advance(30);
    const double gliding = pane.ScrollY();
    EXPECT_LT(gliding, 400);

    // Put down again, the finger holds the content where it is.
    press(200, 200);
    EXPECT_FALSE(timerOn());
    host::VirtualClock::Advance(200);
    EXPECT_EQ(pane.ScrollY(), gliding);
    lift(200, 200);
    EXPECT_FALSE(timerOn());
    EXPECT_EQ(pane.ScrollY(), gliding);
}

TEST_F(TouchInput, ATouchOnAHostObjectIsTheHostsAndPansNothing) {
    // An object at content (600..700, 600..700), i.e. view (100..200,
    // 100..200); an overlay button at view (350..390, 10..50).
    std::vector<std::string> log;
    auto note = [&](std::string what, double x, double y) {
        log.push_back(what + " " + std::to_string(int(std::round(x))) + "," + std::to_string(int(std::round(y))));
    };
    pane.events.MouseDownOverlayLayer = [&](int x, int y) {
        note("overlay down", x, y);
        return x >= 350 && x < 390 && y >= 10 && y < 50;
    };
    pane.events.MouseDragOverlayLayer = [&](int x, int y) { note("overlay drag", x, y); };
    pane.events.MouseUpOverlayLayer = [&](int x, int y) { note("overlay up", x, y); };
    pane.events.MouseDownScrollingLayer = [&](double x, double y) {
        note("down", x, y);
        return x >= 600 && x < 700 && y >= 600 && y < 700;
    };
    pane.events.MouseDragScrollingLayer = [&](double x, double y) { note("drag", x, y); };
    pane.events.MouseUpScrollingLayer = [&](double x, double y) { note("up", x, y); };

    struct Case {
        const char* name;
        double x, y;  // where the finger lands; it moves by (+30, +20), a second finger lands and pinches
        std::vector<std::string> heard;
        bool pans;
    };
    const Case cases[] = {
        {"on the object: dragged in content coordinates", 150, 150,
         {"overlay down 150,150", "down 650,650", "drag 680,670", "up 680,670"}, false},
        {"on the overlay's button: dragged in view coordinates", 360, 20,
         {"overlay down 360,20", "overlay drag 390,40", "overlay up 390,40"}, false},
        {"beside the object: asked, then the content pans", 250, 250, {"overlay down 250,250", "down 750,750"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        place(-500, -500);
        scrolled = 0;
        press(c.x, c.y);
        host::VirtualClock::Advance(10);
        move(c.x + 30, c.y + 20);
        // A second finger: the host's touch stays a plain drag, the
        // control's becomes a pinch.
        host::VirtualClock::Advance(10);
        touch(pane.widget(), {{1, Do::Stay, c.x + 30, c.y + 20}, {2, Do::Press, 50, 50}});
        host::VirtualClock::Advance(10);
        touch(pane.widget(), {{2, Do::Move, 20, 20}});
        host::VirtualClock::Advance(100);
        touch(pane.widget(), {{1, Do::Lift, c.x + 30, c.y + 20}, {2, Do::Lift, 20, 20}});
        EXPECT_EQ(log, c.heard);
        EXPECT_FALSE(pane.MouseDownOverlay);
        if (c.pans) {
            EXPECT_NE(pane.Zoom(), 1.0);
            pane.setZoom(1);
        } else {
            EXPECT_EQ(scrolled, 0);
            EXPECT_EQ(pane.ScrollX(), 500);
            EXPECT_EQ(pane.ScrollY(), 500);
            EXPECT_EQ(pane.Zoom(), 1.0);
        }
        EXPECT_FALSE(timerOn());
    }
}

TEST_F(TouchInput, TwoFingersPinchAndPanAtOnceAboutTheirCentre) {
    // Fingers 100 px apart about view (200, 150), i.e. content (700, 650).
    touch(pane.widget(), {{1, Do::Press, 150, 150}, {2, Do::Press, 250, 150}});
    // They spread to 150 px apart (factor 1.5) while their centre moves to
    // (230, 170): the content point under the old centre is under the new
    // one, at the new zoom; Scrolled and ZoomChanged come once.
    scrolled = zoomChanges = 0;
    host::VirtualClock::Advance(10);
    touch(pane.widget(), {{1, Do::Move, 155, 170}, {2, Do::Move, 305, 170}});
    EXPECT_EQ(pane.Zoom(), 1.5);
    EXPECT_EQ(zoomChanges, 1);
    EXPECT_EQ(scrolled, 1);
    EXPECT_NEAR(pane.ContentX(230), 700, 1e-9);
    EXPECT_NEAR(pane.ContentY(170), 650, 1e-9);

    // A pinch gesture that Qt makes of the same fingers adds nothing: the
    // control follows the fingers themselves.
    QPinchGesture pinch;
    pinch.setCenterPoint(pane.widget()->mapToGlobal(QPointF(230, 170)));
    pinch.setChangeFlags(QPinchGesture::ScaleFactorChanged);
    pinch.setScaleFactor(1.5);
    QGestureEvent gesture(QList<QGesture*>{&pinch});
    QApplication::sendEvent(pane.widget(), &gesture);
    EXPECT_EQ(pane.Zoom(), 1.5);

    // Pure panning with two fingers, then one finger lifted: the other goes
    // on from where it is, without a jump.
    host::VirtualClock::Advance(10);
    touch(pane.widget(), {{1, Do::Move, 145, 160}, {2, Do::Move, 295, 160}});
    EXPECT_EQ(pane.Zoom(), 1.5);
    EXPECT_NEAR(pane.ContentX(220), 700, 1e-9);
    EXPECT_NEAR(pane.ContentY(160), 650, 1e-9);
    host::VirtualClock::Advance(10);
    touch(pane.widget(), {{1, Do::Lift, 145, 160}, {2, Do::Stay, 295, 160}});
    const double x = pane.ScrollX(), y = pane.ScrollY();
    host::VirtualClock::Advance(10);
    touch(pane.widget(), {{2, Do::Move, 285, 155}});
    EXPECT_NEAR(pane.ScrollX(), x + 10, 1e-9);
    EXPECT_NEAR(pane.ScrollY(), y + 5, 1e-9);
    host::VirtualClock::Advance(100);
    touch(pane.widget(), {{2, Do::Lift, 285, 155}});
    EXPECT_FALSE(timerOn());

    // Outside a touch, a pinch gesture zooms as before.
    QApplication::sendEvent(pane.widget(), &gesture);
    EXPECT_EQ(pane.Zoom(), 2.25);
}

TEST_F(TouchInput, ATouchCancelledByTheSystemEndsCleanly) {
    std::vector<std::string> log;
    pane.events.MouseDownScrollingLayer = [&](double x, double) {
        log.push_back("down");
        return x >= 500 && x < 600;  // an object in this band of the content
    };
    pane.events.MouseDragScrollingLayer = [&](double, double) { log.push_back("drag"); };
    pane.events.MouseUpScrollingLayer = [&](double x, double y) {
        log.push_back("up " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    };

    struct Case {
        const char* name;
        double left, fromX;  // the content's left edge, where the finger lands
        double toX;          // where it moves, quickly
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"the host's drag: released where the finger was", -500, 50, 90, {"down", "drag", "up 590,600"}},
        {"a quick pan: no glide", -500, 300, 200, {"down"}},
        {"a pull beyond the start: springs back", 0, 200, 300, {"down"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        place(c.left, -500);
        press(c.fromX, 100);
        host::VirtualClock::Advance(10);
        move(c.toX, 100);
        const double x = pane.ScrollX();
        cancelTouch(pane.widget());
        EXPECT_EQ(log, c.heard);
        EXPECT_FALSE(pane.MouseDownOverlay);
        ASSERT_TRUE(settle());
        EXPECT_EQ(pane.ScrollX(), std::clamp(x, 0.0, 1000.0));
        EXPECT_EQ(pane.MoverStateX, driftpane::KineticMotion::Phase::Rest);
        // Later events of the cancelled touch are not heard.
        move(c.toX + 50, 100);
        lift(c.toX + 50, 100);
        EXPECT_EQ(log, c.heard);
        EXPECT_EQ(pane.ScrollX(), std::clamp(x, 0.0, 1000.0));
    }
}

TEST_F(TouchInput, APullBeyondAnEdgeResistsIsReportedOnceAndSpringsBack) {
    struct Case {
        const char* name;
        bool scrollPast;
        double left;         // the content's left edge: at the start (0) or the end (-1000) of the range
        double pull;         // finger travel to the right, px
        bool atStart;        // the edge pulled beyond
    };
    const Case cases[] = {
        {"beyond the start", true, 0, 250, true},
        {"beyond the end", true, -1000, -250, false},
        {"without ScrollPast the edge holds", false, 0, 250, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pane.ScrollPast = c.scrollPast;
        pastX.clear();
        place(c.left, -500);
        const double edge = -c.left;
        press(200, 150);
        // Slowly, in steps of 10 px: the content follows less and less.
        std::vector<double> beyond;
        for (int i = 1; i <= 25; ++i) {
            host::VirtualClock::Advance(20);
            move(200 + c.pull * i / 25, 150);
            beyond.push_back(std::abs(pane.ScrollX() - edge));
        }
        EXPECT_EQ(pane.ScrollY(), 500);
        if (!c.scrollPast) {
            EXPECT_EQ(beyond.back(), 0);
            EXPECT_TRUE(pastX.empty());
        } else {
            EXPECT_EQ(pastX, std::vector<bool>{c.atStart});
            EXPECT_GT(beyond.front(), 0);
            EXPECT_LT(beyond.front(), 10);
            for (std::size_t i = 1; i < beyond.size(); ++i) {
                EXPECT_GT(beyond[i], beyond[i - 1]);
                EXPECT_LT(beyond[i] - beyond[i - 1], beyond[i - 1] - (i >= 2 ? beyond[i - 2] : 0) + 1e-9);
            }
            EXPECT_LT(beyond.back(), 100);
            EXPECT_GT(beyond.back(), 50);
            // Going back towards the edge retraces the same way.
            host::VirtualClock::Advance(20);
            move(200 + c.pull * 24 / 25, 150);
            EXPECT_NEAR(std::abs(pane.ScrollX() - edge), beyond[23], 1e-9);
        }
        host::VirtualClock::Advance(20);
        lift(200 + c.pull * 24 / 25, 150);
        ASSERT_TRUE(settle());
        EXPECT_EQ(pane.ScrollX(), edge);
        EXPECT_EQ(pane.MoverStateX, driftpane::KineticMotion::Phase::Rest);
        EXPECT_EQ(pastX.size(), c.scrollPast ? 1u : 0u);  // the spring-back says nothing more
    }
}

TEST_F(TouchInput, AFlingTowardsAnEdgeRunsBeyondItAndSpringsBack) {
    place(-500, -900);
    press(200, 250);
    for (int i = 1; i <= 5; ++i) {
        host::VirtualClock::Advance(10);
        move(200, 250 - 15 * i);  // 15 px per 10 ms: a glide of 75 px would end at 1050
    }
    lift(200, 175);
    EXPECT_TRUE(pastY.empty());
    ASSERT_TRUE(settle());
    EXPECT_EQ(pastY, std::vector<bool>{false});
    EXPECT_EQ(pane.ScrollY(), 1000);
    EXPECT_EQ(pane.MoverStateY, driftpane::KineticMotion::Phase::Rest);
}

TEST_F(TouchInput, TouchpadsAndUnwantedTouchesAreLeftToQt) {
    // A touchpad's fingers scroll through wheel events, not these.
    const QPointingDevice pad("test touchpad", 4712, QInputDevice::DeviceType::TouchPad,
                              QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 5, 0);
    const QList<QEventPoint> points{QEventPoint(1, QEventPoint::Pressed, QPointF(200, 150), QPointF(200, 150))};
    QTouchEvent onPad(QEvent::TouchBegin, &pad, Qt::NoModifier, points);
    QApplication::sendEvent(pane.widget(), &onPad);
    EXPECT_FALSE(onPad.isAccepted());
    // A closed control takes no touch: Qt makes mouse events of it.
    pane.CloseControl();
    QTouchEvent onScreen(QEvent::TouchBegin, touchScreen(), Qt::NoModifier, points);
    QApplication::sendEvent(pane.widget(), &onScreen);
    EXPECT_FALSE(onScreen.isAccepted());
}

// The host ends the control from one of the events a touch raises: nothing
// of it is touched afterwards, and the rest of the touch is not heard.
TEST(TouchEnding, DeletingTheControlFromAnyEventOfATouchIsSafe) {
    testsupport::ScopedFakeServices services;
    const char* targets[] = {"Scrolled",          "ScrollPastX",       "ZoomChanged",
                             "MouseDownScrollingLayer", "MouseDragScrollingLayer", "MouseUpScrollingLayer"};
    int id = 100;  // fresh fingers for each case
    for (const std::string target : targets) {
        SCOPED_TRACE(target);
        auto* pane = new testsupport::DriftpaneProbe;
        pane->setSize(400, 300);
        pane->OpenControl();
        pane->widget()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane->widget()));
        pane->setScrollingLayerSize(std::make_shared<host::Size>(1400, 1300));
        pane->setScrollBounds(DoubleRect::New(0, -500, 1400, 1300));
        QPointer<QWidget> widget = pane->widget();
        const std::shared_ptr<bool> alive = pane->AliveToken();
        int after = 0;
        auto hit = [&](const char* name) {
            if (!*alive) {
                ++after;
                return false;
            }
            if (target != name) return false;
            delete pane;
            return true;
        };
        const bool hostTouch = target.rfind("Mouse", 0) == 0;
        auto& e = pane->events;
        e.Scrolled = [&] { hit("Scrolled"); };
        e.ScrollPastX = [&](bool) { hit("ScrollPastX"); };
        e.ZoomChanged = [&] { hit("ZoomChanged"); };
        e.MouseDownScrollingLayer = [&](double, double) {
            return hit("MouseDownScrollingLayer") || (*alive && hostTouch);
        };
        e.MouseDragScrollingLayer = [&](double, double) { hit("MouseDragScrollingLayer"); };
        e.MouseUpScrollingLayer = [&](double, double) { hit("MouseUpScrollingLayer"); };

        // One finger pulls the content beyond its start, a second pinches,
        // and the touch is cancelled.
        const int a = ++id, b = ++id;
        touch(widget, {{a, Do::Press, 100, 100}});
        for (int i = 1; i <= 3 && widget; ++i) {
            host::VirtualClock::Advance(10);
            touch(widget, {{a, Do::Move, 100.0 + 20 * i, 100}});
        }
        if (widget) touch(widget, {{a, Do::Stay, 160, 100}, {b, Do::Press, 260, 100}});
        if (widget) touch(widget, {{a, Do::Move, 140, 100}, {b, Do::Move, 300, 100}});
        if (widget) cancelTouch(widget);
        if (widget) touch(widget, {{a, Do::Lift, 140, 100}, {b, Do::Lift, 300, 100}});
        host::VirtualClock::Advance(1000);
        EXPECT_FALSE(*alive);
        EXPECT_EQ(after, 0);
        if (*alive) delete pane;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(widget.isNull());
    }
}

TEST_F(TouchInput, MouseEventsTheSystemMakesOfATakenTouchAreNotHeard) {
    int downs = 0, moves = 0;
    pane.events.MouseDownScrollingLayer = [&](double, double) {
        ++downs;
        return false;
    };
    pane.events.MouseMoveScrollingLayer = [&](double, double) {
        ++moves;
        return false;
    };
    auto mouse = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(220, 160), QPointF(220, 160), QPointF(220, 160), Qt::LeftButton, buttons,
                      Qt::NoModifier, Qt::MouseEventSynthesizedBySystem);
        QApplication::sendEvent(pane.widget(), &e);
    };
    press(200, 150);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(QEvent::MouseMove, Qt::NoButton);
    lift(200, 150);
    EXPECT_EQ(downs, 1);  // the touch's own question
    EXPECT_EQ(moves, 0);
    // Outside a touch such events are the pointer's.
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(downs, 2);
}

}  // namespace
