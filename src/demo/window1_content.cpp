// The content of Driftpane1: the demonstration objects, the status box in
// the overlay, and the canvas's event handlers that paint, pick up, move
// and drop them.
#include <QCheckBox>
#include <QLabel>
#include <QString>
#include <cmath>
#include <string>
#include <utility>

#include "demo/panelslider.h"
#include "demo/resources.h"
#include "demo/window1.h"
#include "dragables/dragables.h"
#include "host/errors.h"
#include "host/int32.h"
#include "host/services.h"

using Dragables::DragableObject;
using Dragables::Layers;
using Dragables::States;

namespace {

// A Double as the status texts show it.
std::string num(double v) { return QString::number(v, 'g', 7).toStdString(); }
// Integers print in full. Doubles print with at most 7 significant digits, so 0.1+0.2 shows as
// "0.3" and 1234567.8 as "1234568".
std::string num(int v) { return std::to_string(v); }

// Runs a canvas handler so that no exception leaves it; a handler with an
// answer answers `fallback` when it fails.
template <class F>
void guarded(const char* where, F&& f) {
    host::Guard(where, std::forward<F>(f));
}
template <class R, class F>
R guarded(const char* where, R fallback, F&& f) {
    // `answer` changes only when f completes. When Guard reports a failure, the fallback is
    // answered in any case.
    R answer = fallback;
    if (!host::Guard(where, [&] { answer = f(); })) return fallback;
    return answer;
}

}  // namespace

// ---- Wiring ------------------------------------------------------------------------------

void Window1::attachCanvasHandlers() {
    using Rect = Vantry::DoubleRectPtr;
    // Every canvas event runs its handler inside guarded(). A handler that fails is contained
    // there, and handlers with an answer then answer false.
    auto& e = Driftpane1->events;
    e.Open = [this] { guarded("Driftpane1.Open", [&] { Driftpane1_Open(); }); };
    e.ScrollPastX = [this](bool atStart) {
        guarded("Driftpane1.ScrollPastX", [&] { Driftpane1_ScrollPastX(atStart); });
    };
    e.ScrollPastY = [this](bool atStart) {
        guarded("Driftpane1.ScrollPastY", [&] { Driftpane1_ScrollPastY(atStart); });
    };
    e.PaintScrollingLayer = [this](host::Graphics& g, host::Graphics* mask, const Rect& area, double scale,
                                   double originX, double originY) {
        // A failing paint answers false, the same answer as a layer that painted nothing.
        return guarded("Driftpane1.PaintScrollingLayer", false, [&] {
            return Driftpane1_PaintScrollingLayer(g, mask, area, scale, originX, originY);
        });
    };
    e.PaintOverlayLayer = [this](host::Graphics& g, host::Graphics* mask, const host::Rect& area) {
        return guarded("Driftpane1.PaintOverlayLayer", false,
                       [&] { return Driftpane1_PaintOverlayLayer(g, mask, area); });
    };
    e.PaintDragLayer = [this](host::Graphics& g, host::Graphics* mask, const Rect& area, double scale,
                              double originX, double originY) {
        return guarded("Driftpane1.PaintDragLayer", false,
                       [&] { return Driftpane1_PaintDragLayer(g, mask, area, scale, originX, originY); });
    };
    e.Resized = [this] { guarded("Driftpane1.Resized", [&] { Driftpane1_Resized(); }); };
    e.Scrolled = [this] { guarded("Driftpane1.Scrolled", [&] { Driftpane1_Scrolled(); }); };
    e.ZoomChanged = [this] { guarded("Driftpane1.ZoomChanged", [&] { Driftpane1_ZoomChanged(); }); };
    e.MouseDownOverlayLayer = [this](std::int32_t x, std::int32_t y) {
        return guarded("Driftpane1.MouseDownOverlayLayer", false,
                       [&] { return Driftpane1_MouseDownOverlayLayer(x, y); });
    };
    e.MouseDownScrollingLayer = [this](double x, double y) {
        return guarded("Driftpane1.MouseDownScrollingLayer", false,
                       [&] { return Driftpane1_MouseDownScrollingLayer(x, y); });
    };
    e.MouseDragOverlayLayer = [this](std::int32_t x, std::int32_t y) {
        guarded("Driftpane1.MouseDragOverlayLayer", [&] { Driftpane1_MouseDragOverlayLayer(x, y); });
    };
    e.MouseDragScrollingLayer = [this](double x, double y) {
        guarded("Driftpane1.MouseDragScrollingLayer", [&] { Driftpane1_MouseDragScrollingLayer(x, y); });
    };
    e.MouseMoveOverlayLayer = [this](std::int32_t x, std::int32_t y) {
        return guarded("Driftpane1.MouseMoveOverlayLayer", false,
                       [&] { return Driftpane1_MouseMoveOverlayLayer(x, y); });
    };
    e.MouseMoveScrollingLayer = [this](double x, double y) {
        return guarded("Driftpane1.MouseMoveScrollingLayer", false,
                       [&] { return Driftpane1_MouseMoveScrollingLayer(x, y); });
    };
    e.MouseUpOverlayLayer = [this](std::int32_t x, std::int32_t y) {
        guarded("Driftpane1.MouseUpOverlayLayer", [&] { Driftpane1_MouseUpOverlayLayer(x, y); });
    };
    e.MouseUpScrollingLayer = [this](double x, double y) {
        guarded("Driftpane1.MouseUpScrollingLayer", [&] { Driftpane1_MouseUpScrollingLayer(x, y); });
    };
    e.DropObject = [this](host::DragItem& obj, std::int32_t action) {
        guarded("Driftpane1.DropObject", [&] { Driftpane1_DropObject(obj, action); });
    };
}

// ---- Window methods --------------------------------------------------------------------

void Window1::discardObjects() {
    // Closing stops a spinning box's timer; the hover goes with the objects.
    std::vector<std::shared_ptr<DragableObject>> objects;
    // The list is emptied before any object closes, so anything running during Close already sees
    // MyObjects empty.
    objects.swap(MyObjects);
    HoverObject.reset();
    PickedObject.reset();
    for (const auto& object : objects) object->Close();
}

void Window1::BuildScrollingLayer() {
    // The objects are discarded even when "Dynamic Scrolling Content" is unchecked, so unchecking
    // it empties the canvas.
    discardObjects();
    if (CheckBox5->isChecked()) {
        // The size read here is the one Driftpane1_Open sets: 1.5 times the canvas width by 3.5
        // times its height.
        const host::Size& size = host::Deref(Driftpane1->ScrollingLayerSize(), "ScrollingLayerSize");
        const double W = size.Width;
        const double H = size.Height;
        auto refresh = [this](const Vantry::DoubleRectPtr& area, Layers layer) { refreshDragable(area, layer); };

        // The object count is read afresh on every pass.
        for (int i = 0; i <= Slider3->value() * 10; ++i) {
            // The loop runs Slider3 * 10 + 1 times, so a slider at 3 gives 31 boxes. The 350
            // subtracted matches the largest size, 300 + 50, so for random fractions between 0 and
            // 1 a box ends within the layer.
            const double left = host::RandomDouble() * (W - 350);
            const double top = host::RandomDouble() * (H - 350);
            const double width = host::RandomDouble() * 300 + 50;
            const double height = host::RandomDouble() * 300 + 50;
            const double hue = host::RandomDouble();
            const double saturation = host::RandomDouble();
            const double value = host::RandomDouble();
            MyObjects.push_back(std::make_shared<Dragables::DragableBox>(
                Vantry::DoubleRect::New(left, top, width, height), refresh, Layers::ScrollingLayer,
                host::Color::FromHSV(hue, saturation, value)));
        }

        auto text = std::make_shared<Dragables::DragableTextBox>(
            Vantry::DoubleRect::New(W * 0.6, H * 0.3, 100, 100), refresh, Layers::ScrollingLayer,
            host::Color(200, 100, 0), "This is a scrolling TextBox!" + Window1::EOL() + Window1::EOL() + "(Drag me)");
        // Pressing or dragging on the text box shows the pointer's coordinates in the box itself.
        auto click = [this](DragableObject& sender, std::int32_t x, std::int32_t y) {
            // The cast holds because this handler is attached only to the text box created above.
            return DraggableTextClick(static_cast<Dragables::DragableTextBox&>(sender), x, y);
        };
        text->events.MouseDown = click;
        text->events.MouseDrag = click;
        MyObjects.push_back(text);

        // Without its picture the build goes on without the image object.
        if (host::PicturePtr pumpkin = PumpkinPicture()) {
            MyObjects.push_back(std::make_shared<Dragables::DragableImage>(
                Vantry::DoubleRect::New(W * 0.3, H * 0.3, 100, 100), refresh, Layers::ScrollingLayer, pumpkin));
        }

        // The spinning box starts at 60% of the height, below the image.
        MyObjects.push_back(std::make_shared<Dragables::DragableSpinningBox>(
            Vantry::DoubleRect::New(W * 0.3, H * 0.6, 50, 50), refresh, Layers::ScrollingLayer,
            host::Color(255, 0, 0)));
    }
    // This renumbers the boxes, starting again at 1, and tells the canvas that its items changed.
    ObjectsChanged();
    Driftpane1->Refresh(true);
    // The Spinning Box check box is set checked after every build, even when it was unchecked
    // before.
    CheckBox12->setChecked(true);
}

// The area comes from an object in content coordinates. Each field is converted separately, and
// the layer chooses the refresh call. Any layer not listed repaints the whole canvas area through
// RefreshRect with false.
void Window1::refreshDragable(const Vantry::DoubleRectPtr& area, Layers layer) {
    // Only an open canvas keeps regions to repaint.
    if (!Driftpane1 || !Driftpane1->IsOpen()) return;
    const Vantry::DoubleRect& a = host::Deref(area, "refresh area");
    const std::int32_t x = host::Int32(a.left());
    const std::int32_t y = host::Int32(a.top());
    const std::int32_t w = host::Int32(a.width());
    const std::int32_t h = host::Int32(a.height());
    switch (layer) {
        case Layers::ScrollingLayer: Driftpane1->RefreshRectScrollingLayer(x, y, w, h); break;
        case Layers::DragLayer: Driftpane1->RefreshRectDragLayer(x, y, w, h); break;
        case Layers::StaticLayer: Driftpane1->RefreshRectStaticLayer(x, y, w, h); break;
        default: Driftpane1->RefreshRect(x, y, w, h, false); break;
    }
}

void Window1::TextBoxUpdate(const std::string& text) {
    // Without a status box, the message is dropped.
    if (StatusDisplay) StatusDisplay->setText(text);
}

bool Window1::DraggableTextClick(Dragables::DragableTextBox& box, std::int32_t x, std::int32_t y) {
    box.setText("X: " + num(x) + " Y: " + num(y));
    // The box's index is found by identity, so the canvas can tell assistive tools about the new
    // text.
    for (std::size_t i = 0; i < MyObjects.size(); ++i)
        if (MyObjects[i].get() == &box) Driftpane1->AccessibleItemChanged(host::Int32(i));
    return false;
}

// ---- Layers group: content and overlay -------------------------------------------------

void Window1::CheckBox5_Action() { BuildScrollingLayer(); }

void Window1::CheckBox6_Action() {
    if (CheckBox6->isChecked()) {
        // Each check creates a fresh box in the static layer at 200,200, so earlier status text is
        // lost.
        StatusDisplay = std::make_shared<Dragables::DragableTextBox>(
            Vantry::DoubleRect::New(200, 200, 100, 100),
            [this](const Vantry::DoubleRectPtr& area, Layers layer) { refreshDragable(area, layer); },
            Layers::StaticLayer, host::Color(0, 200, 100), "This is a nonscrolling object");
    } else {
        StatusDisplay.reset();
    }
    // The whole static layer is repainted, so the box appears or vanishes at once.
    Driftpane1->RefreshRectStaticLayer(0, 0, Width(), Height());
}

void Window1::CheckBox12_Action() {
    // Only spinning boxes are affected; other objects are passed over.
    const bool spin = CheckBox12->isChecked();
    for (const auto& object : MyObjects) {
        if (auto* box = dynamic_cast<Dragables::DragableSpinningBox*>(object.get())) {
            if (spin)
                box->Start();
            else
                box->Stop();
        }
    }
}

// ---- Canvas handlers ---------------------------------------------------------------------

void Window1::Driftpane1_Open() {
    // Pictures can be dropped on the canvas from here on. With a 1000x600 canvas the scrolling
    // layer becomes 1500x2100.
    Driftpane1->AcceptPictureDrop();
    Driftpane1->setScrollingLayerSize(std::make_shared<host::Size>(host::Int32(Driftpane1->Width() * 1.5),
                                                                   host::Int32(Driftpane1->Height() * 3.5)));
}

// Which end was passed is not reported; both ends give the same text.
void Window1::Driftpane1_ScrollPastX(bool) { TextBoxUpdate("Scrolled past X bounds"); }
void Window1::Driftpane1_ScrollPastY(bool) { TextBoxUpdate("Scrolled past Y bounds"); }

void Window1::Driftpane1_Resized() {
    const std::string eol = Window1::EOL();
    TextBoxUpdate("Resized" + eol + "Width: " + num(Driftpane1->Width()) + eol + "Height: " +
                  num(Driftpane1->Height()));
}

void Window1::Driftpane1_Scrolled() {
    const Vantry::DoubleRect b = host::Deref(Driftpane1->scrollBounds(), "scrollBounds");
    const std::string eol = Window1::EOL();
    TextBoxUpdate("Scrolled" + eol + "Left: " + num(b.left()) + eol + "Top: " + num(b.top()));
}

void Window1::Driftpane1_ZoomChanged() {
    // The zoom slider follows zooms made on the canvas (Ctrl+wheel, pinches).
    // A zoom outside the slider's range leaves it where it is.
    const long percent = std::lround(Driftpane1->Zoom() * 100);
    if (Slider5 && percent >= Slider5->minimum() && percent <= Slider5->maximum()) Slider5->setValue(int(percent));
    TextBoxUpdate("Zoom Changed" + Window1::EOL() + "Zoom: " + num(Driftpane1->Zoom()));
}

bool Window1::Driftpane1_PaintScrollingLayer(host::Graphics& g, host::Graphics* mask,
                                             const Vantry::DoubleRectPtr& area, double scale, double originX,
                                             double originY) {
    // While the dynamic content is off, the layer answers false and nothing of it is painted.
    if (!CheckBox5->isChecked()) return false;
    const Vantry::DoubleRect& a = host::Deref(area, "paint area");
    const host::Rect pixels = a.Rect();
    for (const auto& object : MyObjects) {
        if (object->Layer() != Layers::ScrollingLayer) continue;
        const auto& bounds = object->Bounds();
        // Only objects whose bounds meet the paint area are drawn, in list order, so later objects
        // cover earlier ones.
        if (bounds && bounds->Intersects(a)) object->Paint(g, mask, pixels, scale, originX, originY);
    }
    // The focus mark is painted after all objects so that it lies on top.
    PaintFocusMark(g, mask, scale, originX, originY);
    // The answer is true while the content is on, even when no object met the area.
    return true;
}

bool Window1::Driftpane1_PaintDragLayer(host::Graphics& g, host::Graphics* mask, const Vantry::DoubleRectPtr& area,
                                        double scale, double originX, double originY) {
    if (!CheckBox5->isChecked()) return false;
    const host::Rect pixels = host::Deref(area, "paint area").Rect();
    bool painted = false;
    // The answer is true only when some drag-layer object actually painted.
    for (const auto& object : MyObjects) {
        if (object->Layer() == Layers::DragLayer && object->Paint(g, mask, pixels, scale, originX, originY))
            painted = true;
    }
    return painted;
}

bool Window1::Driftpane1_PaintOverlayLayer(host::Graphics& g, host::Graphics* mask, const host::Rect& area) {
    if (!CheckBox6->isChecked() || !StatusDisplay) return false;
    // The overlay is painted at scale 1 with origin 0, because its coordinates are view pixels and
    // do not scroll.
    return StatusDisplay->Paint(g, mask, area, 1, 0, 0);
}

bool Window1::Driftpane1_MouseDownScrollingLayer(double X, double Y) {
    const std::string m = "Clicked at:" + Window1::EOL() + "rel:" + num(X) + ":" + num(Y);
    if (CheckBox5->isChecked()) {
        // Objects are tested from the top (last) down, so the topmost object under the pointer
        // takes the press, and testing stops at the first hit. On an empty list the loop never
        // runs.
        for (std::size_t i = MyObjects.size(); i-- > 0;) {
            // The copy holds its own reference, so the object stays alive for the call even if
            // MyObjects changes meanwhile.
            const auto object = MyObjects[i];
            if (object->Layer() == Layers::ScrollingLayer && object->MouseDown(X, Y)) {
                TextBoxUpdate(m + Window1::EOL() + "One Object Clicked");
                return true;
            }
        }
    }
    TextBoxUpdate(m);
    return false;
}

void Window1::Driftpane1_MouseDragScrollingLayer(double X, double Y) {
    // Every pressed object follows the drag, and each one writes the status.
    for (std::size_t i = 0; i < MyObjects.size(); ++i) {
        const auto object = MyObjects[i];
        if (object->State() != States::Pressed) continue;
        object->MouseDrag(X, Y);
        TextBoxUpdate("Dragging at:" + Window1::EOL() + "rel:" + num(X) + ":" + num(Y));
    }
}

void Window1::Driftpane1_MouseUpScrollingLayer(double X, double Y) {
    // The release point becomes the canvas's zoom point.
    Driftpane1->setZoomPoint(std::make_shared<host::Point>(host::Int32(X), host::Int32(Y)));
    for (std::size_t i = 0; i < MyObjects.size(); ++i) {
        const auto object = MyObjects[i];
        if (object->State() != States::Pressed || object->Layer() != Layers::DragLayer) continue;
        // The released object goes on top of all others.
        MyObjects.erase(MyObjects.begin() + std::ptrdiff_t(i));
        MyObjects.push_back(object);
        object->MouseUp(host::Int32(X), host::Int32(Y));
        TextBoxUpdate("Released object at:" + Window1::EOL() + "rel:" + num(X) + ":" + num(Y));
        // The order changed, so item indices are renumbered for assistive tools.
        ObjectsChanged();
    }
}

bool Window1::Driftpane1_MouseMoveScrollingLayer(double X, double Y) {
    if (!CheckBox5->isChecked()) return false;
    const std::int32_t x = host::Int32(X);
    const std::int32_t y = host::Int32(Y);
    // Hover is tested from the top down; the first object that accepts the move becomes the hover
    // object.
    for (std::size_t i = MyObjects.size(); i-- > 0;) {
        const auto object = MyObjects[i];
        if (!object->MouseMove(x, y)) continue;
        // On a change of hover, the previous object is told the pointer left before it is
        // replaced.
        if (object != HoverObject) {
            if (HoverObject) HoverObject->MouseExit();
            HoverObject = object;
        }
        return true;
    }
    // When no object accepts the move, the last hover object gets its exit and the hover is
    // cleared.
    if (HoverObject) HoverObject->MouseExit();
    HoverObject.reset();
    return false;
}

bool Window1::Driftpane1_MouseDownOverlayLayer(std::int32_t X, std::int32_t Y) {
    // Clicking the canvas gives it the keyboard focus, so Tab and the arrow keys reach it
    // afterwards.
    if (QWidget* w = Driftpane1->widget()) w->setFocus(Qt::MouseFocusReason);
    const std::string m = "Clicked at:" + Window1::EOL() + "abs:" + num(X) + ":" + num(Y);
    // Only the status box can take a press in the overlay, and only while the dynamic overlay is
    // checked.
    if (CheckBox6->isChecked() && StatusDisplay && StatusDisplay->MouseDown(X, Y)) {
        TextBoxUpdate(m + Window1::EOL() + "StatusDisplay Clicked");
        return true;
    }
    return false;
}

void Window1::Driftpane1_MouseDragOverlayLayer(std::int32_t X, std::int32_t Y) {
    // Only a pressed status box follows the drag.
    if (!CheckBox6->isChecked() || !StatusDisplay || StatusDisplay->State() != States::Pressed) return;
    StatusDisplay->MouseDrag(X, Y);
    TextBoxUpdate("Dragging at:" + Window1::EOL() + "abs:" + num(X) + ":" + num(Y));
}

// The status box is the one object pressed in the overlay: its release lets
// it go (it stays in the overlay, hovered), so that it no longer follows
// later drags.
void Window1::Driftpane1_MouseUpOverlayLayer(std::int32_t X, std::int32_t Y) {
    if (!StatusDisplay || StatusDisplay->State() != States::Pressed) return;
    StatusDisplay->MouseUp(X, Y);
    TextBoxUpdate("Released object at:" + Window1::EOL() + "abs:" + num(X) + ":" + num(Y));
}

bool Window1::Driftpane1_MouseMoveOverlayLayer(std::int32_t X, std::int32_t Y) {
    if (!CheckBox6->isChecked()) return false;
    // Every pointer move over the overlay is reported, whether or not it touches the box.
    TextBoxUpdate("MouseMove at:" + Window1::EOL() + "abs:" + num(X) + ":" + num(Y));
    return StatusDisplay ? StatusDisplay->MouseMove(X, Y) : false;
}

void Window1::Driftpane1_DropObject(host::DragItem& obj, std::int32_t) {
    const std::string eol = Window1::EOL();
    // The drop item's own Problem text is shown when it has one, otherwise a general message.
    if (!obj.PictureAvailable()) {
        TextBoxUpdate("Drop ignored:" + eol +
                      (obj.Problem.empty() ? std::string("The dropped item is not a picture.") : obj.Problem));
        return;
    }
    const host::PicturePtr p = obj.Picture();
    const Vantry::DoubleRect sb = host::Deref(Driftpane1->scrollBounds(), "scrollBounds");
    // Centred on the pointer, at the picture's own size in content pixels.
    const host::Point mouse = host::services().PointerPosition(*Driftpane1);
    const double zoom = Driftpane1->Zoom();
    // The pointer is taken relative to the canvas, less the scroll bounds' left, then divided by
    // the zoom, and half the picture is subtracted. With 400 from the edge, bounds left 100, zoom
    // 2 and a picture 80 wide, the left edge is (400-100)/2 - 40 = 110.
    const double left = (double(mouse.X - Driftpane1->Left()) - sb.left()) / zoom - p->Width() / 2.0;
    const double top = (double(mouse.Y - Driftpane1->Top()) - sb.top()) / zoom - p->Height() / 2.0;
    auto bounds = Vantry::DoubleRect::New(left, top, p->Width(), p->Height());
    MyObjects.push_back(std::make_shared<Dragables::DragableImage>(
        bounds, [this](const Vantry::DoubleRectPtr& area, Layers layer) { refreshDragable(area, layer); },
        Layers::ScrollingLayer, p));
    // The new image is numbered and announced first, then only its own rectangle is repainted.
    ObjectsChanged();
    Driftpane1->RefreshRectScrollingLayer(host::Int32(bounds->left()), host::Int32(bounds->top()),
                                          host::Int32(bounds->width()), host::Int32(bounds->height()));
}
