// The settings panel: controls, their design-time settings and what their
// handlers change in the canvas.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "demo/colorwell.h"
#include "demo/panelslider.h"
#include "dragables/dragables.h"
#include "host/timer.h"
#include "opened_window.h"

using demotest::OpenedWindow;
using demotest::sendMouse;

// Each control is looked up by object name anywhere under Canvas1. Then its direct parent and its
// rectangle in Canvas1 coordinates are checked. Slider7's parent is Canvas1, while Slider6's is
// GroupBox2.
TEST(Panel, ControlsAreFoundByNameInsideTheirGroupsAtTheirDesignPlaces) {
    Window1 window;
    struct Case {
        const char* name;
        const char* parent;
        QRect windowGeometry;  // in window content pixels
    };
    const std::vector<Case> cases = {
        {"GroupBox2", "Canvas1", {511, 0, 556, 166}},  {"Slider6", "GroupBox2", {728, 121, 255, 23}},
        {"Label1", "GroupBox2", {511, 25, 110, 20}},   {"ImageWell1", "GroupBox2", {931, 63, 26, 12}},
        {"Slider1", "GroupBox2", {633, 25, 75, 23}},   {"Label5", "GroupBox2", {720, 29, 20, 18}},
        {"GroupBox3", "Canvas1", {1079, 0, 407, 166}}, {"CheckBox5", "GroupBox3", {1266, 36, 190, 20}},
        {"GroupBox1", "Canvas1", {20, 0, 481, 166}},   {"Slider5", "GroupBox1", {111, 123, 339, 23}},
        {"PopupMenu2", "GroupBox1", {107, 26, 80, 20}}, {"Slider7", "Canvas1", {728, 145, 255, 23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = window.Canvas1->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget()->objectName(), QString::fromLatin1(c.parent));
        // mapTo adds up the offsets of every parent between the control and Canvas1, so a control
        // inside a group box is compared in Canvas1's pixels.
        EXPECT_EQ(QRect(w->mapTo(window.Canvas1, QPoint(0, 0)), w->size()), c.windowGeometry);
    }
    EXPECT_EQ(window.GroupBox2->title(), "Scrolling");
    EXPECT_EQ(window.GroupBox3->title(), "Layers");
    EXPECT_EQ(window.GroupBox1->title(), "General");
    EXPECT_EQ(window.Label16->text(), "ScrollingArea Height");
    // Only the horizontal bits of the alignment are compared, so any vertical flag is ignored.
    EXPECT_EQ(window.Label16->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(window.CheckBox5->text(), "Dynamic Scrolling Content");
    // The pop-up holds three render modes; another test maps indices 0 to 2 to Driftpane::Mode
    // values.
    EXPECT_EQ(window.PopupMenu2->count(), 3);
    EXPECT_EQ(window.PopupMenu2->itemText(1), "Vector");
}

TEST(Panel, DesignValuesRaiseNoHandlers) {
    // Only the window is constructed, without OpenControls, so the controls hold their design
    // values.
    Window1 window;
    struct Case {
        QSlider* slider;
        int minimum, maximum, value;
    };
    for (Case c : {Case{window.Slider1, 1, 100, 20}, Case{window.Slider2, 5, 20, 10}, Case{window.Slider3, 1, 300, 10},
                   Case{window.Slider4, 1, 5, 1}, Case{window.Slider5, 10, 1000, 100},
                   Case{window.Slider6, 10, 1000, 100}, Case{window.Slider7, 10, 1000, 100}}) {
        SCOPED_TRACE(c.slider->objectName().toStdString());
        EXPECT_EQ(c.slider->minimum(), c.minimum);
        EXPECT_EQ(c.slider->maximum(), c.maximum);
        EXPECT_EQ(c.slider->value(), c.value);
        // Every slider has a page step of 20.
        EXPECT_EQ(c.slider->pageStep(), 20);
    }
    EXPECT_TRUE(window.CheckBox12->isChecked());
    EXPECT_FALSE(window.CheckBox5->isChecked());
    EXPECT_EQ(window.PopupMenu2->currentIndex(), 2);
    // The canvas keeps its own settings until a control changes.
    EXPECT_EQ(window.Driftpane1->Friction, 50.0);
    EXPECT_TRUE(window.Objects().empty());
    EXPECT_EQ(window.Status(), nullptr);
}

TEST(Panel, StartUpSetsFrictionBuildsTheContentAndTheStatusBox) {
    OpenedWindow w;
    // OpenControls runs the start-up handlers. Friction becomes 23 and its label matches,
    // CheckBox5, 6 and 9 are checked, content is built and the status box lives in the static
    // layer.
    EXPECT_EQ(w.canvas().Friction, 23.0);
    EXPECT_EQ(w.window.Label5->text(), "23");
    EXPECT_TRUE(w.canvas().NativeScaling);
    EXPECT_TRUE(w.window.CheckBox5->isChecked());
    EXPECT_TRUE(w.window.CheckBox6->isChecked());
    EXPECT_TRUE(w.window.CheckBox9->isChecked());
    EXPECT_FALSE(w.window.Objects().empty());
    ASSERT_NE(w.window.Status(), nullptr);
    EXPECT_EQ(w.window.Status()->Layer(), Dragables::Layers::StaticLayer);
}

TEST(Panel, SlidersSetTheCanvasAndTheirLabels) {
    OpenedWindow w;
    Window1& win = w.window;
    struct Case {
        QSlider* slider;
        int value;
        QLabel* label;
        const char* text;
    };
    // Cases run in order on one window, so Slider5 ends at 1000, a zoom of 10. Slider5's label
    // shows a percent. Slider3, 6 and 7 show ten times the value, so 25 gives 250.
    for (Case c : {Case{win.Slider1, 1, win.Label5, "1"}, Case{win.Slider2, 17, win.Label4, "17"},
                   Case{win.Slider4, 3, win.Label9, "3"}, Case{win.Slider5, 10, win.Label11, "10%"},
                   Case{win.Slider5, 1000, win.Label11, "1000%"}, Case{win.Slider3, 25, win.Label7, "250"},
                   Case{win.Slider6, 37, win.Label13, "370"}, Case{win.Slider7, 41, win.Label15, "410"}}) {
        SCOPED_TRACE(c.slider->objectName().toStdString() + " = " + std::to_string(c.value));
        c.slider->setValue(c.value);
        EXPECT_EQ(c.label->text(), c.text);
        // The whole text fits: a label grows beyond its design width when needed.
        EXPECT_GE(c.label->width(), c.label->fontMetrics().horizontalAdvance(c.label->text()));
    }
    // The last values reach the canvas: Slider1 sets friction 1, Slider2 the scroll bar size 17
    // and Slider4 the border size 3.
    EXPECT_EQ(w.canvas().Friction, 1.0);
    EXPECT_EQ(w.canvas().ScrollBarSize(), 17);
    EXPECT_EQ(w.canvas().ScrollbarBorderSize(), 3);
    EXPECT_EQ(w.canvas().Zoom(), 10.0);
    // The zoom is the value over 100, so 10 gives 0.1.
    win.Slider5->setValue(10);
    EXPECT_DOUBLE_EQ(w.canvas().Zoom(), 0.1);
    // The count, width and height sliders act on release only.
    EXPECT_EQ(*w.canvas().ScrollingLayerSize(), host::Size(1617, 2229));
}

TEST(Panel, NumberLabelsShowTheirLargestValuesWhole) {
    OpenedWindow w;
    Window1& win = w.window;
    struct Case {
        QSlider* slider;
        QLabel* label;
    };
    for (Case c : {Case{win.Slider1, win.Label5}, Case{win.Slider2, win.Label4}, Case{win.Slider4, win.Label9},
                   Case{win.Slider5, win.Label11}, Case{win.Slider3, win.Label7}, Case{win.Slider6, win.Label13},
                   Case{win.Slider7, win.Label15}}) {
        SCOPED_TRACE(c.label->objectName().toStdString());
        const int designWidth = c.label->width();
        // At each maximum the label must still fit its text and never shrink below its design
        // width.
        c.slider->setValue(c.slider->maximum());
        EXPECT_GE(c.label->width(), c.label->fontMetrics().horizontalAdvance(c.label->text()));
        EXPECT_GE(c.label->width(), designWidth);
    }
    EXPECT_EQ(win.Label5->text(), "100");
    EXPECT_EQ(win.Label11->text(), "1000%");
}

TEST(Panel, TheZoomSliderFollowsZoomsMadeOnTheCanvas) {
    OpenedWindow w;
    Window1& win = w.window;
    Driftpane& d = w.canvas();
    // Ctrl+wheel over the canvas, a notch towards the screen.
    const QPointF at(200, 200);
    // An angle delta of 120 on the vertical axis is one wheel notch; with Ctrl held, the canvas
    // zooms from 1 to 1.1.
    QWheelEvent e(at, d.widget()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(d.widget(), &e);
    EXPECT_DOUBLE_EQ(d.Zoom(), 1.1);
    // The slider follows as the zoom times 100, here 110, and its label updates.
    EXPECT_EQ(win.Slider5->value(), 110);
    EXPECT_EQ(win.Label11->text(), "110%");
    EXPECT_DOUBLE_EQ(d.Zoom(), 1.1);  // following the zoom did not set it again
    // ZoomAt multiplies the current zoom: 1.1 times 0.5 is 0.55, and the slider shows 55.
    d.ZoomAt(0.5, 100, 100);
    EXPECT_EQ(win.Slider5->value(), 55);
}

TEST(Panel, CheckBoxesAndThePopUpSetTheCanvas) {
    OpenedWindow w;
    Window1& win = w.window;
    Driftpane& d = w.canvas();

    // Each check box change sets the matching canvas property.
    win.CheckBox1->setChecked(false);
    EXPECT_FALSE(d.ScrollPast);
    win.CheckBox8->setChecked(false);
    EXPECT_FALSE(d.CumulativeScrolling);
    win.CheckBox2->setChecked(false);
    EXPECT_FALSE(d.ScrollBarsHaveBorder());
    win.CheckBox11->setChecked(false);
    EXPECT_FALSE(d.Interpolation);
    win.CheckBox10->setChecked(true);
    EXPECT_TRUE(d.SimulateAlpha());
    win.CheckBox9->setChecked(false);
    EXPECT_FALSE(d.NativeScaling);

    for (int index : {0, 1, 2}) {
        win.PopupMenu2->setCurrentIndex(index);
        // The pop-up index maps straight onto Driftpane::Mode.
        EXPECT_EQ(d.renderMode(), Driftpane::Mode(index));
    }
    win.PopupMenu2->setCurrentIndex(-1);  // no selection leaves the mode alone
    // The mode stays at Hybrid, the value for index 2, which the loop set last.
    EXPECT_EQ(d.renderMode(), Driftpane::Mode::Hybrid);
}

TEST(Panel, LayerCheckBoxesMakeAndDropThePictures) {
    OpenedWindow w;
    Window1& win = w.window;
    Driftpane& d = w.canvas();

    // Checking CheckBox3 makes a backdrop picture of the scrolling layer size; clearing it drops
    // the picture.
    win.CheckBox3->setChecked(true);
    ASSERT_NE(d.BackdropImage, nullptr);
    EXPECT_EQ(d.BackdropImage->Width(), 1617);
    EXPECT_EQ(d.BackdropImage->Height(), 2229);
    // The pixels at x 100 and x 0 of row 300 must take the two given colours.
    EXPECT_EQ(d.BackdropImage->RGBSurface().Pixel(100, 300), host::Color::FromHex(0xFFFFCC));
    EXPECT_EQ(d.BackdropImage->RGBSurface().Pixel(0, 300), host::Color::FromHex(0x000000));
    win.CheckBox3->setChecked(false);
    EXPECT_EQ(d.BackdropImage, nullptr);

    // CheckBox4 makes a scrolling-layer picture as wide as the layer, and dropping it leaves the
    // layer size unchanged.
    win.CheckBox4->setChecked(true);
    ASSERT_NE(d.ScrollingImage(), nullptr);
    EXPECT_EQ(d.ScrollingImage()->Width(), 1617);
    EXPECT_EQ(d.ScrollingImage()->RGBSurface().Pixel(900, 300).Alpha, 255);  // left transparent
    win.CheckBox4->setChecked(false);
    EXPECT_EQ(d.ScrollingImage(), nullptr);
    EXPECT_EQ(*d.ScrollingLayerSize(), host::Size(1617, 2229));

    // CheckBox7 makes an overlay picture as large as the canvas, and clearing it drops the picture
    // again.
    win.CheckBox7->setChecked(true);
    ASSERT_NE(d.OverlayImage(), nullptr);
    EXPECT_EQ(d.OverlayImage()->Width(), d.Width());
    EXPECT_EQ(d.OverlayImage()->Height(), d.Height());
    // The cross through the middle.
    EXPECT_EQ(d.OverlayImage()->RGBSurface().Pixel(d.Width() / 2, 10).Alpha, 0);
    EXPECT_EQ(d.OverlayImage()->RGBSurface().Pixel(10, d.Height() / 2).Alpha, 0);
    win.CheckBox7->setChecked(false);
    EXPECT_EQ(d.OverlayImage(), nullptr);
}

TEST(Panel, ContentAndOverlayCheckBoxesSwitchTheObjectsAndTheStatusBox) {
    OpenedWindow w;
    Window1& win = w.window;

    // Clearing CheckBox6 removes the status box.
    win.CheckBox6->setChecked(false);
    EXPECT_EQ(win.Status(), nullptr);
    // Status messages are dropped silently.
    EXPECT_FALSE(w.canvas().events.MouseDownScrollingLayer(-50, -50));
    // A new status box starts with its default text.
    win.CheckBox6->setChecked(true);
    ASSERT_NE(win.Status(), nullptr);
    EXPECT_EQ(win.Status()->Text(), "This is a nonscrolling object");

    // Clearing CheckBox5 empties the list, and painting the scrolling layer then returns false.
    win.CheckBox5->setChecked(false);
    EXPECT_TRUE(win.Objects().empty());
    auto picture = host::Picture::NewAlpha(100, 100);
    EXPECT_FALSE(w.canvas().events.PaintScrollingLayer(picture->Graphics(), nullptr,
                                                       Vantry::DoubleRect::New(0, 0, 100, 100), 1, 0, 0));
    win.CheckBox5->setChecked(true);
    EXPECT_FALSE(win.Objects().empty());
}

TEST(Panel, SpinningBoxCheckBoxStopsAndStartsTheSpin) {
    OpenedWindow w;
    Window1& win = w.window;
    // Running counts the virtual clock's running timers; clearing CheckBox12 stops exactly one of
    // them.
    const int running = host::VirtualClock::Running();
    win.CheckBox12->setChecked(false);
    EXPECT_EQ(host::VirtualClock::Running(), running - 1);

    // A rebuild checks the box again, which starts the new spinning box.
    win.CheckBox5->setChecked(false);
    win.CheckBox5->setChecked(true);
    EXPECT_TRUE(win.CheckBox12->isChecked());
    // The new spinning box's timer brings the count back.
    EXPECT_EQ(host::VirtualClock::Running(), running);
}

TEST(Panel, CountWidthAndHeightSlidersFollowThePointerAndRebuildOnRelease) {
    OpenedWindow w;
    Window1& win = w.window;

    // Slider6: value = maximum * x / (width - 10); 245 reaches 1000 exactly.
    auto before = win.Objects().front();
    // A press starts the slider's own pointer tracking, which sets the value from the x position
    // while the button is held.
    sendMouse(win.Slider6, QEvent::MouseButtonPress, 50, 10);
    EXPECT_TRUE(win.Slider6->OwnTracking());
    sendMouse(win.Slider6, QEvent::MouseMove, 245, 10);
    EXPECT_EQ(win.Slider6->value(), 1000);
    // Label13 shows ten times the value, and the layer and objects stay as they were until the
    // release.
    EXPECT_EQ(win.Label13->text(), "10000");
    EXPECT_EQ(win.Objects().front(), before);  // nothing rebuilt yet
    sendMouse(win.Slider6, QEvent::MouseMove, 0, 10);  // computes 0: the slider keeps its minimum
    EXPECT_EQ(win.Slider6->value(), 10);
    // On release the layer width becomes ten times the value, so 10 gives 100. The content is
    // rebuilt with new objects, and the height stays 2229.
    sendMouse(win.Slider6, QEvent::MouseButtonRelease, 0, 10);
    EXPECT_EQ(*w.canvas().ScrollingLayerSize(), host::Size(100, 2229));
    EXPECT_NE(win.Objects().front(), before);

    // Slider7 sets the height the same way.
    sendMouse(win.Slider7, QEvent::MouseButtonPress, 20, 10);
    sendMouse(win.Slider7, QEvent::MouseMove, 49, 10);  // 1000 * 49 / 245 = 200
    // The height becomes ten times 200, which is 2000.
    sendMouse(win.Slider7, QEvent::MouseButtonRelease, 49, 10);
    EXPECT_EQ(*w.canvas().ScrollingLayerSize(), host::Size(100, 2000));

    // Slider3: value = maximum * (x - 10) / (width - 20); the count is the
    // value times 10, plus one box, the text box, the image and the spinner.
    sendMouse(win.Slider3, QEvent::MouseButtonPress, 30, 10);
    sendMouse(win.Slider3, QEvent::MouseMove, 10, 10);  // computes 0: minimum 1
    // Slider3 at its minimum of 1 shows 10 in its label.
    EXPECT_EQ(win.Label7->text(), "10");
    sendMouse(win.Slider3, QEvent::MouseButtonRelease, 10, 10);
    std::size_t boxes = 0;
    for (const auto& o : win.Objects())
        if (dynamic_cast<Dragables::DragableBox*>(o.get())) ++boxes;
    // The rebuild at value 1 makes 1 × 10 + 1 = 11 boxes, just as 10 gave 101 at start-up.
    EXPECT_EQ(boxes, 11u);
}

TEST(Panel, ColourWellChangesBothScrollerColoursOnlyWhenBothAreChosen) {
    struct Case {
        const char* what;
        bool fillChosen, borderChosen;
    };
    // Three runs, each on a fresh window: both colours chosen, or one of them cancelled.
    for (Case c : {Case{"both chosen", true, true}, Case{"border cancelled", true, false},
                   Case{"fill cancelled", false, true}}) {
        SCOPED_TRACE(c.what);
        OpenedWindow w;
        Window1& win = w.window;
        std::vector<std::string> shown;
        std::vector<std::pair<std::string, host::Color>> asked;
        // ShowMessage and ChooseColor are replaced, so the test records the message and prompts
        // and answers them itself; returning nullopt acts as a cancel.
        win.ShowMessage = [&](const QString& m) { shown.push_back(m.toStdString()); };
        win.ChooseColor = [&](const QString& prompt, host::Color initial) -> std::optional<host::Color> {
            asked.emplace_back(prompt.toStdString(), initial);
            // The first prompt asks for the fill and the second for the border.
            const bool fill = asked.size() == 1;
            if (fill ? !c.fillChosen : !c.borderChosen) return std::nullopt;
            return fill ? host::Color(10, 20, 30) : host::Color(200, 0, 0);
        };

        // A press on the well returns false. It shows one message, then asks for the fill,
        // starting from the current white.
        EXPECT_FALSE(win.ImageWell1->MouseDown(5, 5));
        EXPECT_EQ(shown, std::vector<std::string>{"Select a fill color, then a border color"});
        ASSERT_GE(asked.size(), 1u);
        EXPECT_EQ(asked[0], std::make_pair(std::string("Choose a Scroller Color"), host::Color::FromHex(0xFFFFFF)));
        if (c.fillChosen) {
            ASSERT_EQ(asked.size(), 2u);
            // The border prompt starts from the current black.
            EXPECT_EQ(asked[1], std::make_pair(std::string("Choose a Border Color"), host::Color::FromHex(0x000000)));
        }
        const bool changed = c.fillChosen && c.borderChosen;
        // Both colours change only when both are chosen; a cancel at either step leaves them white
        // and black.
        EXPECT_EQ(w.canvas().ScrollbarColor(), changed ? host::Color(10, 20, 30) : host::Color::FromHex(0xFFFFFF));
        EXPECT_EQ(w.canvas().ScrollbarBorderColor(), changed ? host::Color(200, 0, 0) : host::Color::FromHex(0));
        // The well gets a swatch picture only after a change.
        EXPECT_EQ(win.ImageWell1->Backdrop != nullptr, changed);
        if (changed) {
            // The swatch: a pill of the fill colour outlined in the border colour.
            EXPECT_EQ(win.ImageWell1->Backdrop->RGBSurface().Pixel(13, 6), host::Color(10, 20, 30));
            // (13, 6) is the centre of the 26 by 12 well, and (13, 0) lies on its top edge, in the
            // outline.
            EXPECT_EQ(win.ImageWell1->Backdrop->RGBSurface().Pixel(13, 0), host::Color(200, 0, 0));
        }
    }
}
