#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "host/dragitem.h"
#include "host/graphics.h"
#include "host/picture.h"
#include "host/types.h"

class QWidget;

namespace host {

// Mouse cursor of a control; a nil cursor is the standard arrow.
struct MouseCursor {
    enum class Kind { Arrow, Hand, OpenHand, ClosedHand, Cross, IBeam, Wait };
    Kind kind = Kind::Arrow;
    explicit MouseCursor(Kind k = Kind::Arrow) : kind(k) {}
};
using MouseCursorPtr = std::shared_ptr<MouseCursor>;

// The framework's canvas control: a rectangle of a window that draws itself
// in its Paint callback and receives mouse, wheel, focus and drag-and-drop
// callbacks. It lives in a widget of its own; every callback is entered
// through a guard, so no exception reaches the event loop.
//
// Mouse protocol: MouseDown answers whether the control wants the press;
// only then do MouseDrag (moves with the button held) and MouseUp follow.
// MouseMove reports moves without a button. Wheel deltas are whole steps,
// positive towards the right and bottom end of the content.
class Canvas {
public:
    Canvas();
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

    bool EraseBackground = true;
    bool DoubleBuffer = false;
    // The platform canvas's own background picture (not drawn by the control
    // itself); its presence makes platform repaints erase first.
    PicturePtr Backdrop;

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

    // Lifecycle as the framework drives it (each guarded).
    void OpenControl();
    void CloseControl();
    bool IsOpen() const { return open_; }

    // Paints the control into a picture the size of the control, with the
    // given areas (all of the control when empty): used for screenshots and
    // pixel tests.
    void RenderInto(Picture& target, const std::vector<Rect>& areas = {});

    // The widget that shows the control (for placing it in a window).
    QWidget* widget() const;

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

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
    MouseCursorPtr cursor_;
    bool open_ = false;
};

}  // namespace host
