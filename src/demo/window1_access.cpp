// Keyboard picking of the demonstration objects and what assistive tools
// learn of the window: the sliders' names, and the canvas's objects as
// accessible items with their names, roles and places.
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QObject>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "demo/panelslider.h"
#include "demo/window1.h"
#include "dragables/dragables.h"
#include "host/errors.h"
#include "host/int32.h"

using Dragables::DragableObject;
using Dragables::Layers;

namespace {

// Arrow keys move the picked object this many content pixels at a time. MovePickedObject then
// clamps the result to the scrolling layer.
constexpr double kStep = 10;         // an arrow key moves the picked object, content pixels
constexpr double kLargeStep = 100;   // Shift+arrow, content pixels
// This room is in view pixels. The focus mark's own room, kMarkGap + kMarkWidth, is in content
// pixels, so PickObject and MovePickedObject multiply it by Zoom() before adding it. At zoom 2 the
// margin is 20 + 6 * 2 = 32.
constexpr double kShowMargin = 20;   // room kept around a picked object scrolled into view, view pixels
constexpr double kMarkGap = 3;       // between an object and its focus mark, content pixels
constexpr double kMarkWidth = 3;     // the focus mark's line, content pixels

// The canvas's Tab keys, before Qt moves the focus with them.
class TabKeys : public QObject {
public:
    // The filter is a child of its parent QObject, so Qt deletes it together with the canvas it is
    // installed on.
    TabKeys(QObject* parent, std::function<bool(bool forward, bool leave)> handler)
        : QObject(parent), handler_(std::move(handler)) {}

protected:
    // Returning true swallows the key, so Qt does not move the focus. Returning false lets Qt
    // handle Tab as usual. Events other than key presses go to the base filter.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        // Qt usually reports Shift+Tab as Key_Backtab. A Tab that still arrives with Shift held
        // also counts as backward, as the next test shows.
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return false;
        // Tab with Alt or Meta held is left to Qt and to the system.
        if (key->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) return false;
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        const bool leave = key->modifiers() & Qt::ControlModifier;
        bool used = false;
        // If the handler fails, Guard contains the failure and `used` stays false, so Qt moves the
        // focus as if the canvas had not seen the key.
        host::Guard("Driftpane1.TabKey", [&] { used = handler_(forward, leave); });
        return used;
    }

private:
    std::function<bool(bool forward, bool leave)> handler_;
};

// The next widget in the focus chain that Tab would give the focus to.
QWidget* nextTabStop(QWidget* from, bool forward) {
    // Walks the focus chain in the given direction until it finds a widget that takes Tab focus,
    // is visible and enabled, and belongs to the same top-level window. It gives up with nullptr
    // once the walk returns to `from` or the chain ends.
    QWidget* w = from;
    do {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w != from && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
            w->window() == from->window())
            return w;
    } while (w && w != from);
    return nullptr;
}

// A text on one line: runs of line ends become one space.
std::string oneLine(const std::string& text) {
    // For example, "a\r\n\nb" becomes "a b". A break before any text is dropped, so "\nx" becomes
    // "x". A break at the end adds nothing, because the space is only written before a following
    // character.
    std::string line;
    bool inBreak = false;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            inBreak = true;
            continue;
        }
        if (inBreak && !line.empty()) line += ' ';
        inBreak = false;
        line += c;
    }
    return line;
}

}  // namespace

// ---- Names ---------------------------------------------------------------------------

std::string Window1::ObjectName(const DragableObject& object) const {
    // The types are tested in this order and the first match wins. Only objects that reach the
    // last test are named by BoxNumbers.
    if (auto* text = dynamic_cast<const Dragables::DragableTextBox*>(&object))
        return "Text box: " + oneLine(text->Text());
    if (dynamic_cast<const Dragables::DragableImage*>(&object)) return "Image";
    if (dynamic_cast<const Dragables::DragableSpinningBox*>(&object)) return "Spinning box";
    const auto number = BoxNumbers.find(&object);
    // An object with no number yet, for instance one added since the last ObjectsChanged, is named
    // plainly "Box".
    return number != BoxNumbers.end() ? "Box " + std::to_string(number->second) : std::string("Box");
}

// Numbers stay stable across drops and reorders, and a rebuild restarts them. Say boxes 1 to 3
// exist and box 2 is discarded: a new box gets 4, because 3 is the highest number kept. After
// BuildScrollingLayer has emptied MyObjects, no old box is kept, so the new boxes start again at
// 1.
void Window1::ObjectsChanged() {
    // Boxes keep their numbers; new ones are numbered after the highest.
    std::map<const DragableObject*, int> kept;
    int highest = 0;
    for (const auto& object : MyObjects) {
        const auto number = BoxNumbers.find(object.get());
        if (number == BoxNumbers.end()) continue;
        kept.insert(*number);
        highest = std::max(highest, number->second);
    }
    // New boxes are numbered in MyObjects order, which is painting order, so the boxes of one
    // build get 1, 2, 3… in the order they were created.
    for (const auto& object : MyObjects) {
        if (dynamic_cast<Dragables::DragableBox*>(object.get()) && !kept.count(object.get()))
            kept.emplace(object.get(), ++highest);
    }
    // Entries for objects no longer in MyObjects are dropped here. The keys are raw pointers, so a
    // stale entry could otherwise hand its number to a new object created at the same address.
    BoxNumbers.swap(kept);
    // A picked object that has left the list is forgotten, so keys and the focus mark never act on
    // it.
    if (PickedObject && std::find(MyObjects.begin(), MyObjects.end(), PickedObject) == MyObjects.end())
        PickedObject.reset();
    // The item callbacks set in attachAccessibility answer from MyObjects, so the canvas is told
    // whenever that list changes.
    if (Driftpane1) Driftpane1->AccessibleItemsChanged();
}

// ---- Wiring ------------------------------------------------------------------------------

void Window1::attachAccessibility() {
    // The sliders are named by their labels (the group box would name them
    // otherwise), and the labels point at them.
    const std::pair<PanelSlider*, QLabel*> named[] = {
        {Slider1, Label1}, {Slider2, Label2}, {Slider4, Label8}, {Slider3, Label6},
        {Slider5, Label10}, {Slider6, Label14}, {Slider7, Label16}};
    // This list runs in parallel with `named`: entry i names slider i. Both hold seven entries and
    // must stay in the same order.
    const char* const names[] = {"Friction", "Scroll bar size", "Scroll bar border width", "Object count",
                                 "Zoom", "Scrolling area width", "Scrolling area height"};
    for (std::size_t i = 0; i < std::size(named); ++i) {
        named[i].first->setAccessibleName(QString::fromUtf8(names[i]));
        named[i].second->setBuddy(named[i].first);
    }

    // Driftpane1 is used here without a check, so it must already exist when this runs.
    QWidget* canvas = Driftpane1->widget();
    canvas->setAccessibleName(QStringLiteral("Canvas"));
    canvas->setAccessibleDescription(
        QStringLiteral("Tab picks the next object in view, the arrow keys move it (Shift: larger steps), Enter or "
                       "Escape put it down; Ctrl+Tab leaves the canvas"));
    // The lambda checks Driftpane1 again because it runs on later key presses, not now.
    canvas->installEventFilter(new TabKeys(canvas, [this](bool forward, bool leave) {
        QWidget* w = Driftpane1 ? Driftpane1->widget() : nullptr;
        if (!w) return false;
        // Plain Tab or Shift+Tab cycles through the objects. When none is in view, CycleObjects
        // answers false and Qt moves the focus on.
        if (!leave) return CycleObjects(forward);
        if (PickedObject) PutObjectDown();
        // Ctrl+Tab answers true even when no next tab stop exists. The key is then swallowed and
        // the focus stays on the canvas.
        if (QWidget* next = nextTabStop(w, forward))
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }));

    auto& e = Driftpane1->events;
    // Item indices are positions in MyObjects, the same indices that PickObject and
    // MovePickedObject report to the canvas.
    e.AccessibleItemCount = [this] { return host::Int32(MyObjects.size()); };
    e.DescribeAccessibleItem = [this](std::int32_t index, driftpane::AccessibleItem& item) {
        if (index < 0 || std::size_t(index) >= MyObjects.size()) return false;
        const DragableObject& object = *MyObjects[std::size_t(index)];
        // An object without bounds has no place on screen, so it is not described.
        if (!object.Bounds()) return false;
        item.name = ObjectName(object);
        // Boxes and spinning boxes get no role here and keep whatever role the item already has.
        if (dynamic_cast<const Dragables::DragableTextBox*>(&object))
            item.role = driftpane::AccessibleItem::Role::Text;
        else if (dynamic_cast<const Dragables::DragableImage*>(&object))
            item.role = driftpane::AccessibleItem::Role::Image;
        item.bounds = *object.Bounds();
        item.actions = {driftpane::AccessibleItem::kFocus};
        item.focused = MyObjects[std::size_t(index)] == PickedObject;
        return true;
    };
    e.AccessibleItemAction = [this](std::int32_t index, const std::string& action) {
        if (index < 0 || std::size_t(index) >= MyObjects.size()) return false;
        // Both actions pick the object. The canvas takes the keyboard focus first so that the
        // arrow keys then reach KeyDown.
        if (action != driftpane::AccessibleItem::kFocus && action != driftpane::AccessibleItem::kPress) return false;
        if (QWidget* w = Driftpane1->widget()) w->setFocus(Qt::OtherFocusReason);
        PickObject(MyObjects[std::size_t(index)]);
        return true;
    };
    e.KeyDown = [this](const host::KeyInput& key) {
        bool used = false;
        host::Guard("Driftpane1.KeyDown", [&] { used = PickedObjectKey(key); });
        return used;
    };
    // Losing the focus puts the picked object down, so no focus mark stays behind while keys go
    // elsewhere.
    e.LostFocus = [this] { host::Guard("Driftpane1.LostFocus", [&] { if (PickedObject) PutObjectDown(); }); };
}

// ---- Picking -------------------------------------------------------------------------------

bool Window1::CycleObjects(bool forward) {
    // Without scroll bounds, nothing counts as in view, and the Tab key is left to Qt.
    if (!Driftpane1 || !Driftpane1->scrollBounds()) return false;
    // The objects in view, in reading order: top to bottom, then left to right.
    std::vector<std::shared_ptr<DragableObject>> inView;
    for (const auto& object : MyObjects) {
        // Only objects in the scrolling layer that have bounds can be picked. An object currently
        // on the drag layer is skipped.
        if (!object->Bounds() || object->Layer() != Layers::ScrollingLayer) continue;
        const Vantry::DoubleRect v = Driftpane1->ViewRect(*object->Bounds());
        // The test overlaps the object's view rectangle with 0…Width() and 0…Height(), so an
        // object that shows only partly still counts. For example, left -30 with width 50 reaches
        // 20 > 0.
        if (v.left() < Driftpane1->Width() && v.top() < Driftpane1->Height() && v.left() + v.width() > 0 &&
            v.top() + v.height() > 0)
            inView.push_back(object);
    }
    if (inView.empty()) return false;
    // Objects are ordered by content top, then by left, and the stable sort keeps painting order
    // for exact ties. Tops and lefts of (100,10), (50,200) and (50,30) sort to (50,30), (50,200),
    // (100,10).
    std::stable_sort(inView.begin(), inView.end(), [](const auto& a, const auto& b) {
        const Vantry::DoubleRect &ra = *a->Bounds(), &rb = *b->Bounds();
        return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
    });
    auto at = std::find(inView.begin(), inView.end(), PickedObject);
    std::size_t next;
    // When nothing is picked, or the picked object is out of view, forward starts at the first
    // object and backward at the last.
    if (at == inView.end())
        next = forward ? 0 : inView.size() - 1;
    else {
        const std::size_t i = std::size_t(at - inView.begin());
        // The cycle wraps around. With 3 objects, forward from i=2 gives 0, and backward from i=0
        // gives (0+3-1)%3 = 2. Adding size first keeps the unsigned arithmetic from going below
        // zero.
        next = forward ? (i + 1) % inView.size() : (i + inView.size() - 1) % inView.size();
    }
    PickObject(inView[next]);
    return true;
}

void Window1::PickObject(const std::shared_ptr<DragableObject>& object) {
    if (!object || !object->Bounds()) return;
    // The old mark's area is repainted while PickedObject still points at the old object, so its
    // mark is erased.
    if (PickedObject) refreshFocusMark();
    PickedObject = object;
    const Vantry::DoubleRect bounds = *object->Bounds();
    const double margin = kShowMargin + (kMarkGap + kMarkWidth) * Driftpane1->Zoom();
    Driftpane1->ensureVisible(bounds, margin, margin);
    // The mark is refreshed after ensureVisible, so it is repainted at the new scroll position.
    refreshFocusMark();
    TextBoxUpdate("Picked " + ObjectName(*object));
    // The index is the object's position in MyObjects, which is the numbering the accessible items
    // use.
    const auto index = std::find(MyObjects.begin(), MyObjects.end(), object) - MyObjects.begin();
    Driftpane1->AccessibleItemFocused(host::Int32(index));
}

void Window1::PutObjectDown() {
    if (!PickedObject) return;
    // refreshFocusMark needs PickedObject, so it has to run before the reset. The name is taken
    // for the same reason.
    refreshFocusMark();
    const std::string name = ObjectName(*PickedObject);
    PickedObject.reset();
    TextBoxUpdate("Put down " + name);
    // -1 tells the canvas that no item has the focus.
    Driftpane1->AccessibleItemFocused(-1);
}

void Window1::MovePickedObject(double dx, double dy) {
    if (!PickedObject || !PickedObject->Bounds()) return;
    const Vantry::DoubleRect& b = *PickedObject->Bounds();
    // Within the content, so that the object stays where it can be reached.
    double left = b.left() + dx, top = b.top() + dy;
    if (const host::SizePtr& size = Driftpane1->ScrollingLayerSize()) {
        // The max() keeps the lower bound no higher than the upper one, as std::clamp requires.
        // With a layer 1000 wide, an object 300 wide at left 650 moved by 100 stops at 700. An
        // object wider than the layer is pinned at 0.
        left = std::clamp(left, 0.0, std::max(0.0, size->Width - b.width()));
        top = std::clamp(top, 0.0, std::max(0.0, size->Height - b.height()));
    }
    // The old place is refreshed before the move and the new place after it, so the mark is erased
    // in the old place and drawn in the new one.
    refreshFocusMark();
    PickedObject->setBounds(Vantry::DoubleRect::New(left, top, b.width(), b.height()));
    refreshFocusMark();
    const double margin = kShowMargin + (kMarkGap + kMarkWidth) * Driftpane1->Zoom();
    Driftpane1->ensureVisible(*PickedObject->Bounds(), margin, margin);
    const Vantry::DoubleRect& now = *PickedObject->Bounds();
    // The status shows whole pixels, so a left edge of 12.6 reads as 13.
    TextBoxUpdate("Moved " + ObjectName(*PickedObject) + Window1::EOL() + "to " +
                  std::to_string(std::lround(now.left())) + ":" + std::to_string(std::lround(now.top())));
    const auto index = std::find(MyObjects.begin(), MyObjects.end(), PickedObject) - MyObjects.begin();
    Driftpane1->AccessibleItemChanged(host::Int32(index));
}

bool Window1::PickedObjectKey(const host::KeyInput& key) {
    if (!PickedObject) return false;
    // Keys held with Ctrl, Alt or Meta are not used here and pass on to the canvas's other
    // handling.
    if (key.modifiers & (host::ControlKey | host::AltKey | host::MetaKey)) return false;
    const double step = (key.modifiers & host::ShiftKey) ? kLargeStep : kStep;
    switch (key.key) {
        case host::Key::Left: MovePickedObject(-step, 0); return true;
        case host::Key::Right: MovePickedObject(step, 0); return true;
        case host::Key::Up: MovePickedObject(0, -step); return true;
        case host::Key::Down: MovePickedObject(0, step); return true;
        case host::Key::Enter:
        case host::Key::Escape: PutObjectDown(); return true;
        default: return false;
    }
}

// ---- The focus mark -------------------------------------------------------------------------

void Window1::refreshFocusMark() {
    if (!PickedObject || !PickedObject->Bounds() || !Driftpane1 || !Driftpane1->IsOpen()) return;
    const Vantry::DoubleRect& b = *PickedObject->Bounds();
    const double out = kMarkGap + kMarkWidth + 1;
    Driftpane1->RefreshRectScrollingLayer(
        host::Int32(std::floor(b.left() - out)), host::Int32(std::floor(b.top() - out)),
        host::Int32(std::ceil(b.width() + 2 * out)) + 1, host::Int32(std::ceil(b.height() + 2 * out)) + 1);
}

void Window1::PaintFocusMark(host::Graphics& g, host::Graphics* mask, double scale, double originX, double originY) {
    if (!PickedObject || !PickedObject->Bounds() || PickedObject->Layer() != Layers::ScrollingLayer) return;
    const Vantry::DoubleRect& b = *PickedObject->Bounds();
    // A frame around the object, outside it: dark, with a light line
    // inside, so that it shows on any colour.
    const double d = kMarkGap + kMarkWidth;
    // The frame is in view pixels: content offsets minus the origin, times the scale. It sits 6
    // content pixels outside the object. With scale 2, origin 0 and left 10, the frame's left is
    // floor(4*2) = 8.
    const int left = int(std::floor((b.left() - d - originX) * scale));
    const int top = int(std::floor((b.top() - d - originY) * scale));
    const int right = int(std::ceil((b.left() + b.width() + d - originX) * scale));
    const int bottom = int(std::ceil((b.top() + b.height() + d - originY) * scale));
    // The line keeps at least 2 view pixels when zoomed out. At scale 2 it is 6; at scale 0.5,
    // lround(1.5) gives 2.
    const int t = std::max(2, int(std::lround(kMarkWidth * scale)));
    auto frame = [&](host::Graphics& on, int inset, int thickness) {
        const int l = left + inset, tp = top + inset, r = right - inset, bt = bottom - inset;
        // A frame too small to hold both sides is skipped, so FillRect never gets a zero or
        // negative size.
        if (r - l <= 2 * thickness || bt - tp <= 2 * thickness) return;
        on.FillRect(l, tp, r - l, thickness);
        on.FillRect(l, bt - thickness, r - l, thickness);
        // The side bars leave out the corners, which the top and bottom bars already cover.
        on.FillRect(l, tp + thickness, thickness, bt - tp - 2 * thickness);
        on.FillRect(r - thickness, tp + thickness, thickness, bt - tp - 2 * thickness);
    };
    if (mask) {
        mask->setForeColor(host::Color(0, 0, 0));  // opaque in a layer mask
        frame(*mask, 0, t);
    }
    g.setForeColor(host::Color(0, 0, 0));
    frame(g, 0, t);
    g.setForeColor(host::Color(255, 255, 255));
    // Inset t-1 with thickness 1 puts the light line on the innermost pixel row of the dark band,
    // so dark stays outside and light lies next to the object.
    frame(g, t - 1, 1);
}
