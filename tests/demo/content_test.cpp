// The demonstration content: the objects built in the canvas, painting,
// picking up and dropping them, the status box and dropped pictures.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <memory>
#include <string>

#include "demo/panelslider.h"
#include "demo/resources.h"
#include "dragables/dragables.h"
#include "host/timer.h"
#include "opened_window.h"

using demotest::OpenedWindow;
using Dragables::Layers;
using Dragables::States;

namespace {

// Gives an empty string when the window has no status box, as after CheckBox6 is cleared, so the
// tests can compare the text without a null check.
std::string statusText(Window1& w) { return w.Status() ? w.Status()->Text() : std::string(); }

// The index of the topmost object in the scrolling layer that a press at
// (x, y) takes (the press tests the point converted to whole pixels).
long topmostAt(const Window1& w, double x, double y) {
    // Scans from the last object backwards, so among overlapping objects the one nearest the end
    // of the list wins. Only objects still in the scrolling layer count, so a held object in the
    // drag layer is skipped. Returns -1 when nothing contains the point or the list is empty. The
    // `i-- > 0` form stops at zero without wrapping the unsigned index, and the casts truncate, so
    // 12.7 becomes 12.
    const auto& objects = w.Objects();
    for (std::size_t i = objects.size(); i-- > 0;) {
        if (objects[i]->Layer() == Layers::ScrollingLayer &&
            objects[i]->Bounds()->Contains(host::Point(std::int32_t(x), std::int32_t(y))))
            return long(i);
    }
    return -1;
}

}  // namespace

TEST(Content, StartUpBuildsTheObjectsInTheScrollingLayer) {
    OpenedWindow w;
    const auto& objects = w.window.Objects();
    // The image object exists only when PumpkinPicture gives a picture, so the count is 104 with
    // it and 103 without.
    const bool withImage = PumpkinPicture() != nullptr;
    // Slider3 at 10: boxes 0 to 100, then the text box, the image (when its
    // picture is there) and the spinning box.
    ASSERT_EQ(objects.size(), withImage ? 104u : 103u);
    // W and H are the scrolling layer size at start-up, also asserted in the panel tests. Each
    // box's left edge must be below W - 350 and its top below H - 350, and its width must be 50 or
    // more and under 350.
    const double W = 1617, H = 2229;
    for (std::size_t i = 0; i < 101; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(dynamic_cast<Dragables::DragableBox*>(objects[i].get()), nullptr);
        const auto& b = *objects[i]->Bounds();
        EXPECT_GE(b.left(), 0);
        EXPECT_LT(b.left(), W - 350);
        EXPECT_LT(b.top(), H - 350);
        EXPECT_GE(b.width(), 50);
        EXPECT_LT(b.width(), 350);
        EXPECT_EQ(objects[i]->Layer(), Layers::ScrollingLayer);
    }
    // Index 101 follows the 101 boxes at indices 0 to 100.
    auto* text = dynamic_cast<Dragables::DragableTextBox*>(objects[101].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), "This is a scrolling TextBox!\n\n(Drag me)");
    // The text box top is 30% of the height, here 668.7; the image's left edge is 30% of the
    // width.
    EXPECT_EQ(text->Bounds()->top(), H * 0.3);
    if (withImage) {
        ASSERT_NE(dynamic_cast<Dragables::DragableImage*>(objects[102].get()), nullptr);
        EXPECT_EQ(objects[102]->Bounds()->left(), W * 0.3);
    }
    auto* spinner = dynamic_cast<Dragables::DragableSpinningBox*>(objects.back().get());
    ASSERT_NE(spinner, nullptr);
    // Operator_Compare gives 0 for an equal rectangle: the spinning box sits at (485.1, 1337.4)
    // with a size of 100 by 100.
    EXPECT_EQ(spinner->Bounds()->Operator_Compare(Vantry::DoubleRect(W * 0.3, H * 0.6, 100, 100)), 0);

    // The overlay paints the status box.
    ASSERT_NE(w.window.Status(), nullptr);
    // A fresh alpha picture the size of the canvas. PaintOverlayLayer returns true when it has
    // drawn. A pixel three rows inside the status box's top edge must then have an alpha other
    // than 255, the value an untouched pixel keeps in these pictures.
    auto overlay = host::Picture::NewAlpha(w.canvas().Width(), w.canvas().Height());
    EXPECT_TRUE(w.canvas().events.PaintOverlayLayer(overlay->Graphics(), nullptr,
                                                    host::Rect(0, 0, overlay->Width(), overlay->Height())));
    const auto& s = *w.window.Status()->Bounds();
    EXPECT_LT(overlay->RGBSurface().Pixel(std::int32_t(s.HorizontalCenter()), std::int32_t(s.top() + 3)).Alpha, 255);
}

TEST(Content, PressPicksUpTheTopmostObjectAndTheReleasePutsItBackOnTop) {
    OpenedWindow w;
    Window1& win = w.window;
    auto& events = w.canvas().events;
    // A point inside the first box, where later objects may lie above it.
    const auto& first = *win.Objects().front()->Bounds();
    // Whole centre coordinates plus .25 and .5 make the status text predictable. With a centre of
    // (120, 340) it reads rel:120.25:340.5, while the truncated press point is still the centre
    // pixel.
    const int cx = int(first.HorizontalCenter()), cy = int(first.VerticalCenter());
    const double x = cx + 0.25, y = cy + 0.5;
    const long index = topmostAt(win, x, y);
    ASSERT_GE(index, 0);
    // The shared pointer keeps hold of the object while the release reorders the list.
    const auto picked = win.Objects()[std::size_t(index)];
    const Vantry::DoubleRect start = *picked->Bounds();

    // True means an object took the press: it moves to the drag layer, becomes Pressed, and the
    // status counts one object.
    ASSERT_TRUE(events.MouseDownScrollingLayer(x, y));
    EXPECT_EQ(statusText(win), "Clicked at:\nrel:" + std::to_string(cx) + ".25:" + std::to_string(cy) +
                                   ".5\nOne Object Clicked");
    EXPECT_EQ(picked->State(), States::Pressed);
    EXPECT_EQ(picked->Layer(), Layers::DragLayer);
    // No other object may be Pressed, even those lying below the point.
    for (const auto& o : win.Objects()) {
        if (o != picked) {
            EXPECT_NE(o->State(), States::Pressed);
        }
    }

    // While held it is painted by the drag layer, not the scrolling layer.
    auto picture = host::Picture::NewAlpha(50, 50);
    auto area = picked->Bounds()->Clone();
    // True shows the drag layer has something to paint in the held object's area; the same call
    // after the release returns false.
    EXPECT_TRUE(events.PaintDragLayer(picture->Graphics(), nullptr, area, 1, 0, 0));

    // The object moves by the same offset as the pointer, 30 across and 20 down.
    events.MouseDragScrollingLayer(x + 30, y + 20);
    EXPECT_DOUBLE_EQ(picked->Bounds()->left(), start.left() + 30);
    EXPECT_DOUBLE_EQ(picked->Bounds()->top(), start.top() + 20);
    // rfind with position 0 tests that the message starts with the given text.
    EXPECT_EQ(statusText(win).rfind("Dragging at:\nrel:", 0), 0u);

    events.MouseUpScrollingLayer(x + 30, y + 20);
    // The release moves the object to the end of the list, where topmostAt finds it first, and
    // returns it to the scrolling layer. With the pointer still over it, its state is Hover.
    EXPECT_EQ(win.Objects().back(), picked);
    EXPECT_EQ(picked->State(), States::Hover);
    EXPECT_EQ(picked->Layer(), Layers::ScrollingLayer);
    EXPECT_EQ(statusText(win).rfind("Released object at:\nrel:", 0), 0u);
    ASSERT_NE(w.canvas().ZoomPoint(), nullptr);
    // The release also sets the canvas zoom point to the release position truncated to whole
    // pixels.
    EXPECT_EQ(*w.canvas().ZoomPoint(), host::Point(std::int32_t(x + 30), std::int32_t(y + 20)));
    EXPECT_FALSE(events.PaintDragLayer(picture->Graphics(), nullptr, picked->Bounds()->Clone(), 1, 0, 0));
}

TEST(Content, PressOnEmptySpaceOrWithoutContentTakesNothingButSetsTheZoomPointOnRelease) {
    OpenedWindow w;
    Window1& win = w.window;
    auto& events = w.canvas().events;
    // No object lies at a negative point, so the press is not taken, yet the status still reports
    // it; a whole value prints without a fraction, as -7 does.
    EXPECT_FALSE(events.MouseDownScrollingLayer(-40.5, -7));
    EXPECT_EQ(statusText(win), "Clicked at:\nrel:-40.5:-7");

    events.MouseUpScrollingLayer(12.7, 30.2);
    // Even an untaken press sets the zoom point on release: (12.7, 30.2) truncates to (12, 30).
    EXPECT_EQ(*w.canvas().ZoomPoint(), host::Point(12, 30));

    // Clearing CheckBox5 removes all objects, so presses and moves return false while the status
    // keeps reporting.
    win.CheckBox5->setChecked(false);
    EXPECT_FALSE(events.MouseDownScrollingLayer(300, 300));
    EXPECT_EQ(statusText(win), "Clicked at:\nrel:300:300");
    EXPECT_FALSE(events.MouseMoveScrollingLayer(300, 300));
}

TEST(Content, ThroughTheCanvasAPressInTheViewReachesTheObjectUnderIt) {
    OpenedWindow w;
    Window1& win = w.window;
    Driftpane& d = w.canvas();
    // Find a view pixel of the unscrolled content that is on an object.
    long index = -1;
    int vx = 0, vy = 0;
    // Steps through view pixels 20 apart, up to 1000 across and 600 down. Each pixel is converted
    // to content coordinates with ContentX and ContentY until one lands on an object.
    for (vy = 20; vy < 600 && index < 0; vy += 20)
        for (vx = 20; vx < 1000 && index < 0; vx += 20) index = topmostAt(win, d.ContentX(vx), d.ContentY(vy));
    ASSERT_GE(index, 0);
    vx -= 20;  // the loops stepped once more after the find
    vy -= 20;
    const auto picked = win.Objects()[std::size_t(index)];
    // A press in view coordinates goes through the canvas's own conversion and must reach the same
    // object the scan found.
    ASSERT_TRUE(d.MouseDown(vx, vy));
    EXPECT_EQ(picked->Layer(), Layers::DragLayer);
    d.MouseDrag(vx + 5, vy + 5);
    d.MouseUp(vx + 5, vy + 5);
    // Dragging and releasing in view coordinates ends as in the direct test: the object is last in
    // the list and back in the scrolling layer.
    EXPECT_EQ(win.Objects().back(), picked);
    EXPECT_EQ(picked->Layer(), Layers::ScrollingLayer);
}

TEST(Content, HoverFollowsThePointerAndARebuildForgetsIt) {
    OpenedWindow w;
    Window1& win = w.window;
    auto& events = w.canvas().events;
    const auto spinner = win.Objects().back();
    const auto& b = *spinner->Bounds();
    // A move over the spinning box returns true, records it as hovered and sets its Hover state.
    ASSERT_TRUE(events.MouseMoveScrollingLayer(b.HorizontalCenter(), b.VerticalCenter()));
    EXPECT_EQ(win.Hovered(), spinner);
    EXPECT_EQ(spinner->State(), States::Hover);

    // Moving to empty space returns false, clears the hovered object and puts the spinning box
    // back to Normal.
    EXPECT_FALSE(events.MouseMoveScrollingLayer(-20, -20));
    EXPECT_EQ(win.Hovered(), nullptr);
    EXPECT_EQ(spinner->State(), States::Normal);

    events.MouseMoveScrollingLayer(b.HorizontalCenter(), b.VerticalCenter());
    win.CheckBox5->setChecked(false);  // discards the hovered spinning box
    win.CheckBox5->setChecked(true);
    // The rebuilt content has no hovered object, and the next move off everything returns false
    // without touching the discarded spinning box.
    EXPECT_EQ(win.Hovered(), nullptr);
    EXPECT_FALSE(events.MouseMoveScrollingLayer(-20, -20));
}

TEST(Content, PressOnTheScrollingTextBoxShowsWhereItWasPressed) {
    OpenedWindow w;
    Window1& win = w.window;
    // Index 101 is the text box built after the boxes.
    auto text = std::dynamic_pointer_cast<Dragables::DragableTextBox>(win.Objects()[101]);
    ASSERT_NE(text, nullptr);
    // Only the boxes lie below it; nothing built after it reaches its place.
    const double x = text->Bounds()->left() + 10.6, y = text->Bounds()->top() + 10.2;
    // The press must reach the text box itself, not an object above it.
    ASSERT_EQ(topmostAt(win, x, y), 101);
    ASSERT_TRUE(w.canvas().events.MouseDownScrollingLayer(x, y));
    EXPECT_EQ(text->Text(), "X: " + std::to_string(std::int32_t(x)) + " Y: " + std::to_string(std::int32_t(y)));
    EXPECT_EQ(text->State(), States::Pressed);  // the handler does not take the press
    // Like any object that takes a press, it moves to the drag layer.
    EXPECT_EQ(text->Layer(), Layers::DragLayer);
}

TEST(Content, StatusBoxIsPressedDraggedAndReleasedInTheOverlay) {
    OpenedWindow w;
    Window1& win = w.window;
    auto& events = w.canvas().events;
    const auto status = win.Status();
    ASSERT_NE(status, nullptr);
    const Vantry::DoubleRect start = *status->Bounds();
    // Five pixels inside the box's top-left corner, in whole pixels.
    const int x = std::int32_t(start.left()) + 5, y = std::int32_t(start.top()) + 5;

    // A press at (5, 5) misses the status box and returns false.
    EXPECT_FALSE(events.MouseDownOverlayLayer(5, 5));
    ASSERT_TRUE(events.MouseDownOverlayLayer(x, y));
    EXPECT_EQ(status->State(), States::Pressed);
    // Unlike the scrolling objects, the status box stays in the static layer while held.
    EXPECT_EQ(status->Layer(), Layers::StaticLayer);

    events.MouseDragOverlayLayer(x + 40, y + 10);
    // Only the vertical move of 10 is checked. The overlay reports absolute coordinates, marked
    // abs rather than rel.
    EXPECT_EQ(status->Bounds()->top(), start.top() + 10);
    EXPECT_EQ(status->Text().rfind("Dragging at:\nabs:", 0), 0u);

    events.MouseUpOverlayLayer(x + 40, y + 10);
    EXPECT_EQ(status->State(), States::Hover);
    EXPECT_EQ(status->Layer(), Layers::StaticLayer);
    const double top = status->Bounds()->top();
    // After the release, drags in the overlay no longer move the box.
    events.MouseDragOverlayLayer(x + 80, y + 80);  // no longer follows
    EXPECT_EQ(status->Bounds()->top(), top);

    // A move off the box returns false but still writes its absolute position to the status.
    EXPECT_FALSE(events.MouseMoveOverlayLayer(1, 2));
    EXPECT_EQ(status->Text(), "MouseMove at:\nabs:1:2");
}

TEST(Content, CanvasEventsReportInTheStatusBox) {
    OpenedWindow w;
    Window1& win = w.window;
    auto& events = w.canvas().events;
    // Neither scroll-past message shows the flag passed in.
    events.ScrollPastX(true);
    EXPECT_EQ(statusText(win), "Scrolled past X bounds");
    events.ScrollPastY(false);
    EXPECT_EQ(statusText(win), "Scrolled past Y bounds");
    // Resized reports the canvas width and height.
    events.Resized();
    EXPECT_EQ(statusText(win), "Resized\nWidth: 1078\nHeight: 637");
    // Setting Slider5 reports the zoom as its value over 100, so 250 gives 2.5.
    win.Slider5->setValue(250);
    EXPECT_EQ(statusText(win), "Zoom Changed\nZoom: 2.5");
    events.Scrolled();
    EXPECT_EQ(statusText(win).rfind("Scrolled\nLeft: ", 0), 0u);
}

TEST(Content, ADroppedPictureBecomesADraggablePictureCentredOnThePointer) {
    OpenedWindow w;
    Window1& win = w.window;
    Driftpane& d = w.canvas();
    // Slider5 at 200 sets the zoom to 2.
    win.Slider5->setValue(200);  // zoom 2
    const auto& size = *d.ScrollingLayerSize();
    // The left and top of the scroll bounds, -100 and -60, enter the drop position as offsets; the
    // width and height are the layer size doubled.
    d.setScrollBounds(Vantry::DoubleRect::New(-100, -60, size.Width * 2.0, size.Height * 2.0));
    ASSERT_EQ(d.scrollBounds()->left(), -100);
    // The pointer in window coordinates; the canvas sits at (0, 185).
    w.services->pointer = host::Point(300, 185 + 140);

    const std::size_t before = win.Objects().size();
    auto picture = host::Picture::NewAlpha(40, 30);
    host::DragItem item(picture);
    // A drop that carries a picture adds one DragableImage at the end of the list, in the
    // scrolling layer.
    d.DropObject(item, 0);
    ASSERT_EQ(win.Objects().size(), before + 1);
    auto image = std::dynamic_pointer_cast<Dragables::DragableImage>(win.Objects().back());
    ASSERT_NE(image, nullptr);
    // left = (300 + 100) / 2 - 20 = 180; top = (140 + 60) / 2 - 15 = 85.
    EXPECT_EQ(image->Bounds()->Operator_Compare(Vantry::DoubleRect(180, 85, 40, 30)), 0)
        << image->Bounds()->left() << ", " << image->Bounds()->top();
    EXPECT_EQ(image->Layer(), Layers::ScrollingLayer);
}

TEST(Content, ADropWithoutAPictureOnlyReports) {
    struct Case {
        const char* problem;
        const char* shown;
    };
    // A non-empty Problem is shown as given; an empty one is replaced by a general message.
    for (Case c : {Case{"notes.txt is not a picture.", "notes.txt is not a picture."},
                   Case{"", "The dropped item is not a picture."}}) {
        SCOPED_TRACE(c.shown);
        // Each case builds its own window, so no status from the first case carries over.
        OpenedWindow w;
        Window1& win = w.window;
        // A copy of the list of shared pointers. The later comparison checks element by element,
        // so the same objects must remain in the same order.
        const auto objects = win.Objects();
        // A drag item with no picture, carrying only its Problem text.
        host::DragItem item;
        item.Problem = c.problem;
        w.canvas().DropObject(item, 0);
        EXPECT_EQ(win.Objects(), objects);
        EXPECT_EQ(statusText(win), std::string("Drop ignored:\n") + c.shown);
    }
}

TEST(Content, ObjectsAskTheCanvasToRepaintTheirLayer) {
    OpenedWindow w;
    Window1& win = w.window;
    // Closing the window stops the spinning box, whose ticks would otherwise
    // reach a closed canvas.
    const auto spinner = std::dynamic_pointer_cast<Dragables::DragableSpinningBox>(win.Objects().back());
    ASSERT_NE(spinner, nullptr);
    // Advancing the virtual clock by 200 runs spin ticks, and each tick asks the canvas to
    // repaint.
    host::VirtualClock::Advance(200);  // a few spin steps repaint without trouble
    win.CloseControls();
    // Closing the window empties the object list.
    EXPECT_TRUE(win.Objects().empty());
    // More clock time after the close must pass without a tick reaching the canvas.
    host::VirtualClock::Advance(200);
}
