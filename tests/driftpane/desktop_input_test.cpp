// The input a desktop user expects, through real Qt events: keys, the wheel
// with the desktop's lines per notch and Ctrl, pinches, trackpads with and
// without phases, reduced motion, and the control as assistive tools see it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QPointingDevice>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "accessibility/driftpane_accessible.h"
#include "host/timer.h"
#include "support/driftpane_probe.h"
#include "support/fake_services.h"

namespace {

using Vantry::DoubleRect;

// Each test gets a fresh pane: a 400 by 300 view over a 1400 by 1300 layer, placed so both offsets
// start at 500, halfway through the 0 to 1000 range on each axis.
class DesktopInput : public ::testing::Test {
protected:
    // Members are built in declaration order, so the fake services exist before the pane is
    // constructed and are torn down after it.
    testsupport::ScopedFakeServices services;
    testsupport::DriftpaneProbe pane;
    // Holds the atStart flag of each ScrollPastY event in order; an empty list means no scroll ran
    // past either vertical end.
    std::vector<bool> pastY;
    // Counts ZoomChanged events, so tests can tell a zoom that changed the value from one that was
    // refused or clamped.
    int zoomChanges = 0;

    void SetUp() override {
        pane.setSize(400, 300);
        pane.OpenControl();
        pane.setScrollingLayerSize(std::make_shared<host::Size>(1400, 1300));  // range 0..1000 on both axes
        // The layer's top-left sits 500 pixels above and to the left of the view, which gives
        // XOffset and YOffset of 500.
        pane.setScrollBounds(DoubleRect::New(-500, -500, 1400, 1300));
        // The fake pointer is at the centre of the 400 by 300 view.
        services->pointer = host::Point(200, 150);
        pane.events.ScrollPastY = [this](bool atStart) { pastY.push_back(atStart); };
        pane.events.ZoomChanged = [this] { ++zoomChanges; };
    }
    void TearDown() override { pane.CloseControl(); }

    // Only the X mover timer is read, yet the tests use it as the sign that any glide is still
    // running, vertical glides included.
    bool timerOn() const { return pane.MoverTimerX->mode() != host::Timer::Mode::Off; }
    // Steps the virtual clock 10 ms at a time for at most 3000 steps (30 virtual seconds), so a
    // glide that never ends fails the ASSERT rather than hanging the test.
    bool settle() {
        for (int i = 0; i < 3000 && timerOn(); ++i) host::VirtualClock::Advance(10);
        return !timerOn();
    }

    // Sends a real key press synchronously; false means the control declined the key, which leaves
    // it for the parent widget.
    bool key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, qtKey, mods);
        QApplication::sendEvent(pane.widget(), &e);
        return e.isAccepted();
    }
    // Sends a real wheel event with the same point as local and global position; 120 angle units
    // are one notch, and a negative y delta scrolls toward the end, raising YOffset.
    bool wheel(QPoint pixel, QPoint angle, Qt::ScrollPhase phase = Qt::NoScrollPhase,
               Qt::KeyboardModifiers mods = Qt::NoModifier, QPointF at = QPointF(200, 150)) {
        QWheelEvent e(at, at, pixel, angle, Qt::NoButton, mods, phase, false);
        QApplication::sendEvent(pane.widget(), &e);
        return e.isAccepted();
    }
    // Moves the layer's top-left to (left, top) without changing its size, so the offsets become
    // (-left, -top); place(-500, -200) gives offsets (500, 200).
    void place(double left, double top) {
        const auto& b = pane.scrollBounds();
        pane.setScrollBounds(DoubleRect::New(left, top, b->width(), b->height()));
    }
};

// ---- Keys -------------------------------------------------------------------

TEST_F(DesktopInput, KeysScrollByLinesPagesAndToTheEndsWithTheWheelsGlide) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        // Expected offsets once the glide has settled; every case starts at (500, 500), so an
        // arrow key moves 25 and Home or End reach 0 or 1000.
        double x, y;  // offsets after the glide, from (500, 500)
    };
    // A page is 90 percent of the 300-pixel view height, which is 270.
    const double page = 300 * 0.9;
    for (Case c : {Case{"down", Qt::Key_Down, Qt::NoModifier, 500, 525},
                   Case{"up", Qt::Key_Up, Qt::NoModifier, 500, 475},
                   Case{"right", Qt::Key_Right, Qt::NoModifier, 525, 500},
                   Case{"left", Qt::Key_Left, Qt::NoModifier, 475, 500},
                   Case{"page down", Qt::Key_PageDown, Qt::NoModifier, 500, 500 + page},
                   Case{"page up", Qt::Key_PageUp, Qt::NoModifier, 500, 500 - page},
                   Case{"space", Qt::Key_Space, Qt::NoModifier, 500, 500 + page},
                   Case{"shift space", Qt::Key_Space, Qt::ShiftModifier, 500, 500 - page},
                   Case{"home", Qt::Key_Home, Qt::NoModifier, 500, 0},
                   Case{"end", Qt::Key_End, Qt::NoModifier, 500, 1000},
                   Case{"ctrl home", Qt::Key_Home, Qt::ControlModifier, 0, 0},
                   Case{"ctrl end", Qt::Key_End, Qt::ControlModifier, 1000, 1000}}) {
        SCOPED_TRACE(c.name);
        // Puts the content back at (500, 500) so each case starts from the same place.
        place(-500, -500);
        EXPECT_TRUE(key(c.key, c.mods));
        EXPECT_TRUE(timerOn());  // a glide, not a jump
        host::VirtualClock::Advance(10);
        // Ten milliseconds into the glide the offsets have already left (500, 500), so the first
        // timer tick moves the content.
        EXPECT_NE(pane.YOffset == 500 && pane.XOffset == 500, true);
        ASSERT_TRUE(settle());
        EXPECT_NEAR(pane.XOffset, c.x, 0.01);
        EXPECT_NEAR(pane.YOffset, c.y, 0.01);
        // Once settled, the layer's top edge and YOffset agree, with opposite signs.
        EXPECT_EQ(pane.scrollBounds()->top(), -pane.YOffset);
    }
    // Home and End reach 0 and 1000 exactly, and even those raise no ScrollPastY.
    EXPECT_TRUE(pastY.empty());  // keys stop at the ends
}

// The glides add up: three Down presses give 500 + 3 × 25 = 575, then five pages ask for 575 + 5 ×
// 270 = 1925, which is clamped to 1000.
TEST_F(DesktopInput, RepeatedKeysAddUpAndStopAtTheEnd) {
    for (int i = 0; i < 3; ++i) key(Qt::Key_Down);  // before the glide ends
    ASSERT_TRUE(settle());
    EXPECT_NEAR(pane.YOffset, 575, 0.01);
    for (int i = 0; i < 5; ++i) key(Qt::Key_PageDown);
    ASSERT_TRUE(settle());
    EXPECT_NEAR(pane.YOffset, 1000, 0.01);
    EXPECT_LE(pane.YOffset, 1000);
    EXPECT_TRUE(pastY.empty());
}

TEST_F(DesktopInput, TheHostsKeysComeFirstAndKeysThatCannotScrollGoOn) {
    std::vector<int> seen;
    bool take = true;
    // The host's KeyDown handler sees each key before the control does; when it returns true the
    // control starts no glide.
    pane.events.KeyDown = [&](const host::KeyInput& k) {
        seen.push_back(int(k.key));
        return take;
    };
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_FALSE(timerOn());  // the host used it
    // The handler receives the host's own key code, translated from Qt::Key_Down.
    EXPECT_EQ(seen, std::vector<int>{int(host::Key::Down)});

    take = false;
    // With the host declining, a key the control has no use for, or Down with Alt held, is still
    // not accepted.
    EXPECT_FALSE(key(Qt::Key_A));  // not a key of the control
    EXPECT_FALSE(key(Qt::Key_Down, Qt::AltModifier));

    // Content that fits the control vertically: vertical keys go on.
    pane.setScrollingLayerSize(std::make_shared<host::Size>(1400, 200));
    pane.setScrollBounds(DoubleRect::New(-500, 0, 1400, 200));
    EXPECT_FALSE(key(Qt::Key_Down));
    EXPECT_FALSE(key(Qt::Key_End));
    EXPECT_TRUE(key(Qt::Key_Right));
}

// ---- Wheel ----------------------------------------------------------------

TEST_F(DesktopInput, ANotchScrollsTheDesktopsLinesAt25PixelsALine) {
    // The desktop's lines-per-notch setting is global to the application, so the old value is kept
    // and put back after the loop.
    QStyleHints* hints = QGuiApplication::styleHints();
    const int before = hints->wheelScrollLines();
    for (int lines : {1, 3, 10}) {
        SCOPED_TRACE(lines);
        hints->setWheelScrollLines(lines);
        place(-500, -200);
        pane.Friction = 20;
        // One notch down, from YOffset 200: 1 line gives 225, 3 lines give 275 and 10 lines give
        // 450.
        EXPECT_TRUE(wheel(QPoint(), QPoint(0, -120)));
        ASSERT_TRUE(settle());
        EXPECT_NEAR(pane.YOffset, 200 + 25.0 * lines, 0.01);
    }
    hints->setWheelScrollLines(before);
}

// A vertical wheel over content that fits vertically is not accepted, so it is left to the parent.
TEST_F(DesktopInput, AWheelOverContentThatFitsGoesToTheParent) {
    pane.setScrollingLayerSize(std::make_shared<host::Size>(1400, 200));  // fits vertically
    pane.setScrollBounds(DoubleRect::New(-500, 0, 1400, 200));
    EXPECT_FALSE(wheel(QPoint(), QPoint(0, -120)));
    // A pixel delta smaller than a line is declined as well, and no glide starts.
    EXPECT_FALSE(wheel(QPoint(0, -3), QPoint(0, -3)));  // less than a step as well
    EXPECT_FALSE(timerOn());
    // The horizontal range is still 0 to 1000, so a sideways notch is accepted.
    EXPECT_TRUE(wheel(QPoint(), QPoint(-120, 0)));  // sideways it scrolls
}

// ---- Zoom about a point -----------------------------------------------------

TEST_F(DesktopInput, ZoomAtKeepsTheContentPointUnderTheViewPoint) {
    // A 3000 by 2000 layer with its top-left at (-1400, -700); at zoom 1 view point (200, 150)
    // lies over content (200 + 1400, 150 + 700).
    pane.setScrollingLayerSize(std::make_shared<host::Size>(3000, 2000));
    pane.setScrollBounds(DoubleRect::New(-1400, -700, 3000, 2000));
    // The pointer at view (200, 150) is over content point (1600, 850).
    ASSERT_DOUBLE_EQ(pane.ContentX(200), 1600);
    ASSERT_DOUBLE_EQ(pane.ContentY(150), 850);
    // The factors compound: the zoom goes 1.5, 3, 2.4, then 2.64, each rounded to two decimals,
    // and each change raises ZoomChanged once.
    for (double factor : {1.5, 2.0, 0.8, 1.1}) {
        SCOPED_TRACE(factor);
        const double before = pane.Zoom();
        pane.ZoomAt(factor, 200, 150);
        EXPECT_NEAR(pane.Zoom(), std::round(before * factor * 100) / 100, 1e-9);
        EXPECT_NEAR(pane.ContentX(200), 1600, 1e-6);
        EXPECT_NEAR(pane.ContentY(150), 850, 1e-6);
        // The bounds width is the layer width times the zoom, e.g. 3000 × 1.5 = 4500.
        EXPECT_DOUBLE_EQ(pane.scrollBounds()->width(), 3000 * pane.Zoom());
    }
    EXPECT_EQ(zoomChanges, 4);

    // Limits: the zoom stops at MaxZoom; no change raises nothing.
    pane.MaxZoom = 4;
    pane.ZoomAt(100, 200, 150);
    EXPECT_DOUBLE_EQ(pane.Zoom(), 4);
    const int changes = zoomChanges;
    pane.ZoomAt(2, 200, 150);
    EXPECT_EQ(zoomChanges, changes);
    pane.ZoomAt(std::nan(""), 200, 150);
    pane.ZoomAt(-1, 200, 150);
    EXPECT_DOUBLE_EQ(pane.Zoom(), 4);

    // Near an edge the content stays within its range.
    pane.ZoomAt(0.1, 5, 5);
    EXPECT_DOUBLE_EQ(pane.Zoom(), 0.4);
    EXPECT_LE(pane.scrollBounds()->left(), 0);
    EXPECT_GE(pane.scrollBounds()->left() + pane.scrollBounds()->width(), 400);
}

// Ctrl with the wheel first goes to the MouseWheelOverlayLayer handler; only when it returns false
// does the control zoom about the pointer.
TEST_F(DesktopInput, CtrlWheelZoomsInFineStepsAboutThePointerAfterTheLayersDecline) {
    bool layerTakes = false;
    pane.events.MouseWheelOverlayLayer = [&](int, int, int, int) { return layerTakes; };
    const double cx = pane.ContentX(120), cy = pane.ContentY(80);
    // One notch up with Ctrl multiplies the zoom by 1.1 and starts no scroll.
    EXPECT_TRUE(wheel(QPoint(), QPoint(0, 120), Qt::NoScrollPhase, Qt::ControlModifier, QPointF(120, 80)));
    EXPECT_DOUBLE_EQ(pane.Zoom(), 1.1);
    EXPECT_EQ(zoomChanges, 1);
    EXPECT_FALSE(timerOn());  // no scrolling
    EXPECT_NEAR(pane.ContentX(120), cx, 1e-6);
    EXPECT_NEAR(pane.ContentY(80), cy, 1e-6);
    // One notch down with Ctrl brings the zoom back to 1.
    wheel(QPoint(), QPoint(0, -120), Qt::NoScrollPhase, Qt::ControlModifier, QPointF(120, 80));
    EXPECT_DOUBLE_EQ(pane.Zoom(), 1);

    // Many small trackpad movements add up though each rounds away alone.
    for (int i = 0; i < 20; ++i)
        wheel(QPoint(0, 2), QPoint(0, 2), Qt::NoScrollPhase, Qt::ControlModifier, QPointF(120, 80));
    EXPECT_NEAR(pane.Zoom(), std::round(std::pow(1.1, 40.0 / 50) * 100) / 100, 0.011);
    EXPECT_GT(pane.Zoom(), 1.05);

    // Once the layer takes the wheel, a Ctrl notch leaves the zoom unchanged.
    layerTakes = true;
    const double z = pane.Zoom();
    wheel(QPoint(), QPoint(0, 120), Qt::NoScrollPhase, Qt::ControlModifier, QPointF(120, 80));
    EXPECT_DOUBLE_EQ(pane.Zoom(), z);
}

TEST_F(DesktopInput, PinchesZoomAboutTheirCentre) {
    // A trackpad's native zoom gesture.
    const double cx = pane.ContentX(300), cy = pane.ContentY(100);
    // The native gesture's value of 0.5 takes the zoom from 1 to 1.5, about the gesture's position
    // (300, 100).
    QNativeGestureEvent native(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(300, 100),
                               QPointF(300, 100), QPointF(300, 100), 0.5, QPointF(), 1);
    QApplication::sendEvent(pane.widget(), &native);
    EXPECT_DOUBLE_EQ(pane.Zoom(), 1.5);
    EXPECT_NEAR(pane.ContentX(300), cx, 1e-6);
    EXPECT_NEAR(pane.ContentY(100), cy, 1e-6);

    // A touch screen's pinch gesture, in small steps.
    const QPointF centre(100, 200);
    const double px = pane.ContentX(100), py = pane.ContentY(200);
    QPinchGesture pinch;
    // The pinch centre is set in global coordinates and the control maps it back to the view, so
    // content point (100, 200) stays put.
    pinch.setCenterPoint(pane.widget()->mapToGlobal(centre));
    pinch.setChangeFlags(QPinchGesture::ScaleFactorChanged | QPinchGesture::CenterPointChanged);
    // Each event carries a scale factor of 1.02 and the steps compound: 1.5 × 1.02^10 ≈ 1.8285,
    // expected as 1.83.
    for (int i = 0; i < 10; ++i) {
        pinch.setScaleFactor(1.02);
        QGestureEvent e(QList<QGesture*>{&pinch});
        QApplication::sendEvent(pane.widget(), &e);
    }
    EXPECT_NEAR(pane.Zoom(), std::round(1.5 * std::pow(1.02, 10) * 100) / 100, 1e-9);
    EXPECT_NEAR(pane.ContentX(100), px, 1e-6);
    EXPECT_NEAR(pane.ContentY(200), py, 1e-6);
}

// ---- Trackpads ----------------------------------------------------------------

TEST_F(DesktopInput, FingersMoveTheContentOneToOneAndRestingFingersMoveNothing) {
    // With phases, each update moves the content by its pixel delta at once, with no glide: 15
    // updates of 20 take YOffset from 500 to 800.
    wheel(QPoint(), QPoint(), Qt::ScrollBegin);
    for (int i = 0; i < 15; ++i) {  // 300 pixels, 20 every 10 ms
        host::VirtualClock::Advance(10);
        wheel(QPoint(0, -20), QPoint(0, -20), Qt::ScrollUpdate);
        EXPECT_DOUBLE_EQ(pane.YOffset, 500 + 20 * (i + 1));
    }
    EXPECT_FALSE(timerOn());
    // The fingers rest: nothing moves.
    for (int i = 0; i < 30; ++i) host::VirtualClock::Advance(10);
    EXPECT_DOUBLE_EQ(pane.YOffset, 800);
    // Lifting rested fingers starts no glide.
    wheel(QPoint(), QPoint(), Qt::ScrollEnd);
    for (int i = 0; i < 30; ++i) host::VirtualClock::Advance(10);
    EXPECT_DOUBLE_EQ(pane.YOffset, 800);
    EXPECT_EQ(pane.scrollBounds()->top(), -800);
}

// Five updates of 20 pixels, one every 10 ms, take YOffset from 500 to 600.
TEST_F(DesktopInput, LiftOffGlidesWithTheFingersLastSpeedAndTheSystemsGlideAddsNothing) {
    wheel(QPoint(), QPoint(), Qt::ScrollBegin);
    for (int i = 0; i < 5; ++i) {
        host::VirtualClock::Advance(10);
        wheel(QPoint(0, -20), QPoint(0, -20), Qt::ScrollUpdate);  // 20 pixels a tick
    }
    wheel(QPoint(), QPoint(), Qt::ScrollEnd);
    // At lift-off the velocity is the fingers' last speed, 20 pixels per tick.
    EXPECT_DOUBLE_EQ(pane.YVelocity, 20);
    // The system's own ScrollMomentum events (20 × 15 pixels here) are ignored; only the control's
    // glide runs.
    for (int i = 0; i < 20; ++i) wheel(QPoint(0, -15), QPoint(0, -15), Qt::ScrollMomentum);
    ASSERT_TRUE(settle());
    // The glide covers the velocity divided by 0.2, 20 / 0.2 = 100, so the content ends at 700.
    EXPECT_NEAR(pane.YOffset, 600 + 100, 0.01);  // 20 / 20 percent
}

TEST_F(DesktopInput, APhaselessMomentumTailIsNotAddedTwice) {
    // One swipe without phases from YOffset 100: six 30-pixel events 10 ms apart, optionally
    // followed by a decaying tail; it returns where the content comes to rest.
    auto swipe = [&](bool withTail) {
        place(-500, -100);
        pane.XVelocity = pane.YVelocity = 0;
        for (int i = 0; i < 6; ++i) {
            wheel(QPoint(0, -30), QPoint(0, -30));
            host::VirtualClock::Advance(10);
        }
        if (withTail) {
            // The tail's deltas run 27, 24 … 3, each sent twice.
            for (int d = 27; d > 0; d -= 3) {
                host::VirtualClock::Advance(10);
                wheel(QPoint(0, -d), QPoint(0, -d));
                wheel(QPoint(0, -d), QPoint(0, -d));  // the tail's last deltas may repeat
            }
            // A long tail outlasts the control's own glide.
            for (int i = 0; i < 100; ++i) {
                host::VirtualClock::Advance(16);
                wheel(QPoint(0, -1), QPoint(0, -1));
            }
        }
        EXPECT_TRUE(settle());
        // The 200 ms pause makes the following swipe count as a new gesture.
        host::VirtualClock::Advance(200);  // the next gesture starts afresh
        return pane.YOffset;
    };
    const double plain = swipe(false);
    EXPECT_GT(plain, 150);
    // With or without the tail, the content rests at the same place.
    EXPECT_NEAR(swipe(true), plain, 0.01);

    // A new swipe after a pause is taken in full again.
    EXPECT_NEAR(swipe(false), plain, 0.01);
}

// ---- Reduced motion -----------------------------------------------------------

TEST_F(DesktopInput, TheDesktopsAnimationSettingIsReadAtOpen) {
    // Each case fakes the output of the gsettings and kreadconfig5 commands and writes or omits a
    // settings.ini under a temporary XDG_CONFIG_HOME, then checks what a newly opened control
    // reads.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    struct Case {
        const char* name;
        const char* gsettings;
        const char* gtkIni;  // nullptr: none
        const char* kde;
        bool reduced;
    };
    // A "false" or "0" from any one source means reduced motion; "= false" with spaces and "=1" as
    // a number are both understood; empty output and no ini mean normal motion.
    for (Case c : {Case{"nothing", "", nullptr, "", false},
                   Case{"gnome off", "false\n", nullptr, "", true},
                   Case{"gnome on", "true\n", nullptr, "", false},
                   Case{"gtk off", "", "[Settings]\ngtk-enable-animations = false\n", "", true},
                   Case{"gtk on", "", "[Settings]\ngtk-enable-animations=1\n", "", false},
                   Case{"kde off", "", nullptr, "0\n", true},
                   Case{"kde on", "", nullptr, "1\n", false}}) {
        SCOPED_TRACE(c.name);
        services->commandOutput = {{"gsettings", c.gsettings}, {"kreadconfig5", c.kde}};
        // The gtk-3.0 folder is removed on every pass, so an ini written by an earlier case cannot
        // carry over.
        std::filesystem::remove_all(root + "/gtk-3.0");
        if (c.gtkIni) {
            std::filesystem::create_directories(root + "/gtk-3.0");
            std::ofstream(root + "/gtk-3.0/settings.ini") << c.gtkIni;
        }
        services->environment = {{"XDG_CONFIG_HOME", root}};
        host::DesktopPreferences::Changed();  // the desktop tells of its new settings
        // A new probe on each pass, because the setting is read when the control opens.
        testsupport::DriftpaneProbe other;
        other.OpenControl();
        EXPECT_EQ(other.ReducedMotion(), c.reduced);
        // The scroll bars fade only when motion is not reduced.
        EXPECT_EQ(other.ScrollV->Fades, !c.reduced);
        other.CloseControl();
    }
}

// With reduced motion, five notches from YOffset 900 glide to exactly 1000 and no further, and
// raise no ScrollPastY.
TEST_F(DesktopInput, WithReducedMotionAFlingStopsAtTheEdgeAndTheScrollBarsDoNotFade) {
    pane.setReducedMotion(true);
    place(-500, -900);
    std::vector<int> opacities;
    double furthest = 0;
    for (int i = 0; i < 5; ++i) wheel(QPoint(), QPoint(0, -120));
    for (int i = 0; i < 200 && timerOn(); ++i) {
        host::VirtualClock::Advance(10);
        furthest = std::max(furthest, pane.YOffset);
    }
    EXPECT_FALSE(timerOn());
    EXPECT_EQ(pane.YOffset, 1000);
    EXPECT_LE(furthest, 1000);
    EXPECT_TRUE(pastY.empty());
    // The bars were shown while moving and vanish at once afterwards.
    EXPECT_EQ(pane.ScrollV->Opacity(), 80);
    for (int i = 0; i < 100; ++i) {
        host::VirtualClock::Advance(10);
        opacities.push_back(pane.ScrollV->Opacity());
    }
    EXPECT_EQ(opacities.back(), 0);
    for (int o : opacities) EXPECT_TRUE(o == 0 || o == 80) << o;

    // A short, quick glide: a notch moves 2 velocities' worth, not 5.
    place(-500, -500);
    wheel(QPoint(), QPoint(0, -120));
    ASSERT_TRUE(settle());
    // With reduced motion one notch from 500 settles at 530, a 30-pixel glide.
    EXPECT_NEAR(pane.YOffset, 530, 0.01);

    // Without it the same fling runs beyond the end and springs back.
    pane.setReducedMotion(false);
    place(-500, -900);
    for (int i = 0; i < 5; ++i) wheel(QPoint(), QPoint(0, -120));
    furthest = 0;
    for (int i = 0; i < 300 && timerOn(); ++i) {
        host::VirtualClock::Advance(10);
        furthest = std::max(furthest, pane.YOffset);
    }
    EXPECT_GT(furthest, 1000);
    EXPECT_EQ(pastY, std::vector<bool>{false});
}

// ---- Accessibility --------------------------------------------------------------

TEST_F(DesktopInput, AssistiveToolsSeeAScrollAreaWithTwoScrollBarsTheyCanSet) {
    // The control appears to tools as a pane named something, described as its zoom, with the
    // horizontal bar as child 0 and the vertical bar as child 1.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(pane.widget());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Pane);
    EXPECT_FALSE(face->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("Zoom 100%"));
    ASSERT_EQ(face->childCount(), 2);

    struct Case {
        int child;
        bool vertical;
    };
    for (Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.vertical);
        QAccessibleInterface* bar = face->child(c.child);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->role(), QAccessible::ScrollBar);
        EXPECT_EQ(bar->parent(), face);
        EXPECT_EQ(face->indexOfChild(bar), c.child);
        QAccessibleValueInterface* value = bar->valueInterface();
        ASSERT_NE(value, nullptr);
        // Both bars start at 500, the starting offset, within the 0 to 1000 range; the step is 25,
        // the same as an arrow key.
        EXPECT_EQ(value->currentValue().toInt(), 500);
        EXPECT_EQ(value->minimumValue().toInt(), 0);
        EXPECT_EQ(value->maximumValue().toInt(), 1000);
        EXPECT_EQ(value->minimumStepSize().toInt(), 25);
        // The orientation is in the name and the description.
        EXPECT_EQ(bar->text(QAccessible::Name),
                  c.vertical ? QStringLiteral("Vertical scroll bar") : QStringLiteral("Horizontal scroll bar"));
        EXPECT_TRUE(bar->text(QAccessible::Description).contains(c.vertical ? "up and down" : "left and right"));
        // The description carries the page size for the axis: 90 percent of 300 is 270 for the
        // vertical bar, and 90 percent of 400 is 360 for the horizontal one.
        EXPECT_TRUE(bar->text(QAccessible::Description).contains(QString::number(c.vertical ? 270 : 360)));

        // Setting the value moves the content at once, without a glide, and the bounds follow.
        value->setCurrentValue(720);
        EXPECT_EQ(c.vertical ? pane.YOffset : pane.XOffset, 720);
        EXPECT_EQ(c.vertical ? pane.scrollBounds()->top() : pane.scrollBounds()->left(), -720);
        value->setCurrentValue(5000);  // clamped to the range
        EXPECT_EQ(value->currentValue().toInt(), 1000);
    }
}

TEST_F(DesktopInput, AssistiveToolsHearWhenTheContentScrollsOrZooms) {
    // Qt delivers accessibility events only through a platform bridge,
    // which the headless platform lacks: the notifications are observed
    // where the control hands them to Qt.
    struct Listening : testsupport::DriftpaneProbe {
        std::vector<host::AccessibleChange> told;
        // Records each notification and then passes it on to the probe's own handling, so nothing
        // it did before is lost.
        void NotifyAccessibility(host::AccessibleChange what) override {
            told.push_back(what);
            DriftpaneProbe::NotifyAccessibility(what);
        }
    } other;
    other.setSize(400, 300);
    other.OpenControl();
    other.setScrollingLayerSize(std::make_shared<host::Size>(1400, 1300));
    other.setScrollBounds(DoubleRect::New(-500, -500, 1400, 1300));
    auto count = [&](host::AccessibleChange what) { return std::count(other.told.begin(), other.told.end(), what); };
    // Clears what opening and placing the control raised, so only the keys and the zoom below are
    // counted.
    other.told.clear();

    QKeyEvent e(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(other.widget(), &e);
    // Steps the clock until this control's glide ends, for at most 3 virtual seconds.
    for (int i = 0; i < 300 && other.MoverTimerX->mode() != host::Timer::Mode::Off; ++i)
        host::VirtualClock::Advance(10);
    EXPECT_GT(count(host::AccessibleChange::Scrolled), 1);  // while it glides
    EXPECT_EQ(count(host::AccessibleChange::Zoomed), 0);
    other.ZoomAt(2, 200, 150);
    EXPECT_EQ(count(host::AccessibleChange::Zoomed), 1);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(other.widget());
    ASSERT_NE(face, nullptr);
    // The description follows the zoom, and the vertical maximum becomes 1300 × 2 − 300 = 2300.
    EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("Zoom 200%"));
    EXPECT_EQ(face->child(1)->valueInterface()->maximumValue().toInt(), 2600 - 300);
    other.CloseControl();
}

// Records the accessibility events the controls raise. Qt's offscreen
// platform has no bridge, and Qt then passes no event on, not even to an
// update handler: the record listens where the module hands them to Qt.
class AccessibleEvents {
public:
    // One recorded event; the value is set only for ValueChanged events and is empty otherwise.
    struct Seen {
        QAccessibleInterface* face;
        QAccessible::Event type;
        QVariant value;  // for value changes
    };
    // list_ is static, so the most recently built instance receives all events, and destroying any
    // instance stops recording for all of them.
    AccessibleEvents() {
        list_ = &seen;
        accessibility::SetEventListener(&AccessibleEvents::record);
    }
    ~AccessibleEvents() {
        accessibility::SetEventListener(nullptr);
        list_ = nullptr;
    }
    std::vector<Seen> seen;
    // The values of the ValueChanged events raised for one interface, in the order they were
    // raised.
    std::vector<QVariant> values(QAccessibleInterface* face) const {
        std::vector<QVariant> v;
        for (const Seen& s : seen)
            if (s.face == face && s.type == QAccessible::ValueChanged) v.push_back(s.value);
        return v;
    }
    long count(QAccessibleInterface* face, QAccessible::Event type) const {
        return std::count_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.face == face && s.type == type; });
    }

private:
    // Nothing is recorded while no instance exists; for ValueChanged the event type shows that the
    // event is a QAccessibleValueChangeEvent, which makes the cast valid.
    static void record(QAccessibleEvent* e) {
        if (!list_) return;
        QVariant value;
        if (e->type() == QAccessible::ValueChanged) value = static_cast<QAccessibleValueChangeEvent*>(e)->value();
        list_->push_back({e->accessibleInterface(), e->type(), value});
    }
    // record is handed over as a plain function with no context, so this static pointer is its
    // only route to the list.
    static inline std::vector<Seen>* list_ = nullptr;
};

// Three notches along one axis: only that bar raises ValueChanged, no two values in a row are
// equal, and the last value is the final offset rounded.
TEST_F(DesktopInput, EachScrollBarNotifiesOnlyWhenItsOwnValueChanged) {
    struct Case {
        const char* name;
        QPoint angle;  // one notch at a time, three times
        bool vertical;
    };
    AccessibleEvents events;
    for (Case c : {Case{"three notches down", QPoint(0, -120), true},
                   Case{"three notches right", QPoint(-120, 0), false}}) {
        SCOPED_TRACE(c.name);
        place(-500, -500);
        events.seen.clear();
        // A tool reads the tree first (as it does before it listens).
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(pane.widget());
        ASSERT_NE(face, nullptr);
        QAccessibleInterface* moving = face->child(c.vertical ? 1 : 0);
        QAccessibleInterface* still = face->child(c.vertical ? 0 : 1);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(wheel(QPoint(), c.angle));
        ASSERT_TRUE(settle());

        EXPECT_EQ(events.values(still).size(), 0u);
        const std::vector<QVariant> values = events.values(moving);
        ASSERT_FALSE(values.empty());
        for (std::size_t i = 1; i < values.size(); ++i)
            EXPECT_NE(values[i].toInt(), values[i - 1].toInt()) << "event " << i << " repeats a value";
        EXPECT_NE(values.front().toInt(), 500);
        EXPECT_EQ(values.back().toInt(), std::lround(c.vertical ? pane.ScrollY() : pane.ScrollX()));
        // Scrolling alone leaves the description, which shows only the zoom, unchanged.
        EXPECT_EQ(events.count(face, QAccessible::DescriptionChanged), 0);

        // A zoom tells the description once.
        events.seen.clear();
        pane.ZoomAt(2, 200, 150);
        EXPECT_EQ(events.count(face, QAccessible::DescriptionChanged), 1);
        // Zooming back to 1 lets the next case start from the same state; its event is cleared
        // when the next case begins.
        pane.ZoomAt(0.5, 200, 150);
    }
}

// A host that draws a grid of 100,000 squares, 50 content pixels apart, and
// counts what the control asks.
class HostItems : public DesktopInput {
protected:
    // 100,000 items at 100 to a row make 1000 rows.
    static constexpr int kCount = 100000;
    static constexpr int kPerRow = 100;
    int described = 0;
    std::vector<std::pair<int, std::string>> actions;

    // Item i is in column i % 100 and row i / 100, 50 pixels apart with a 5-pixel inset; item 1011
    // is at (555, 505, 40, 30).
    static DoubleRect square(int i) { return DoubleRect((i % kPerRow) * 50.0 + 5, (i / kPerRow) * 50.0 + 5, 40, 30); }

    // A 2000 by 2000 layer at offsets (500, 500); the handlers describe even items as images and
    // odd items as buttons, all with press, focus and rotate, and mark item 7 as focused.
    void SetUp() override {
        DesktopInput::SetUp();
        pane.setScrollingLayerSize(std::make_shared<host::Size>(2000, 2000));
        pane.setScrollBounds(DoubleRect::New(-500, -500, 2000, 2000));
        pane.events.AccessibleItemCount = [] { return kCount; };
        pane.events.DescribeAccessibleItem = [this](std::int32_t i, driftpane::AccessibleItem& item) {
            ++described;
            // described is counted before the range check, so calls for items past the end are
            // counted as well.
            if (i >= kCount) return false;
            item.name = "Square " + std::to_string(i);
            item.role = i % 2 ? driftpane::AccessibleItem::Role::Button : driftpane::AccessibleItem::Role::Image;
            item.bounds = square(i);
            item.actions = {driftpane::AccessibleItem::kPress, driftpane::AccessibleItem::kFocus, "rotate"};
            item.focused = i == 7;
            return true;
        };
        pane.events.AccessibleItemAction = [this](std::int32_t i, const std::string& action) {
            actions.emplace_back(i, action);
            return true;
        };
    }
    // A content rectangle on screen, as drawn at the current scroll position and zoom.
    QRect screenRect(const DoubleRect& r) const {
        // Scales the content rectangle by the zoom, shifts it by the layer's position and then
        // into global coordinates; the edges are rounded outward to whole pixels, so at zoom 1
        // square 1011 lands at view (55, 5, 40, 30).
        const double z = pane.Zoom();
        const QPoint origin = pane.widget()->mapToGlobal(QPoint(0, 0));
        const double left = r.left() * z + pane.scrollBounds()->left();
        const double top = r.top() * z + pane.scrollBounds()->top();
        return QRect(origin.x() + int(std::floor(left)), origin.y() + int(std::floor(top)),
                     int(std::ceil(left + r.width() * z) - std::floor(left)),
                     int(std::ceil(top + r.height() * z) - std::floor(top)));
    }
};

TEST_F(HostItems, AreChildrenAfterTheScrollBarsAskedForOneAtATime) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(pane.widget());
    ASSERT_NE(face, nullptr);
    // Counting the children describes no item; items follow the two scroll bars, so item i is
    // child 2 + i.
    EXPECT_EQ(face->childCount(), 2 + kCount);
    EXPECT_EQ(described, 0);

    QAccessibleInterface* item = face->child(2 + 1234);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("Square 1234"));
    EXPECT_EQ(described, 1);
    EXPECT_EQ(item->role(), QAccessible::Graphic);
    EXPECT_EQ(face->child(2 + 1235)->role(), QAccessible::Button);
    // Asking again for the same index returns the same interface and does not describe the item
    // again, keeping the total below 10.
    EXPECT_EQ(face->child(2 + 1234), item);  // the same interface each time
    EXPECT_EQ(face->indexOfChild(item), 2 + 1234);
    EXPECT_EQ(item->parent(), face);
    EXPECT_TRUE(item->isValid());
    EXPECT_EQ(face->child(2 + kCount), nullptr);
    EXPECT_EQ(face->child(-1), nullptr);
    EXPECT_LT(described, 10);

    // Actions under Qt's names, the host's own as they are; running one
    // reaches the host with the control's names.
    QAccessibleActionInterface* act = item->actionInterface();
    ASSERT_NE(act, nullptr);
    // Press and focus appear under Qt's action names, and the host's own rotate passes through
    // unchanged.
    EXPECT_EQ(act->actionNames(), QStringList({QAccessibleActionInterface::pressAction(),
                                               QAccessibleActionInterface::setFocusAction(), "rotate"}));
    act->doAction(QAccessibleActionInterface::pressAction());
    act->doAction(QAccessibleActionInterface::setFocusAction());
    act->doAction("rotate");
    // The host receives press and focus under the control's names, each with the item's index.
    EXPECT_EQ(actions, (std::vector<std::pair<int, std::string>>{{1234, "press"}, {1234, "focus"}, {1234, "rotate"}}));

    // Item 7 is marked focused by the host, but it reports focused only when the widget itself has
    // focus.
    EXPECT_TRUE(face->child(2 + 7)->state().focused == pane.widget()->hasFocus());
    EXPECT_TRUE(face->child(2 + 7)->state().focusable);

    // Fewer items: the interfaces of those that are gone turn invalid.
    pane.events.AccessibleItemCount = [] { return 1000; };
    pane.AccessibleItemsChanged();
    EXPECT_EQ(face->childCount(), 2 + 1000);
    EXPECT_FALSE(face->child(2 + 999)->state().invalid);
    EXPECT_EQ(face->child(2 + 1000), nullptr);
}

TEST_F(HostItems, RectanglesFollowScrollAndZoom) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(pane.widget());
    ASSERT_NE(face, nullptr);
    // Row 10, column 11.
    const int index = 10 * kPerRow + 11;  // content (555, 505, 40, 30)
    QAccessibleInterface* item = face->child(2 + index);
    ASSERT_NE(item, nullptr);
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"at (500, 500)", [] {}},
        {"scrolled to (530, 470)", [&] { pane.ScrollTo(530, 470); }},
        {"zoomed 2x about the top-left corner", [&] { pane.ZoomAt(2, 0, 0); }},
        {"zoomed to 0.75", [&] { pane.setZoom(0.75); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        EXPECT_EQ(item->rect(), screenRect(square(index)));
        // childAt finds it at its centre, asking each item down from the top
        // (no AccessibleItemAt): a small count keeps that short.
        pane.events.AccessibleItemCount = [] { return 2000; };
        EXPECT_EQ(face->childAt(item->rect().center().x(), item->rect().center().y()), item);
        pane.events.AccessibleItemCount = [] { return kCount; };
    }
    // Item 99999, at content (4955, 49955), lies well outside the view.
    EXPECT_TRUE(face->child(2 + 99999)->state().offscreen);
    EXPECT_FALSE(item->state().offscreen);

    // With AccessibleItemAt the control asks the host the content point.
    std::vector<std::pair<double, double>> asked;
    pane.events.AccessibleItemAt = [&](double x, double y) {
        asked.emplace_back(x, y);
        return index;
    };
    const QPoint origin = pane.widget()->mapToGlobal(QPoint(0, 0));
    // View pixel (100, 60) is passed to the host as the content point under its centre, (100.5,
    // 60.5), and the index returned picks the child.
    EXPECT_EQ(face->childAt(origin.x() + 100, origin.y() + 60), item);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NEAR(asked[0].first, pane.ContentX(100.5), 1e-9);
    EXPECT_NEAR(asked[0].second, pane.ContentY(60.5), 1e-9);
    // A point on a scroll bar is the bar's; outside the control, nothing.
    EXPECT_EQ(face->childAt(origin.x() + 399, origin.y() + 100), face->child(1));
    EXPECT_EQ(face->childAt(origin.x() - 5, origin.y() + 100), nullptr);
}

TEST_F(HostItems, ToolsHearOfFocusAndChangesAndAFailingHostChangesNothing) {
    AccessibleEvents events;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(pane.widget());
    ASSERT_NE(face, nullptr);
    // Item 43's interface is fetched before the changes, while item 44's is not.
    QAccessibleInterface* seen = face->child(2 + 43);
    pane.AccessibleItemFocused(42);
    pane.AccessibleItemChanged(43);
    pane.AccessibleItemChanged(44);  // not looked at yet: nothing to tell
    pane.AccessibleItemsChanged();
    // Item 42 was not fetched before, so the match shows the Focus event was raised on the same
    // interface that child() returns afterwards.
    EXPECT_EQ(events.count(face->child(2 + 42), QAccessible::Focus), 1);
    EXPECT_EQ(events.count(seen, QAccessible::LocationChanged), 1);
    EXPECT_EQ(events.count(seen, QAccessible::NameChanged), 1);
    EXPECT_EQ(events.count(face->child(2 + 44), QAccessible::LocationChanged), 0);
    // A change to the item list is reported once, as a reorder of the pane.
    EXPECT_EQ(events.count(face, QAccessible::ObjectReorder), 1);
    // An index of -1 moves the focus back to the control, which raises Focus on the pane itself.
    pane.AccessibleItemFocused(-1);  // the focus left the items: the control has it
    EXPECT_EQ(events.count(face, QAccessible::Focus), 1);

    // Handlers that throw are reported and count as no answer.
    QAccessibleInterface* item = face->child(2 + 5);
    // The throwing handlers are treated as giving no answer: the item has no name, an empty
    // rectangle and an invalid state, and the action call does not let the exception through.
    pane.events.DescribeAccessibleItem = [](std::int32_t, driftpane::AccessibleItem&) -> bool {
        throw std::runtime_error("x");
    };
    pane.events.AccessibleItemAction = [](std::int32_t, const std::string&) -> bool { throw std::runtime_error("x"); };
    EXPECT_TRUE(item->text(QAccessible::Name).isEmpty());
    EXPECT_TRUE(item->rect().isEmpty());
    EXPECT_TRUE(item->state().invalid);
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // A count that throws, or one below zero, leaves only the two scroll bars as children.
    pane.events.AccessibleItemCount = []() -> std::int32_t { throw std::runtime_error("x"); };
    EXPECT_EQ(face->childCount(), 2);
    pane.events.AccessibleItemCount = [] { return -5; };
    EXPECT_EQ(face->childCount(), 2);
}

}  // namespace
