/*
 * Tests the demo window Window1: where its frame and controls sit when created, Driftpane1's
 * values before opening, the order of the opening handlers, and how resizing and the scroll bar
 * move the controls. RecordingWindow overrides the three opening handlers, saves a snapshot of
 * what each one finds and then calls the base handler, so the tests can see both the order and the
 * state between the steps. Opening comes from OpenControls or from show and happens only once.
 * setContentSize drives the resizing cases.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollBar>
#include <string>
#include <vector>

#include "demo/window1.h"

namespace {

// Builds a QRect from Driftpane's own position and size accessors so it can be compared with QRect
// expectations.
QRect geometryOf(const Driftpane& canvas) {
    return QRect(canvas.Left(), canvas.Top(), canvas.Width(), canvas.Height());
}

// Records the order of the start-up handlers and what each of them finds.
class RecordingWindow : public Window1 {
public:
    // State seen when a handler is entered, before the base handler runs.
    struct Step {
        std::string handler;
        bool canvasOpen;
        bool layerSizeSet;
        int scrollBarMaximum;
    };
    // One entry per handler call, in call order.
    std::vector<Step> steps;

protected:
    // Records before forwarding, so each step shows only what earlier handlers left behind.
    void record(const char* handler) {
        steps.push_back({handler, Driftpane1->IsOpen(), Driftpane1->ScrollingLayerSize() != nullptr,
                         ScrollBar1->maximum()});
    }
    void Driftpane1_Open() override {
        record("Driftpane1_Open");
        Window1::Driftpane1_Open();
    }
    void ScrollBar1_Open() override {
        record("ScrollBar1_Open");
        Window1::ScrollBar1_Open();
    }
    void Open() override {
        record("Open");
        Window1::Open();
    }
};

}  // namespace

TEST(Window1, CreatedWithItsFrameAndControlsAtTheirDesignPlaces) {
    Window1 window;
    EXPECT_EQ(window.windowTitle(), "Driftpane demo");
    EXPECT_EQ(window.Width(), 1078);
    EXPECT_EQ(window.Height(), 822);
    EXPECT_EQ(window.Content()->minimumSize(), QSize(64, 64));
    EXPECT_EQ(window.Content()->maximumSize(), QSize(32000, 32000));

    // The panel starts at y 185 and fills the rest of the 822 rows: 822 - 185 = 637.
    EXPECT_EQ(geometryOf(*window.Driftpane1), QRect(0, 185, 1078, 637));
    EXPECT_EQ(window.Driftpane1->widget()->parentWidget(), window.Content());
    // The canvas is 1494 wide, wider than the 1078 window; the scroll bar's range after opening
    // comes from that difference.
    EXPECT_EQ(window.Canvas1->geometry(), QRect(0, 0, 1494, 173));
    EXPECT_EQ(window.Canvas1->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(window.ScrollBar1->geometry(), QRect(0, 171, 1078, 15));
    EXPECT_EQ(window.ScrollBar1->orientation(), Qt::Horizontal);
    EXPECT_EQ(window.ScrollBar1->minimum(), 0);
    // 100 is the range before opening; opening replaces it with 1494 - 1078.
    EXPECT_EQ(window.ScrollBar1->maximum(), 100);
    EXPECT_EQ(window.ScrollBar1->value(), 0);
    EXPECT_EQ(window.ScrollBar1->singleStep(), 10);
    EXPECT_EQ(window.ScrollBar1->pageStep(), 200);

    // Later controls lie above earlier ones: the scroll bar covers the
    // panel's bottom rows and the canvas's top row.
    const auto children = window.Content()->children();
    // A child's index in children() is its stacking order, and later children are drawn above
    // earlier ones.
    EXPECT_LT(children.indexOf(window.Driftpane1->widget()), children.indexOf(window.Canvas1));
    EXPECT_LT(children.indexOf(window.Canvas1), children.indexOf(window.ScrollBar1));
}

TEST(Window1, Driftpane1GetsItsDesignTimeValuesBeforeOpening) {
    Window1 window;
    const Driftpane& d = *window.Driftpane1;
    ASSERT_FALSE(d.IsOpen());
    // Friction is 50 only until the window's Open sets the slider.
    EXPECT_EQ(d.Friction, 50.0);
    EXPECT_EQ(d.ScrollbarColor(), host::Color::FromHex(0xFFFFFF));
    EXPECT_EQ(d.ScrollbarBorderColor(), host::Color::FromHex(0x000000));
    EXPECT_EQ(d.ScrollBarSize(), 10);
    EXPECT_TRUE(d.ScrollBarsHaveBorder());
    EXPECT_EQ(d.ScrollbarBorderSize(), 1);
    EXPECT_TRUE(d.CumulativeScrolling);
    EXPECT_TRUE(d.ScrollPast);
    EXPECT_FALSE(d.NativeScaling);
    EXPECT_FALSE(d.SimulateAlpha());
    EXPECT_FALSE(d.UseAlpha);
    EXPECT_FALSE(d.DoubleBuffer);
    EXPECT_FALSE(d.EraseBackground);
    EXPECT_EQ(d.ScrollingLayerSize(), nullptr);
    EXPECT_EQ(d.widget()->focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(d.widget()->isEnabled());
    EXPECT_FALSE(d.widget()->acceptDrops());
}

TEST(Window1, OpensTheCanvasThenTheScrollBarThenItself) {
    RecordingWindow window;
    window.OpenControls();

    ASSERT_EQ(window.steps.size(), 3u);
    EXPECT_EQ(window.steps[0].handler, "Driftpane1_Open");
    EXPECT_EQ(window.steps[1].handler, "ScrollBar1_Open");
    EXPECT_EQ(window.steps[2].handler, "Open");
    // The canvas has done its own opening before its host's handler runs;
    // the window's Open finds the content size and the panel's range set.
    EXPECT_TRUE(window.steps[0].canvasOpen);
    // The scrolling layer size is still unset when the canvas's handler runs; the window's Open
    // sets it.
    EXPECT_FALSE(window.steps[0].layerSizeSet);
    EXPECT_TRUE(window.steps[2].layerSizeSet);
    // 1494 - 1078 = 416, the width by which the canvas overhangs the window.
    EXPECT_EQ(window.steps[2].scrollBarMaximum, 1494 - 1078);

    // Opening happens once, also when the window is shown afterwards.
    window.OpenControls();
    window.show();
    // Neither the second OpenControls nor show adds steps.
    EXPECT_EQ(window.steps.size(), 3u);
}

TEST(Window1, ShowingAnUnopenedWindowOpensItFirst) {
    RecordingWindow window;
    window.show();
    // show on a window that was never opened runs all three handlers before it appears.
    ASSERT_EQ(window.steps.size(), 3u);
    EXPECT_EQ(window.steps[2].handler, "Open");
    EXPECT_TRUE(window.IsOpen());
}

TEST(Window1, OpenSizesTheScrollingLayerAndAcceptsDroppedPictures) {
    Window1 window;
    window.OpenControls();
    const Driftpane& d = *window.Driftpane1;
    ASSERT_NE(d.ScrollingLayerSize(), nullptr);
    // 1078 x 1.5 = 1617; 637 x 3.5 = 2229.5, truncated.
    EXPECT_EQ(*d.ScrollingLayerSize(), host::Size(1617, 2229));
    // Open also turns on alpha, which was off before opening, and turns on accepting drops.
    EXPECT_TRUE(d.UseAlpha);
    // The window's Open moves the friction slider to 23.
    EXPECT_EQ(d.Friction, 23.0);
    EXPECT_TRUE(d.widget()->acceptDrops());
    EXPECT_EQ(window.ScrollBar1->maximum(), 416);
}

TEST(Window1, ControlsFollowTheWindowSizeThroughTheirLocks) {
    struct Case {
        int width, height;
    };
    Window1 window;
    window.show();
    // 600 wide gives a range of 894; 1494 gives 0; 1700 would give -206, which std::max clamps to
    // 0.
    for (Case c : {Case{1200, 900}, Case{600, 400}, Case{1494, 822}, Case{1700, 700}, Case{1078, 822}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        window.setContentSize(c.width, c.height);
        ASSERT_EQ(window.Width(), c.width);
        ASSERT_EQ(window.Height(), c.height);
        // The panel keeps its top at 185 and stretches with the window, for example 900 high gives
        // 715 rows.
        EXPECT_EQ(geometryOf(*window.Driftpane1), QRect(0, 185, c.width, c.height - 185));
        EXPECT_EQ(window.ScrollBar1->geometry(), QRect(0, 171, c.width, 15));
        // The canvas keeps its size and place whatever the window size is.
        EXPECT_EQ(window.Canvas1->geometry(), QRect(0, 0, 1494, 173));
        EXPECT_EQ(window.ScrollBar1->maximum(), std::max(0, 1494 - c.width));
    }
}

TEST(Window1, KeepsItsMinimumSizeAndTheCanvasNeverGetsANegativeSize) {
    Window1 window;
    window.show();
    // 10 x 10 is raised to the 64 x 64 minimum; 64 - 185 would make the panel's height negative,
    // so it must be 0.
    window.setContentSize(10, 10);
    EXPECT_EQ(window.Width(), 64);
    EXPECT_EQ(window.Height(), 64);
    EXPECT_EQ(geometryOf(*window.Driftpane1), QRect(0, 185, 64, 0));
    EXPECT_EQ(window.ScrollBar1->geometry(), QRect(0, 171, 64, 15));
    // 1494 - 64 = 1430.
    EXPECT_EQ(window.ScrollBar1->maximum(), 1494 - 64);

    window.setContentSize(1078, 822);
    // Returning to the design size restores the full panel from the zero height.
    EXPECT_EQ(geometryOf(*window.Driftpane1), QRect(0, 185, 1078, 637));
}

TEST(Window1, TheScrollBarSlidesThePanelSideways) {
    Window1 window;
    window.show();
    ASSERT_EQ(window.ScrollBar1->maximum(), 416);

    window.ScrollBar1->setValue(416);
    // The canvas's x is the negated scroll value, so 416 moves it 416 pixels left; the scroll bar
    // and panel stay put.
    EXPECT_EQ(window.Canvas1->geometry(), QRect(-416, 0, 1494, 173));
    EXPECT_EQ(window.ScrollBar1->geometry().topLeft(), QPoint(0, 171));
    EXPECT_EQ(geometryOf(*window.Driftpane1).topLeft(), QPoint(0, 185));

    // A wider window shortens the range; the panel follows the clamped value
    // and keeps its left edge at the window's once the panel fits.
    window.setContentSize(1300, 822);
    // 1494 - 1300 = 194: the value of 416 is clamped to 194 and the canvas follows it.
    EXPECT_EQ(window.ScrollBar1->maximum(), 194);
    EXPECT_EQ(window.Canvas1->x(), -194);
    window.setContentSize(1600, 822);
    // At 1600 the canvas fits, so the range and the value are both 0.
    EXPECT_EQ(window.ScrollBar1->maximum(), 0);
    EXPECT_EQ(window.Canvas1->x(), 0);

    // Narrowing again widens the range without moving the panel.
    window.setContentSize(1078, 822);
    EXPECT_EQ(window.ScrollBar1->maximum(), 416);
    // The value is still the 0 it was clamped to, so the canvas stays at x 0.
    EXPECT_EQ(window.ScrollBar1->value(), 0);
    EXPECT_EQ(window.Canvas1->x(), 0);
}
