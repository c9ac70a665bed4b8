// The demonstration for keyboard and assistive-tool users: the window's
// title, the sliders' names, the canvas's objects as accessible children,
// and picking, moving and putting down objects with the keyboard.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "demo/panelslider.h"
#include "dragables/dragables.h"
#include "opened_window.h"

using demotest::OpenedWindow;
using Dragables::DragableObject;

namespace {

// Sends the key press straight to the widget, synchronously, and returns whether it was accepted;
// the tests use that to tell a key the canvas handled from one it let pass, such as Escape with
// nothing picked.
bool key(QWidget* w, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, qtKey, mods);
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

// An object's rectangle in view pixels, from its content bounds, the zoom
// and the scroll bounds.
Vantry::DoubleRect viewOf(Driftpane& pane, const DragableObject& o) {
    // Content coordinates are scaled by the zoom and then shifted by the scroll bounds' left and
    // top, which are 0 or negative when scrolled; e.g. left 100 at zoom 1.5 with a scroll left of
    // -120 lands at 30.
    const auto& b = *o.Bounds();
    const double z = pane.Zoom();
    return Vantry::DoubleRect(b.left() * z + pane.scrollBounds()->left(), b.top() * z + pane.scrollBounds()->top(),
                              b.width() * z, b.height() * z);
}

bool inView(Driftpane& pane, const DragableObject& o) {
    // The rectangle only has to overlap the view, not fit inside it; the comparisons are strict,
    // so a rectangle that just touches an edge counts as out.
    const auto v = viewOf(pane, o);
    return v.left() < pane.Width() && v.top() < pane.Height() && v.left() + v.width() > 0 && v.top() + v.height() > 0;
}

bool wholeInView(Driftpane& pane, const DragableObject& o) {
    // The rectangle must fit inside the view; edges lying exactly on the view's edges are allowed.
    const auto v = viewOf(pane, o);
    return v.left() >= 0 && v.top() >= 0 && v.left() + v.width() <= pane.Width() &&
           v.top() + v.height() <= pane.Height();
}

long indexOf(const Window1& w, const DragableObject* o) {
    // Finds the object by pointer identity and returns its position in Objects, or -1 when it is
    // absent; DescribeAccessibleItem takes this index.
    const auto& objects = w.Objects();
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i].get() == o) return long(i);
    return -1;
}

// The objects in view in reading order (top to bottom, then left to right).
std::vector<const DragableObject*> readingOrder(OpenedWindow& w) {
    // Only objects that overlap the view are listed; stable_sort keeps the Objects order for
    // objects that share both top and left.
    std::vector<const DragableObject*> list;
    for (const auto& o : w.window.Objects())
        if (inView(w.canvas(), *o)) list.push_back(o.get());
    std::stable_sort(list.begin(), list.end(), [](auto* a, auto* b) {
        return a->Bounds()->top() != b->Bounds()->top() ? a->Bounds()->top() < b->Bounds()->top()
                                                         : a->Bounds()->left() < b->Bounds()->left();
    });
    return list;
}

}  // namespace

// Each slider's accessible interface must report the Slider role, with its label's text as its
// name; the cases are listed in label order, not in slider-number order.
TEST(Accessibility, SlidersAreNamedByTheirLabels) {
    Window1 window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Driftpane demo"));
    struct Case {
        PanelSlider* slider;
        const char* name;
    };
    for (Case c : {Case{window.Slider1, "Friction"}, Case{window.Slider2, "Scroll bar size"},
                   Case{window.Slider4, "Scroll bar border width"}, Case{window.Slider3, "Object count"},
                   Case{window.Slider5, "Zoom"}, Case{window.Slider6, "Scrolling area width"},
                   Case{window.Slider7, "Scrolling area height"}}) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(c.slider);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::Slider);
        EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(c.name));
    }
}

// Object i is expected at child 2 + i, so the child count must be exactly two more than the number
// of objects.
TEST(Accessibility, TheCanvasObjectsAreItsChildrenWithNamesRolesAndPlaces) {
    OpenedWindow w;
    Driftpane& pane = w.canvas();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(pane.widget());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Canvas"));
    EXPECT_TRUE(face->text(QAccessible::Description).contains("Tab"));
    const auto& objects = w.window.Objects();
    ASSERT_EQ(face->childCount(), 2 + int(objects.size()));

    int boxes = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* child = face->child(2 + int(i));
        ASSERT_NE(child, nullptr);
        const DragableObject* o = objects[i].get();
        QString name;
        QAccessible::Role role = QAccessible::Graphic;
        // The kinds are told apart with dynamic_cast. The text box's expected name puts a single
        // space where its text has the blank line, and only the text box has the StaticText role.
        if (auto* text = dynamic_cast<const Dragables::DragableTextBox*>(o)) {
            EXPECT_EQ(text->Text(), "This is a scrolling TextBox!\n\n(Drag me)");
            name = QStringLiteral("Text box: This is a scrolling TextBox! (Drag me)");
            role = QAccessible::StaticText;
        } else if (dynamic_cast<const Dragables::DragableImage*>(o)) {
            name = QStringLiteral("Image");
        } else if (dynamic_cast<const Dragables::DragableSpinningBox*>(o)) {
            name = QStringLiteral("Spinning box");
        } else {
            // Plain boxes are numbered from 1 in Objects order, counting boxes only; the total of
            // 101 is checked after the loop.
            name = QStringLiteral("Box %1").arg(++boxes);
        }
        EXPECT_EQ(child->text(QAccessible::Name), name);
        EXPECT_EQ(child->role(), role);
        // The offscreen state must agree with inView, which uses the same overlap rule.
        EXPECT_EQ(child->state().offscreen, !inView(pane, *o));
    }
    EXPECT_EQ(boxes, 101);

    // A place on screen, at any scroll position and zoom.
    const std::size_t pick = 40;
    QAccessibleInterface* child = face->child(2 + int(pick));
    // At each zoom the view is scrolled to a point 30 and 20 pixels left of and above object 40,
    // so the expected screen rectangle differs each time.
    for (double zoom : {1.0, 1.5, 0.5}) {
        SCOPED_TRACE(zoom);
        pane.setZoom(zoom);
        pane.scrollTo(objects[pick]->Bounds()->left() - 30, objects[pick]->Bounds()->top() - 20);
        const auto v = viewOf(pane, *objects[pick]);
        const QPoint origin = pane.widget()->mapToGlobal(QPoint(0, 0));
        // The whole pixels that the rectangle touches.
        const int left = int(std::floor(v.left())), top = int(std::floor(v.top()));
        // The reported rect is in global screen pixels and covers every whole pixel that the
        // fractional rectangle touches: floor for the near edges, ceil for the far ones. For
        // example, left 10.4 with width 20.2 gives x 10 and width 31 - 10 = 21.
        EXPECT_EQ(child->rect(), QRect(origin + QPoint(left, top),
                                       QSize(int(std::ceil(v.left() + v.width())) - left,
                                             int(std::ceil(v.top() + v.height())) - top)));
    }

    // A new build (another object count) tells the tools and numbers anew.
    w.window.Slider3->setValue(1);
    // Setting Slider3 rebuilds the objects. The child count and the box numbering must follow the
    // new list, and child 12 must be Box 11, so the first eleven objects must be plain boxes.
    ASSERT_EQ(face->childCount(), 2 + int(w.window.Objects().size()));
    EXPECT_EQ(face->child(2)->text(QAccessible::Name), QStringLiteral("Box 1"));
    EXPECT_EQ(face->child(2 + 10)->text(QAccessible::Name), QStringLiteral("Box 11"));
}

TEST(Accessibility, TabPicksTheObjectsInViewInReadingOrderRound) {
    OpenedWindow w;
    Driftpane& pane = w.canvas();
    QWidget* canvas = pane.widget();
    // The order is taken before any key is pressed, with nothing picked; at least three objects
    // are needed so that the steps can be told apart.
    const std::vector<const DragableObject*> order = readingOrder(w);
    ASSERT_GE(order.size(), 3u);

    // Tab from nothing picks the first; each further Tab the next, round to
    // the first again. Each is shown whole (it is smaller than the view).
    std::vector<const DragableObject*> visited;
    // Up to order.size() + 1 presses would wrap back to the first object if the view never moved;
    // the break after the fifth press ends the loop sooner.
    for (std::size_t i = 0; i <= order.size(); ++i) {
        // Taken before the press, so the expected next object is looked up in the order as the
        // view stood when the previous pick was shown.
        const std::vector<const DragableObject*> now = readingOrder(w);
        EXPECT_TRUE(key(canvas, Qt::Key_Tab));
        ASSERT_NE(w.window.Picked(), nullptr);
        visited.push_back(w.window.Picked().get());
        EXPECT_TRUE(wholeInView(pane, *w.window.Picked())) << i;
        // Scrolling to show it may bring others into view: the next one is
        // the one after it in the order of what is in view now.
        if (i > 0) {
            auto at = std::find(now.begin(), now.end(), visited[i - 1]);
            ASSERT_NE(at, now.end());
            // Expects the object after the previous pick, or the front of the list when the
            // previous pick was last, because Tab wraps round.
            EXPECT_EQ(visited[i], ++at == now.end() ? now.front() : *at) << i;
        }
        if (i > 3) break;  // a few steps show the order; the view may move on
    }
    // Only the first pick is compared with the initial order, since later scrolling can change
    // which objects are in view.
    EXPECT_EQ(visited.front(), order.front());

    // Shift+Tab goes back.
    const DragableObject* before = w.window.Picked().get();
    const std::vector<const DragableObject*> now = readingOrder(w);
    EXPECT_TRUE(key(canvas, Qt::Key_Backtab, Qt::ShiftModifier));
    auto at = std::find(now.begin(), now.end(), before);
    ASSERT_NE(at, now.end());
    // Backtab must pick the object before the current one in the current order, or the last object
    // when the picked one is first.
    EXPECT_EQ(w.window.Picked().get(), at == now.begin() ? now.back() : *(at - 1));

    // The tools hear that the picked object has the focus.
    driftpane::AccessibleItem item;
    // The item is looked up by the object's index in Objects, which is the child number less the
    // two leading children.
    const auto index = indexOf(w.window, w.window.Picked().get());
    ASSERT_TRUE(pane.events.DescribeAccessibleItem(std::int32_t(index), item));
    EXPECT_TRUE(item.focused);

    // Without objects, Tab picks nothing (it moves the focus on).
    w.window.CheckBox5->setChecked(false);
    EXPECT_EQ(w.window.Picked(), nullptr);
    key(canvas, Qt::Key_Tab);
    EXPECT_EQ(w.window.Picked(), nullptr);
}

TEST(Accessibility, ArrowsMoveThePickedObjectAndEnterOrEscapePutItDown) {
    OpenedWindow w;
    Driftpane& pane = w.canvas();
    QWidget* canvas = pane.widget();
    // Recorded before any key, so the long move below can show that the view scrolled.
    const double startY = pane.ScrollY();
    // Arrows scroll the content while nothing is picked.
    ASSERT_TRUE(key(canvas, Qt::Key_Tab));
    const DragableObject* o = w.window.Picked().get();
    ASSERT_NE(o, nullptr);

    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        double dx, dy;
    };
    // Plain arrows move the object 10 content pixels and Shift arrows 100. Each expected place is
    // clamped to the content, so a step past an edge stops at it: e.g. left 40 with Shift+Left
    // gives 0, not -60.
    for (Case c : {Case{Qt::Key_Right, Qt::NoModifier, 10, 0}, Case{Qt::Key_Down, Qt::NoModifier, 0, 10},
                   Case{Qt::Key_Left, Qt::ShiftModifier, -100, 0}, Case{Qt::Key_Up, Qt::ShiftModifier, 0, -100},
                   Case{Qt::Key_Right, Qt::ShiftModifier, 100, 0}}) {
        SCOPED_TRACE(c.key);
        const Vantry::DoubleRect b = *o->Bounds();
        // Within the content: a step that would leave it stops at its edge.
        const double W = pane.ScrollingLayerSize()->Width, H = pane.ScrollingLayerSize()->Height;
        const double left = std::clamp(b.left() + c.dx, 0.0, W - b.width());
        const double top = std::clamp(b.top() + c.dy, 0.0, H - b.height());
        EXPECT_TRUE(key(canvas, c.key, c.mods));
        EXPECT_DOUBLE_EQ(o->Bounds()->left(), left);
        EXPECT_DOUBLE_EQ(o->Bounds()->top(), top);
        EXPECT_DOUBLE_EQ(o->Bounds()->width(), b.width());
        // After every step the object must still be wholly visible, so the canvas has to scroll
        // whenever the object would leave the view.
        EXPECT_TRUE(wholeInView(pane, *o));
    }

    // Moving down a long way scrolls along with it.
    for (int i = 0; i < 12; ++i) key(canvas, Qt::Key_Down, Qt::ShiftModifier);
    // Twelve Shift+Down steps, each clamped at the content's bottom, must have scrolled the view
    // down.
    EXPECT_GT(pane.ScrollY(), startY);
    EXPECT_TRUE(wholeInView(pane, *o));

    // Both keys are tried, each on a freshly picked object: each must be accepted and clear the
    // pick, while a following Escape with nothing picked must be refused.
    for (int putDown : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(putDown);
        ASSERT_NE(w.window.Picked(), nullptr);
        EXPECT_TRUE(key(canvas, putDown));
        EXPECT_EQ(w.window.Picked(), nullptr);
        const Vantry::DoubleRect b = *o->Bounds();
        EXPECT_FALSE(key(canvas, Qt::Key_Escape));  // nothing to put down
        // Advancing the virtual clock lets timed work run; the object must not move after it has
        // been put down.
        host::VirtualClock::Advance(20);
        EXPECT_EQ(o->Bounds()->Operator_Compare(b), 0);  // stays where it was put
        // Picks again for the next key; the new pick may be a different object, since it is
        // whatever Tab picks first now.
        ASSERT_TRUE(key(canvas, Qt::Key_Tab));
        o = w.window.Picked().get();
    }
}

TEST(Accessibility, ThePickedObjectIsDrawnWithAFocusMark) {
    OpenedWindow w;
    Driftpane& pane = w.canvas();
    ASSERT_TRUE(key(pane.widget(), Qt::Key_Tab));
    const auto picked = w.window.Picked();
    ASSERT_NE(picked, nullptr);
    const Vantry::DoubleRect b = *picked->Bounds();
    // Paints the area around the object at scale 1 into a fresh picture.
    const double ox = std::floor(b.left()) - 20, oy = std::floor(b.top()) - 20;
    const int width = int(b.width()) + 40, height = int(b.height()) + 40;
    auto paint = [&] {
        auto p = host::Picture::NewAlpha(width, height);
        pane.events.PaintScrollingLayer(p->Graphics(), nullptr, Vantry::DoubleRect::New(ox, oy, width, height), 1, ox,
                                        oy);
        return p;
    };
    // The frame lies 3 to 6 content pixels outside the object: dark, with a
    // light line inside it.
    auto framePixels = [&](const host::PicturePtr& p, int outset) {
        std::vector<host::Color> line;
        // The frame's outer box reaches 6 pixels beyond the object and is shifted into picture
        // coordinates; outset moves all four sides inward, 0 for the dark outer line and 2 for the
        // light inner line.
        const int left = int(std::floor(b.left() - 6 - ox)) + outset;
        const int top = int(std::floor(b.top() - 6 - oy)) + outset;
        const int right = int(std::ceil(b.left() + b.width() + 6 - ox)) - 1 - outset;
        const int bottom = int(std::ceil(b.top() + b.height() + 6 - oy)) - 1 - outset;
        // Samples every 7th pixel along the top and bottom edges and then along the sides, leaving
        // 3 pixels clear at each corner.
        for (int x = left + 3; x <= right - 3; x += 7) {
            line.push_back(p->RGBSurface().Pixel(x, top));
            line.push_back(p->RGBSurface().Pixel(x, bottom));
        }
        for (int y = top + 3; y <= bottom - 3; y += 7) {
            line.push_back(p->RGBSurface().Pixel(left, y));
            line.push_back(p->RGBSurface().Pixel(right, y));
        }
        return line;
    };
    auto all = [](const std::vector<host::Color>& line, int value) {
        return std::all_of(line.begin(), line.end(), [&](const host::Color& c) {
            // A sample matches only when red, green and blue all equal the value and Alpha reads
            // 0.
            return c.Red == value && c.Green == value && c.Blue == value && c.Alpha == 0;
        });
    };
    const auto marked = paint();
    EXPECT_TRUE(all(framePixels(marked, 0), 0));
    EXPECT_TRUE(all(framePixels(marked, 2), 255));

    ASSERT_TRUE(key(pane.widget(), Qt::Key_Escape));
    const auto plain = paint();
    // Once the pick is put down, the same samples must not show both the dark and the light line,
    // so the frame belongs to the pick.
    EXPECT_FALSE(all(framePixels(plain, 0), 0) && all(framePixels(plain, 2), 255));
}

TEST(Accessibility, ToolsPickAnObjectByItsFocusAction) {
    OpenedWindow w;
    Driftpane& pane = w.canvas();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(pane.widget());
    ASSERT_NE(face, nullptr);
    // Object 60 is child 62; its focus action must pick it, scroll it wholly into view and show
    // its name in the status text.
    const int index = 60;
    QAccessibleInterface* child = face->child(2 + index);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->actionInterface(), nullptr);
    EXPECT_TRUE(child->actionInterface()->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
    child->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_EQ(w.window.Picked(), w.window.Objects()[index]);
    EXPECT_TRUE(wholeInView(pane, *w.window.Picked()));
    EXPECT_EQ(w.window.Status()->Text(), "Picked " + w.window.ObjectName(*w.window.Picked()));
}

TEST(Accessibility, CtrlTabPutsTheObjectDownAndLeavesTheCanvas) {
    OpenedWindow w;
    w.window.show();
    // The window is shown and made active so that focus changes really take effect.
    QApplication::setActiveWindow(&w.window);
    QWidget* canvas = w.canvas().widget();
    canvas->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(canvas->hasFocus());
    ASSERT_TRUE(key(canvas, Qt::Key_Tab));
    ASSERT_TRUE(canvas->hasFocus());
    ASSERT_NE(w.window.Picked(), nullptr);
    // Ctrl+Tab must be accepted, clear the pick and move the focus off the canvas to some other
    // widget, not to no widget at all.
    EXPECT_TRUE(key(canvas, Qt::Key_Tab, Qt::ControlModifier));
    EXPECT_EQ(w.window.Picked(), nullptr);
    EXPECT_FALSE(canvas->hasFocus());
    EXPECT_NE(QApplication::focusWidget(), nullptr);
}
