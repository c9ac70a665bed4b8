// The control as a Qt widget: layout, resizing, ownership and scrolling
// from code with the scroll bars in step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <memory>

#include "host/int32.h"
#include "host/timer.h"
#include "support/driftpane_probe.h"
#include "support/fake_services.h"

using testsupport::DriftpaneProbe;
using testsupport::ScopedFakeServices;

namespace {

// A probe that says when it is destroyed and can be given a parent.
class Pane : public DriftpaneProbe {
public:
    // The flag pointer may be null; when it is given, the destructor sets it, so a test can tell
    // whether deleting a parent window or a holder actually ended the Pane.
    explicit Pane(bool* destroyed = nullptr) : destroyed_(destroyed) {}
    ~Pane() override {
        if (destroyed_) *destroyed_ = true;
    }
    int resized = 0;

private:
    // The Pane does not own this flag; it points at a bool in the test's scope, which must outlive
    // the Pane.
    bool* destroyed_;
};

// A 3000 x 2000 content in a 400 x 300 control.
class Scrolling : public ::testing::Test {
protected:
    // The size and content size are set before OpenControl, so the range is 3000 - 400 = 2600
    // across and 2000 - 300 = 1700 down; the test cases expect these as the end of the range.
    void SetUp() override {
        pane.setSize(400, 300);
        pane.setScrollingLayerSize(std::make_shared<host::Size>(3000, 2000));
        pane.OpenControl();
    }
    // The offsets are negative once scrolled: showing content point x = 500 at the left edge gives
    // left() == -500.
    double left() const { return pane.scrollBounds()->left(); }
    double top() const { return pane.scrollBounds()->top(); }
    // The thumbs show where the content is.
    void expectThumbsInStep() {
        Scroller& h = *pane.ScrollH;
        Scroller& v = *pane.ScrollV;
        EXPECT_EQ(h.mValue, host::Int32(-left() / h.Scale));
        EXPECT_EQ(h.Left(), h.mValue);
        EXPECT_EQ(v.mValue, host::Int32(-top() / v.Scale));
        EXPECT_EQ(v.Top(), v.mValue);
    }
    // The services are declared before the pane, so members are destroyed in reverse order and the
    // pane goes first, while the fake services still exist.
    ScopedFakeServices services;
    Pane pane;
};

}  // namespace

// The pane shares a vertical layout with a label. Its Expanding policies make it take most of the
// 480 px height, while the label keeps its preferred height.
TEST(Widget, TakesTheRoomOfALayoutBesideALabel) {
    ScopedFakeServices services;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel("A label");
    layout->addWidget(label);
    // Pane::setParent hands ownership to the window, as a later test shows, so the window's
    // destruction at the end of the scope also ends the Pane and no delete appears here.
    auto* pane = new Pane;
    pane->setParent(&window);
    layout->addWidget(pane->widget());
    window.resize(640, 480);
    window.show();
    // Runs the pending layout and show events, so the heights below are measured after the layout
    // has placed both widgets.
    QApplication::processEvents();

    QWidget* w = pane->widget();
    EXPECT_TRUE(w->sizeHint().isValid());
    EXPECT_TRUE(w->minimumSizeHint().isValid());
    EXPECT_EQ(w->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(w->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    EXPECT_GT(w->height(), 400);
    EXPECT_LT(label->height(), 60);
    // A real QObject class, with its own meta object, and the control was
    // opened when it was shown.
    EXPECT_STREQ(w->metaObject()->className(), "host::CanvasWidget");
    EXPECT_TRUE(pane->IsOpen());
}

// Runs once with the widget hidden and once shown. A size change must raise Resized exactly once
// in both cases, and no event processing may add a second one.
TEST(Widget, EveryResizeRunsTheLayoutCheckBeforeAnyPaint) {
    ScopedFakeServices services;
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        Pane pane;
        int resized = 0;
        pane.events.Resized = [&] { ++resized; };
        pane.setSize(400, 300);
        pane.setScrollingLayerSize(std::make_shared<host::Size>(1000, 800));
        if (shown) {
            pane.widget()->show();
            QApplication::processEvents();
        }
        // A baseline is taken because showing the widget may already have raised Resized.
        const int before = resized;
        pane.setSize(600, 500);
        // Handles posted events without user input, so a deferred resize or a paint could still
        // raise a second Resized; the count below rules that out.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        EXPECT_EQ(resized, before + 1);
        // The range is content less control: 1000 - 600 = 400 and 800 - 500 = 300.
        EXPECT_EQ(pane.ScrollMaxX(), 400);
        EXPECT_EQ(pane.ScrollMaxY(), 300);
        ASSERT_TRUE(pane.LastBounds);
        EXPECT_EQ(*pane.LastBounds, host::Size(600, 500));
        // The same size again is no change.
        pane.setSize(600, 500);
        EXPECT_EQ(resized, before + 1);
    }
}

// The Pane is owned through Pane::setParent. Deleting the window must destroy it and stop the
// glide timer started before.
TEST(Widget, DeletingTheParentDeletesAnOwnedControlAndStopsItsTimers) {
    ScopedFakeServices services;
    bool destroyed = false;
    auto* window = new QWidget;
    auto* pane = new Pane(&destroyed);
    pane->setParent(window);
    pane->setSize(200, 100);
    pane->setScrollingLayerSize(std::make_shared<host::Size>(2000, 1000));
    pane->OpenControl();
    // The glide starts a timer, and the ASSERT confirms it, so the zero count after the delete
    // shows that the timer was stopped and was not simply never started.
    pane->glideTo(1000, 500);
    ASSERT_GT(host::VirtualClock::Running(), 0);
    delete window;
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(host::VirtualClock::Running(), 0);
}

// Only the QWidget is reparented, so deleting the window deletes the widget but not the Pane on
// the stack. The Pane is then closed: no widget, no mover timer, width 0.
TEST(Widget, DeletingTheParentOfAControlItDoesNotOwnClosesIt) {
    ScopedFakeServices services;
    bool destroyed = false;
    {
        Pane pane(&destroyed);
        auto* window = new QWidget;
        pane.widget()->setParent(window);  // Qt's reparenting alone: no ownership
        EXPECT_FALSE(pane.OwnedByWidget());
        pane.setSize(200, 100);
        pane.setScrollingLayerSize(std::make_shared<host::Size>(2000, 1000));
        pane.OpenControl();
        pane.glideTo(1000, 500);
        delete window;
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(host::VirtualClock::Running(), 0);
        EXPECT_EQ(pane.widget(), nullptr);
        EXPECT_FALSE(pane.MoverTimerX);
        // What is left of the control is safe to use.
        EXPECT_EQ(pane.Width(), 0);
        // After it is closed, the control still accepts size and invalidation calls without a
        // widget.
        pane.setSize(10, 10);
        pane.Invalidate(true);
    }
    // The stack Pane is destroyed only when its scope ends.
    EXPECT_TRUE(destroyed);
}

TEST(Widget, DeletingAnOwnedControlTakesItsWidgetOutOfTheParent) {
    ScopedFakeServices services;
    QWidget window;
    auto* pane = new Pane;
    pane->setParent(&window);
    // QPointer becomes null when the QWidget is destroyed, which lets the test watch the deletion
    // from outside.
    QPointer<QWidget> w = pane->widget();
    EXPECT_EQ(w->parentWidget(), &window);
    delete pane;
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());
}

// The host ends the control from a handler raised while the widget paints
// (content drawn directly, as in Vector mode): the paint stops there, no
// further handler is raised, and the widget goes once its paint is over.
TEST(Widget, EndingTheControlFromItsOwnPaintIsSafe) {
    enum class Handler { Scrolling, Drag, Overlay };
    enum class Ending { DeleteControl, DeleteOwnedControl, Close };
    for (const Handler handler : {Handler::Scrolling, Handler::Drag, Handler::Overlay})
        for (const Ending ending : {Ending::DeleteControl, Ending::DeleteOwnedControl, Ending::Close}) {
            // Nine combinations; the trace shows handler * 10 + ending, so Drag with Close reads
            // 12.
            SCOPED_TRACE(int(handler) * 10 + int(ending));
            ScopedFakeServices services;
            QWidget window;
            window.resize(300, 200);
            bool destroyed = false;
            auto* pane = new Pane(&destroyed);
            // In the DeleteOwnedControl case the window owns the Pane through Pane::setParent, so
            // held stays empty. In the other cases held owns it and only the widget is reparented.
            std::unique_ptr<Pane> held(ending == Ending::DeleteOwnedControl ? nullptr : pane);
            if (ending == Ending::DeleteOwnedControl) pane->setParent(&window);
            else pane->widget()->setParent(&window);
            pane->widget()->setGeometry(0, 0, 300, 200);
            pane->setRenderMode(Driftpane::Mode::Vector);
            pane->setScrollingLayerSize(std::make_shared<host::Size>(900, 600));
            window.show();
            QApplication::processEvents();

            int raisedAfterEnd = 0;
            bool ended = false;
            // Only the first call ends the control. Any later call means a handler was raised
            // after the end and is counted as such.
            auto end = [&] {
                if (ended) {
                    ++raisedAfterEnd;
                    return;
                }
                ended = true;
                if (ending == Ending::Close)
                    pane->CloseControl();
                else if (ending == Ending::DeleteControl)
                    held.reset();
                else
                    delete pane;
            };
            auto& e = pane->events;
            // Each of the three paint handlers ends the control when it is the chosen one.
            // Otherwise it only counts being raised after the end.
            e.PaintScrollingLayer = [&, handler](host::Graphics&, host::Graphics*, const Vantry::DoubleRectPtr&,
                                                 double, double, double) {
                if (handler == Handler::Scrolling) end();
                else if (ended) ++raisedAfterEnd;
                return true;
            };
            e.PaintDragLayer = [&, handler](host::Graphics&, host::Graphics*, const Vantry::DoubleRectPtr&, double,
                                            double, double) {
                if (handler == Handler::Drag) end();
                else if (ended) ++raisedAfterEnd;
                return true;
            };
            e.PaintOverlayLayer = [&, handler](host::Graphics&, host::Graphics*, const host::Rect&) {
                if (handler == Handler::Overlay) end();
                else if (ended) ++raisedAfterEnd;
                return true;
            };
            QPointer<QWidget> widget = pane->widget();
            // repaint delivers the paint event synchronously, so the end happens inside the
            // widget's own paint handling.
            widget->repaint();  // the paint event, at once
            ASSERT_TRUE(ended);
            EXPECT_EQ(raisedAfterEnd, 0);
            // The control is destroyed by both kinds of deletion and only closed by Close.
            EXPECT_EQ(destroyed, ending != Ending::Close);
            // The widget is gone once the events posted meanwhile are
            // handled; the window paints without it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
            if (ending != Ending::Close) {
                EXPECT_TRUE(widget.isNull());
            }
            // A second paint of the window must raise no handler and leave no timer running.
            window.repaint();
            EXPECT_EQ(raisedAfterEnd, 0);
            EXPECT_EQ(host::VirtualClock::Running(), 0);
        }
}

// The expected offsets are the negated requested point, clamped to [0, 2600] and [0, 1700]. A NaN
// coordinate leaves that axis at 0. At zoom 2, content point (100, 50) lands at (-200, -100).
TEST_F(Scrolling, ScrollToShowsAContentPointAtTheTopLeftWithinTheRange) {
    struct Case {
        const char* name;
        double zoom, x, y, left, top;
    };
    const Case cases[] = {
        {"inside", 1, 500, 300, -500, -300},
        {"past the end", 1, 1e9, 1e9, -2600, -1700},
        {"before the start", 1, -50, -1, 0, 0},
        {"not a number keeps the axis", 1, NAN, 40, 0, -40},
        {"zoomed", 2, 100, 50, -200, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scrolls to the origin before and after the zoom change, so each case starts at (0, 0)
        // with its zoom already in force.
        pane.scrollTo(0, 0);
        pane.setZoom(c.zoom);
        pane.scrollTo(0, 0);
        int scrolled = 0;
        pane.events.Scrolled = [&] { ++scrolled; };
        pane.scrollTo(c.x, c.y);
        EXPECT_EQ(left(), c.left);
        EXPECT_EQ(top(), c.top);
        // Scrolled is raised once when the position changes. The "before the start" case clamps
        // back to the origin it started from and raises nothing.
        EXPECT_EQ(scrolled, c.left == 0 && c.top == 0 ? 0 : 1);
        expectThumbsInStep();
        pane.events.Scrolled = nullptr;
    }
}

// A scrollTo 30 ms into a glide cancels it: another 500 ms of clock leaves the offsets exactly at
// the scrollTo target.
TEST_F(Scrolling, ScrollToStopsAGlide) {
    pane.glideTo(2000, 1000);
    host::VirtualClock::Advance(30);
    pane.scrollTo(10, 20);
    host::VirtualClock::Advance(500);
    EXPECT_EQ(left(), -10);
    EXPECT_EQ(top(), -20);
}

TEST_F(Scrolling, SettingTheScrollBoundsMovesTheThumbs) {
    // Offsets of -1300 and -850 lie inside the range, so both thumbs move off zero.
    pane.setScrollBounds(Vantry::DoubleRect::New(-1300, -850, 3000, 2000));
    expectThumbsInStep();
    EXPECT_GT(pane.ScrollH->mValue, 0);
    EXPECT_GT(pane.ScrollV->mValue, 0);
}

// Scrolls just enough to bring the rect, plus margins, inside the 400 x 300 view. For example, a
// right edge of 1600 needs left = -(1600 - 400) = -1200, and a margin of 20 gives -1220. A rect
// larger than the view shows its start, and a rect past the content stops at the range's end.
TEST_F(Scrolling, EnsureVisibleScrollsAsLittleAsItCan) {
    struct Case {
        const char* name;
        double x, y, width, height, margin;
        double left, top;  // expected, starting from (-1000, -1000)
    };
    const Case cases[] = {
        {"already visible", 1100, 1100, 50, 50, 0, -1000, -1000},
        {"right and below", 1500, 1400, 100, 50, 0, -1200, -1150},
        {"left and above", 900, 950, 10, 10, 0, -900, -950},
        {"with margins", 1500, 1400, 100, 50, 20, -1220, -1170},
        {"larger than the view: its start", 500, 500, 1000, 1000, 0, -500, -500},
        {"beyond the content: the range's end", 2990, 1990, 100, 100, 0, -2600, -1700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pane.scrollTo(1000, 1000);
        pane.ensureVisible(Vantry::DoubleRect(c.x, c.y, c.width, c.height), c.margin, c.margin);
        EXPECT_EQ(left(), c.left);
        EXPECT_EQ(top(), c.top);
        expectThumbsInStep();
    }
}

TEST_F(Scrolling, GlideToSlowsDownAndStopsAtThePoint) {
    // At friction 20 the first 10 ms tick covers a fifth of the remaining 1000 px, about 200.
    pane.Friction = 20;
    int scrolled = 0;
    pane.events.Scrolled = [&] { ++scrolled; };
    pane.glideTo(1000, 400);
    EXPECT_EQ(left(), 0);  // nothing moves before the first tick
    host::VirtualClock::Advance(10);
    const double first = -left();
    EXPECT_NEAR(first, 200, 1e-3);  // a fifth of the way at friction 20 (aimed a hair short)
    // Limited to 300 ticks, so a glide that never stops fails the check below rather than looping
    // forever.
    for (int i = 0; i < 300 && pane.MoverTimerX->mode() != host::Timer::Mode::Off; ++i) {
        host::VirtualClock::Advance(10);
        expectThumbsInStep();
    }
    EXPECT_EQ(pane.MoverTimerX->mode(), host::Timer::Mode::Off);
    EXPECT_NEAR(left(), -1000, 0.01);
    EXPECT_NEAR(top(), -400, 0.01);
    EXPECT_GT(scrolled, 10);
}

// Both friction 0 and friction 100 move straight to the target, without a running timer.
TEST_F(Scrolling, GlideWithoutFrictionJumps) {
    for (double friction : {0.0, 100.0}) {
        SCOPED_TRACE(friction);
        pane.Friction = friction;
        pane.scrollTo(0, 0);
        pane.glideTo(700, 300);
        EXPECT_EQ(left(), -700);
        EXPECT_EQ(top(), -300);
        EXPECT_EQ(pane.MoverTimerX->mode(), host::Timer::Mode::Off);
    }
}

// No content size has been set, so each scrolling call throws NilObjectException.
TEST(Widget, ScrollingBeforeAContentSizeIsMisuse) {
    ScopedFakeServices services;
    Pane pane;
    EXPECT_THROW(pane.scrollTo(1, 1), host::NilObjectException);
    EXPECT_THROW(pane.ensureVisible(Vantry::DoubleRect(0, 0, 1, 1)), host::NilObjectException);
    EXPECT_THROW(pane.glideTo(1, 1), host::NilObjectException);
}

// Qt resizes a widget that it shows to its pending size from inside its own
// show; a host that deletes the control or its widget when it hears of the
// new size must not leave Qt with a deleted widget.
TEST(Widget, EndingTheControlWhenQtShowsItAtANewSizeIsSafe) {
    enum class Ending { DeleteWidget, DeleteControl, Close };
    for (const Ending ending : {Ending::DeleteWidget, Ending::DeleteControl, Ending::Close}) {
        SCOPED_TRACE(int(ending));
        ScopedFakeServices services;
        auto pane = std::make_unique<DriftpaneProbe>();
        pane->setSize(400, 300);
        pane->setScrollingLayerSize(std::make_shared<host::Size>(1200, 900));
        QPointer<QWidget> widget = pane->widget();
        // The hidden widget now has a pending 500 x 350 that differs from the 400 x 300 the
        // control knows. Showing it applies that size and raises Resized from inside show.
        widget->resize(500, 350);  // Qt's own resize of a hidden widget
        int resized = 0;
        pane->events.Resized = [&] {
            ++resized;
            if (ending == Ending::DeleteWidget) delete pane->widget();
            else if (ending == Ending::DeleteControl) pane.reset();
            else pane->CloseControl();
        };
        widget->show();
        QApplication::processEvents();
        // Resized runs once, even when its handler ends the control.
        EXPECT_EQ(resized, 1);
        if (ending == Ending::DeleteWidget) {
            EXPECT_TRUE(widget.isNull());
        }
        // Close keeps the widget, which has taken Qt's 500 px width.
        if (ending == Ending::Close && widget) {
            EXPECT_EQ(widget->width(), 500);
        }
        // delete of a null pointer does nothing, so this is correct whether or not the widget
        // still exists.
        delete widget.data();
    }
}
