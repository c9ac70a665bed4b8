#pragma once
#include "driftpane/driftpane_export.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/dragitem.h"
#include "host/graphics.h"
#include "host/picture.h"
#include "host/types.h"

class QObject;
class QWidget;

namespace host {

// Mouse cursor of a control; a nil cursor is the standard arrow.
struct MouseCursor {
    // The shapes of the cursor.
    enum class Kind { Arrow, Hand, OpenHand, ClosedHand, Cross, IBeam, Wait };
    Kind kind = Kind::Arrow;                                 // default Arrow
    explicit MouseCursor(Kind k = Kind::Arrow) : kind(k) {}                      // a cursor of shape k
};
using MouseCursorPtr = std::shared_ptr<MouseCursor>;  // a cursor where it may be nil

// A key the canvas hears about; keys without a name here arrive as Other
// with their text.
enum class Key { Other, Left, Right, Up, Down, PageUp, PageDown, Home, End, Space, Escape, Enter, Tab, Plus, Minus, Zero };

// Modifier keys held with a key, a wheel turn or a gesture (bit flags).
enum KeyModifier : std::uint32_t { ShiftKey = 1, ControlKey = 2, AltKey = 4, MetaKey = 8 };

// One key press.
struct KeyInput {
    Key key = Key::Other;         // the key; default Other
    std::uint32_t modifiers = 0;  // KeyModifier flags; default none
    std::string text;             // the text the key types (UTF-8); default empty
    bool autoRepeat = false;      // sent by the key's auto-repeat; default false
};

// Where a trackpad gesture is: fingers put down (Begin), moving (Update),
// lifted (End), or the system's own glide after lift-off (Momentum). A
// plain wheel, or a trackpad that does not tell, has no phase (None).
enum class ScrollPhase { None, Begin, Update, End, Momentum };

// One wheel or trackpad event. Positive values move towards the right and
// bottom end of the content.
struct WheelInput {
    std::int32_t x = 0;               // pointer, view pixels; default 0
    std::int32_t y = 0;               // pointer, view pixels; default 0
    std::int32_t stepsX = 0;          // whole wheel steps (what MouseWheel gets); default 0
    std::int32_t stepsY = 0;          // whole wheel steps; default 0
    double pixelsX = 0;               // trackpad finger travel, view pixels (0 for a wheel); default 0
    double pixelsY = 0;               // trackpad finger travel, view pixels; default 0
    double notchesX = 0;              // wheel turn in notches of 120 angle units; default 0
    double notchesY = 0;              // wheel turn in notches; default 0
    std::uint32_t modifiers = 0;      // KeyModifier flags; default none
    ScrollPhase phase = ScrollPhase::None;  // trackpad phase; default None
    std::int64_t timeMs = 0;          // when it happened, ms of the (virtual) clock; default 0
};

// Where a touch on a touch screen is: the first fingers put down (Begin),
// fingers moving, put down or lifted while others stay (Update), the last
// fingers lifted (End), or the touch taken away by the system (Cancel: no
// lift-off follows, and the points may be missing).
enum class TouchPhase { Begin, Update, End, Cancel };

// One finger of a touch.
struct TouchPoint {
    std::int32_t id = 0;    // the same from the finger's press to its lift-off; default 0
    double x = 0;           // view pixels; default 0
    double y = 0;           // view pixels; default 0
    bool released = false;  // the finger lifted in this event; default false
};

// One touch-screen event: every finger on the screen (those lifted in this
// event included, marked released).
struct TouchInput {
    TouchPhase phase = TouchPhase::Begin;  // default Begin
    std::vector<TouchPoint> points;        // default none
    std::int64_t timeMs = 0;               // when it happened, ms of the (virtual) clock; default 0
};


// What changed, for assistive tools: the scroll position, the zoom, the
// set of things the control draws (added, removed, reordered), which of
// them has the keyboard focus, or one of them (moved, renamed).
enum class AccessibleChange { Scrolled, Zoomed, ItemsChanged, ItemFocused, ItemChanged };

// What tells assistive tools about a canvas's changes: the interface that
// the tools see for the control implements it (Qt-facing code over the
// control), so that the canvas reaches it without knowing it.
class DRIFTPANE_EXPORT AccessibleNotifier {
public:
    virtual ~AccessibleNotifier() = default;
    // `item` is the index of the thing that changed, -1 for the control itself.
    virtual void Notify(AccessibleChange what, std::int32_t item) = 0;
    // True while something listens besides Qt's accessibility bridge (a
    // test's listener on a platform without a bridge): canvases then tell
    // their notifiers even while Qt has no bridge active. Default false.
    static inline bool ListeningWithoutBridge = false;
};

// The framework's canvas control: a rectangle of a window that draws itself
// in its Paint callback and receives mouse, wheel, focus and drag-and-drop
// callbacks. It lives in a widget of its own; every callback is entered
// through a guard, so no exception reaches the event loop.
//
// Mouse protocol: MouseDown answers whether the control wants the press;
// only then do MouseDrag (moves with the button held) and MouseUp follow.
// MouseMove reports moves without a button. Wheel deltas are whole steps,
// positive towards the right and bottom end of the content.
class DRIFTPANE_EXPORT Canvas {
public:
    Canvas();
    // A control whose widget is a child of `parent`: as with any Qt widget,
    // the parent owns it, and deleting the parent deletes the control.
    explicit Canvas(QWidget* parent);
    virtual ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Position in the window and size, in logical pixels.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setBounds(int left, int top, int width, int height);
    void setSize(int width, int height);

    bool EraseBackground = true;  // platform repaints clear the area first; default true
    bool DoubleBuffer = false;    // kept for hosts that set it (the platform buffers anyway); default false
    // The platform canvas's own background picture (not drawn by the control
    // itself); its presence makes platform repaints erase first.
    PicturePtr Backdrop;

    // The cursor over the control; none (the arrow) by default.
    MouseCursorPtr MouseCursor() const { return cursor_; }
    void setMouseCursor(MouseCursorPtr c);

    // Lets the canvas accept pictures and picture files dropped on it.
    void AcceptPictureDrop();

    // Repaint requests. Invalidate asks for a repaint of the whole control
    // later; Refresh and RefreshRect repaint at once (as soon as the event
    // loop paints). Controls may override them.
    virtual void Invalidate(bool eraseBackground = true);
    virtual void Refresh(bool eraseBackground = true);
    virtual void RefreshRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                             bool eraseBackground = true);

    // The framework's own repaint of an area of the control. Every repaint
    // request ends here.
    virtual void PlatformInvalidate(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                    bool eraseBackground);
    // Shifts the pixels already on screen by (dx, dy) logical pixels and
    // repaints what the shift uncovers, as the framework's own scrolling
    // does (pending repaints move along). False when there is nothing to
    // shift (no widget, or hidden); the platform may also repaint the whole
    // control instead, where it cannot reuse its pixels.
    virtual bool PlatformScroll(std::int32_t dx, std::int32_t dy);

    // Whether the control can be seen: false from the moment its widget is
    // hidden (by itself, with its window or a parent, or minimised) until it
    // is shown again. A control that was never shown counts as visible: it
    // is being set up, or painted into pictures (RenderInto).
    bool Visible() const;

    // Lifecycle as the framework drives it (each guarded).
    void OpenControl();
    void CloseControl();
    bool IsOpen() const { return open_; }

    // Paints the control into a picture the size of the control, with the
    // given areas (all of the control when empty): used for screenshots and
    // pixel tests.
    void RenderInto(Picture& target, const std::vector<Rect>& areas = {});

    // The widget that shows the control (for placing it in a window);
    // nullptr once the widget has been deleted.
    //
    // Ownership follows Qt's rules. Deleting the control deletes its widget.
    // Deleting the widget (for instance with its parent) closes the control,
    // which stops its timers; a control made with a parent, or handed to one
    // with setParent, is then deleted as well. Every operation of a control
    // whose widget is gone is safe (sizes read as 0, repaints do nothing).
    QWidget* widget() const;
    // Makes the widget a child of `parent` and lets the parent own the
    // control (it must have been made with new). nullptr: the widget becomes
    // a window of its own and the caller owns the control again.
    void setParent(QWidget* parent);
    bool OwnedByWidget() const { return ownedByWidget_; }  // default false

    // Device pixels per logical pixel of the screen the control is on (it
    // changes when the window moves to another screen). Offscreen pictures
    // made for the control use it.
    virtual double DevicePixelRatio() const;

    // Callbacks, raised by the framework.
    virtual void Open() {}
    virtual void Close() {}
    virtual void LostFocus() {}
    virtual void Paint(Graphics& g, const std::vector<Rect>& areas) { (void)g, (void)areas; }
    virtual bool MouseDown(std::int32_t x, std::int32_t y) { (void)x, (void)y; return false; }
    virtual void MouseDrag(std::int32_t x, std::int32_t y) { (void)x, (void)y; }
    virtual void MouseUp(std::int32_t x, std::int32_t y) { (void)x, (void)y; }
    virtual void MouseMove(std::int32_t x, std::int32_t y) { (void)x, (void)y; }
    virtual bool MouseWheel(std::int32_t x, std::int32_t y, std::int32_t deltaX, std::int32_t deltaY) {
        (void)x, (void)y, (void)deltaX, (void)deltaY;
        return false;
    }
    virtual bool DragOver(std::int32_t x, std::int32_t y, DragItem& obj, std::int32_t action) {
        (void)x, (void)y, (void)obj, (void)action;
        return false;
    }
    virtual void DropObject(DragItem& obj, std::int32_t action) { (void)obj, (void)action; }
    virtual void DoubleClick(std::int32_t x, std::int32_t y) { (void)x, (void)y; }
    virtual bool ContextualMenuAction() { return false; }
    virtual bool ConstructContextualMenu(std::int32_t x, std::int32_t y) { (void)x, (void)y; return false; }
    // The control's size changed (raised at every resize, before the next
    // paint).
    virtual void SizeChanged() {}
    // The desktop's theme or the application's style changed.
    virtual void AppearanceChanged() {}
    // The control was hidden or shown again (see Visible).
    virtual void VisibilityChanged() {}
    // The size a layout should give the control, and the least it needs.
    virtual Size SizeHint() const { return Size(400, 300); }
    virtual Size MinimumSizeHint() const { return Size(64, 64); }

    // Called by the widget when it is being deleted.
    void WidgetDestroyed();
    // Raises SizeChanged after a resize that Qt reports only at the next show.
    void SizeChangedWhileHidden();
    // A key press while the control has the focus; true when used (else it
    // goes on to the window).
    virtual bool KeyDown(const KeyInput& key) { (void)key; return false; }
    // A wheel or trackpad event; true when used (else it goes on to the
    // parent). By default whole steps go to MouseWheel.
    virtual bool Wheel(const WheelInput& w) {
        if (w.stepsX == 0 && w.stepsY == 0) return false;
        return MouseWheel(w.x, w.y, w.stepsX, w.stepsY);
    }
    // A pinch: zoom by factor about view point (x, y); true when used.
    virtual bool ZoomGesture(double factor, double x, double y) { (void)factor, (void)x, (void)y; return false; }
    // A touch-screen event; true takes the touch (its events keep coming
    // here, and no mouse events are made from it). By default false: the
    // platform turns the touch into mouse events.
    virtual bool Touch(const TouchInput& t) { (void)t; return false; }

    // The canvas that a widget shows, or nullptr.
    static Canvas* FromWidget(const QObject* widget);
    // Tells assistive tools that the control's scroll values or zoom changed
    // (cheap when none is listening: nothing is done while Qt has no
    // accessibility bridge active).
    virtual void NotifyAccessibility(AccessibleChange what);
    // The same for one of the things the control draws (item `index`, -1
    // for none, as for a focus that left them all).
    virtual void NotifyAccessibleItem(AccessibleChange what, std::int32_t index);
    // Milliseconds of the clock that input events are stamped with (the
    // virtual clock while it is enabled).
    static std::int64_t InputClockMs();

    struct Impl;
    Impl& impl() const { return *impl_; }  // the platform side, for the library's own use

private:
    std::unique_ptr<Impl> impl_;
    MouseCursorPtr cursor_;
    bool open_ = false;
    bool ownedByWidget_ = false;  // deleted together with its widget
};

}  // namespace host
