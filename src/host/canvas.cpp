#include "host/canvas.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <utility>
#include <QGestureEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QStyleHints>
#include <QTouchEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>

#include "host/errors.h"
#include "host/qt_p.h"
#include "host/timer.h"

namespace host {

namespace {

// Wheel steps per unit of Qt's wheel deltas. One notch of a mouse wheel is
// 120 units of angle: it becomes 3 vertical steps (the control multiplies
// vertical steps by 5) or 15 horizontal ones, so that a notch moves the
// content by about three lines on either axis. Trackpads report pixels: 20
// pixels make a vertical step and 4 a horizontal one, so that the content
// keeps up with the fingers at the usual friction. Remainders carry over to
// the next event, so slow, fine movements are not lost.
constexpr double kAngleUnitsPerStepY = 40.0;
constexpr double kAngleUnitsPerStepX = 8.0;
constexpr double kPixelsPerStepY = 20.0;
constexpr double kPixelsPerStepX = 4.0;
// The notch sizes above are for the desktop's usual three lines a notch;
// another setting scales them (one line is 25 pixels of glide).
constexpr double kDefaultWheelLines = 3.0;
// Qt's angle units in one notch of a mouse wheel.
constexpr double kAngleUnitsPerNotch = 120.0;

std::uint32_t modifierFlags(Qt::KeyboardModifiers m) {
    std::uint32_t f = 0;
    if (m & Qt::ShiftModifier) f |= ShiftKey;
    if (m & Qt::ControlModifier) f |= ControlKey;
    if (m & Qt::AltModifier) f |= AltKey;
    if (m & Qt::MetaModifier) f |= MetaKey;
    return f;
}

Key keyOf(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Left: return Key::Left;
        case Qt::Key_Right: return Key::Right;
        case Qt::Key_Up: return Key::Up;
        case Qt::Key_Down: return Key::Down;
        case Qt::Key_PageUp: return Key::PageUp;
        case Qt::Key_PageDown: return Key::PageDown;
        case Qt::Key_Home: return Key::Home;
        case Qt::Key_End: return Key::End;
        case Qt::Key_Space: return Key::Space;
        case Qt::Key_Escape: return Key::Escape;
        case Qt::Key_Return:
        case Qt::Key_Enter: return Key::Enter;
        case Qt::Key_Tab: return Key::Tab;
        case Qt::Key_Plus:
        case Qt::Key_Equal: return Key::Plus;
        case Qt::Key_Minus: return Key::Minus;
        case Qt::Key_0: return Key::Zero;
        default: return Key::Other;
    }
}

ScrollPhase phaseOf(Qt::ScrollPhase p) {
    switch (p) {
        case Qt::ScrollBegin: return ScrollPhase::Begin;
        case Qt::ScrollUpdate: return ScrollPhase::Update;
        case Qt::ScrollEnd: return ScrollPhase::End;
        case Qt::ScrollMomentum: return ScrollPhase::Momentum;
        default: return ScrollPhase::None;
    }
}

std::int32_t dropActionCode(Qt::DropAction a) {
    switch (a) {
        case Qt::CopyAction: return 1;
        case Qt::MoveAction: return 2;
        case Qt::LinkAction: return 3;
        default: return 0;
    }
}

// What a drag carries, decoded once when it enters the control.
DragItem decodeDrag(const QMimeData* mime) {
    if (!mime) return DragItem();
    if (mime->hasImage()) {
        QImage img = qvariant_cast<QImage>(mime->imageData());
        if (!img.isNull()) {
            std::int64_t bytes = std::int64_t(img.width()) * img.height() * 4;
            if (bytes <= Picture::MaxBytes()) return DragItem(qt::pictureFromImage(img));
            DragItem item;
            item.Problem = "The dropped picture is too large.";
            return item;
        }
    }
    if (mime->hasUrls()) {
        for (const QUrl& url : mime->urls()) {
            if (!url.isLocalFile()) continue;
            std::string error;
            PicturePtr p = Picture::FromFile(url.toLocalFile().toStdString(), &error);
            if (p) return DragItem(p);
            DragItem item;
            item.Problem = error;
            return item;
        }
    }
    DragItem item;
    item.Problem = "The dropped item is not a picture.";
    return item;
}

}  // namespace

// The widget that carries a canvas in a Qt window and turns Qt's events into
// the canvas's callbacks.
class CanvasWidget : public QWidget {
    Q_OBJECT
public:
    explicit CanvasWidget(Canvas* owner) : owner_(owner) {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Pinches on touch screens arrive as gestures.
        setAttribute(Qt::WA_AcceptTouchEvents);
        grabGesture(Qt::PinchGesture);
        // A drawing surface takes the room it is given.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    ~CanvasWidget() override {
        // Deleted from outside (by its parent, or directly): the control
        // closes, and goes too when the widget owns it.
        if (Canvas* owner = owner_) {
            owner_ = nullptr;
            owner->WidgetDestroyed();
        }
    }

    Canvas* owner() const { return owner_; }

    void detach() { owner_ = nullptr; }
    // Inside any of its own events: Qt goes on using the widget after the
    // handler returns, so a control ended from one hands its widget to
    // deleteLater. (Its paint, too, comes through event().)
    bool insideEvent() const { return eventDepth_ > 0; }
    // While the control resizes its widget itself, the size change is told
    // to the control after the resize is done (outside Qt's own resize
    // code, so that a host may end the control from Resized).
    void holdSizeChange(bool on) {
        holdSize_ = on;
        if (on) sizeChangeHeld_ = false;
    }
    bool sizeChangeHeld() const { return sizeChangeHeld_; }
    // Hidden since it was last shown (minimised included); false until first hidden.
    bool hidden() const { return hidden_; }

    QSize sizeHint() const override {
        if (!owner_) return QWidget::sizeHint();
        Size s = owner_->SizeHint();
        return QSize(s.Width, s.Height);
    }

    QSize minimumSizeHint() const override {
        if (!owner_) return QWidget::minimumSizeHint();
        Size s = owner_->MinimumSizeHint();
        return QSize(s.Width, s.Height);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (holdSize_) {
            sizeChangeHeld_ = true;
            return;
        }
        if (!owner_) return;
        if (!isVisible()) {
            // Qt's own resize of a widget that is being shown (its pending
            // size) or is hidden: Qt goes on with the widget afterwards, so
            // the control hears of it once Qt is done, and before the next
            // paint at the latest.
            if (!sizeChangePosted_) {
                sizeChangePosted_ = true;
                QMetaObject::invokeMethod(this, [this] { tellPostedSizeChange(); }, Qt::QueuedConnection);
            }
            return;
        }
        Guard("resize", [&] { owner_->SizeChanged(); });
    }

    // The size change that resizeEvent left for later, if it is still due.
    void tellPostedSizeChange() {
        if (!std::exchange(sizeChangePosted_, false) || !owner_) return;
        Guard("resize", [&] { owner_->SizeChanged(); });
    }

    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        if (hidden_) {
            hidden_ = false;
            if (owner_) Guard("show", [&] { owner_->VisibilityChanged(); });
        }
        // The control opens when it is first shown, unless the host opened
        // it before.
        if (owner_ && !owner_->IsOpen() && !opened_) {
            opened_ = true;
            owner_->OpenControl();
        }
    }

    void hideEvent(QHideEvent* e) override {
        QWidget::hideEvent(e);
        if (hidden_) return;
        hidden_ = true;
        if (owner_) Guard("hide", [&] { owner_->VisibilityChanged(); });
    }

    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        if (owner_ && (e->type() == QEvent::StyleChange || e->type() == QEvent::ThemeChange))
            Guard("appearance change", [&] { owner_->AppearanceChanged(); });
    }

    void paintEvent(QPaintEvent* e) override {
        if (!owner_) return;
        if (sizeChangePosted_) {
            const QPointer<CanvasWidget> self(this);
            tellPostedSizeChange();
            if (!self || !owner_) return;
        }
        QPainter painter(this);
        auto g = qt::graphicsOnPainter(painter, width(), height(), palette().window().color());
        std::vector<Rect> areas;
        for (const QRect& r : e->region()) areas.emplace_back(r.x(), r.y(), r.width(), r.height());
        Guard("paint", [&] { owner_->Paint(*g, areas); });
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (fromTakenTouch(e)) return;
        if (!owner_ || e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
        press(e);
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (fromTakenTouch(e)) return;
        if (!owner_ || e->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(e);
        press(e);
        QPoint p = e->position().toPoint();
        Guard("double click", [&] { owner_->DoubleClick(p.x(), p.y()); });
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        if (!owner_ || fromTakenTouch(e)) return;
        QPoint p = e->position().toPoint();
        if (e->buttons() == Qt::NoButton) {
            Guard("mouse move", [&] { owner_->MouseMove(p.x(), p.y()); });
        } else if (pressed_) {
            Guard("mouse drag", [&] { owner_->MouseDrag(p.x(), p.y()); });
        }
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!owner_ || fromTakenTouch(e) || e->button() != Qt::LeftButton || !pressed_) return;
        pressed_ = false;
        QPoint p = e->position().toPoint();
        Guard("mouse up", [&] { owner_->MouseUp(p.x(), p.y()); });
    }

    void wheelEvent(QWheelEvent* e) override {
        if (!owner_) return e->ignore();
        WheelInput w;
        QPoint p = e->position().toPoint();
        w.x = p.x();
        w.y = p.y();
        w.modifiers = modifierFlags(e->modifiers());
        w.phase = phaseOf(e->phase());
        w.timeMs = Canvas::InputClockMs();
        w.notchesX = -e->angleDelta().x() / kAngleUnitsPerNotch;
        w.notchesY = -e->angleDelta().y() / kAngleUnitsPerNotch;
        double dx, dy;
        if (!e->pixelDelta().isNull()) {
            w.pixelsX = -e->pixelDelta().x();
            w.pixelsY = -e->pixelDelta().y();
            dx = w.pixelsX / kPixelsPerStepX;
            dy = w.pixelsY / kPixelsPerStepY;
        } else {
            const double lines = std::max(1, QGuiApplication::styleHints()->wheelScrollLines());
            const double perLine = lines / kDefaultWheelLines;
            dx = -e->angleDelta().x() / kAngleUnitsPerStepX * perLine;
            dy = -e->angleDelta().y() / kAngleUnitsPerStepY * perLine;
        }
        // Shift turns a plain vertical wheel sideways, as desktops do.
        if ((w.modifiers & ShiftKey) && dx == 0) {
            dx = dy * (kAngleUnitsPerStepY / kAngleUnitsPerStepX);
            dy = 0;
            std::swap(w.pixelsX, w.pixelsY);
            std::swap(w.notchesX, w.notchesY);
        }
        // The system's own glide after lift-off is never turned into steps.
        if (w.phase != ScrollPhase::Momentum) {
            accX_ += dx;
            accY_ += dy;
            w.stepsX = std::int32_t(std::trunc(accX_));
            w.stepsY = std::int32_t(std::trunc(accY_));
            accX_ -= w.stepsX;
            accY_ -= w.stepsY;
        }
        if (w.phase == ScrollPhase::Begin || w.phase == ScrollPhase::End) accX_ = accY_ = 0;
        bool used = true;
        Guard("mouse wheel", [&] { used = owner_->Wheel(w); });
        // An unused turn goes on to the parent (an outer scroll area).
        e->setAccepted(used);
    }

    void keyPressEvent(QKeyEvent* e) override {
        if (!owner_) return QWidget::keyPressEvent(e);
        KeyInput k;
        k.key = keyOf(e->key());
        k.modifiers = modifierFlags(e->modifiers());
        k.text = e->text().toStdString();
        k.autoRepeat = e->isAutoRepeat();
        bool used = false;
        Guard("key down", [&] { used = owner_->KeyDown(k); });
        if (used) return e->accept();
        QWidget::keyPressEvent(e);
    }

    bool event(QEvent* e) override {
        // The widget may be gone when the event is done (deleteLater's own
        // event, or a host that deleted it).
        const QPointer<CanvasWidget> self(this);
        ++eventDepth_;
        const bool handled = dispatch(e);
        if (self) --eventDepth_;
        return handled;
    }

    bool dispatch(QEvent* e) {
        // The desktop's theme change reaches top-level widgets; a child
        // hears of it through the application.
        if (owner_ && e->type() == QEvent::ApplicationPaletteChange)
            Guard("appearance change", [&] { owner_->AppearanceChanged(); });
        if (owner_ && e->type() == QEvent::NativeGesture) {
            auto* g = static_cast<QNativeGestureEvent*>(e);
            if (g->gestureType() == Qt::ZoomNativeGesture) {
                const QPointF p = g->position();
                bool used = false;
                Guard("zoom gesture", [&] { used = owner_->ZoomGesture(1 + g->value(), p.x(), p.y()); });
                e->setAccepted(used);
                return true;
            }
        }
        if (owner_ && e->type() == QEvent::Gesture) {
            auto* ge = static_cast<QGestureEvent*>(e);
            if (auto* pinch = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture))) {
                if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged) {
                    const QPointF c = mapFromGlobal(pinch->centerPoint());
                    const double factor = pinch->scaleFactor();
                    // A touch the control takes is pinched by the control
                    // itself, from the fingers.
                    if (!touching_) Guard("pinch", [&] { owner_->ZoomGesture(factor, c.x(), c.y()); });
                }
                ge->accept(pinch);
                return true;
            }
        }
        switch (e->type()) {
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TouchCancel: return touch(static_cast<QTouchEvent*>(e));
            default: break;
        }
        return QWidget::event(e);
    }

    // Touch-screen events go to the control, which takes the touch or lets
    // Qt turn it into mouse events. Touchpads scroll through wheel events.
    bool touch(QTouchEvent* e) {
        const QPointingDevice* device = e->pointingDevice();
        const bool screen = device && device->type() == QInputDevice::DeviceType::TouchScreen;
        if (e->type() == QEvent::TouchBegin) touching_ = false;
        if (!owner_ || !screen || (e->type() != QEvent::TouchBegin && !touching_)) return QWidget::event(e);
        TouchInput t;
        switch (e->type()) {
            case QEvent::TouchBegin: t.phase = TouchPhase::Begin; break;
            case QEvent::TouchUpdate: t.phase = TouchPhase::Update; break;
            case QEvent::TouchEnd: t.phase = TouchPhase::End; break;
            default: t.phase = TouchPhase::Cancel; break;
        }
        for (const QEventPoint& p : e->points())
            t.points.push_back({p.id(), p.position().x(), p.position().y(), p.state() == QEventPoint::Released});
        t.timeMs = Canvas::InputClockMs();
        bool used = false;
        Guard("touch", [&] { used = owner_->Touch(t); });
        if (t.phase == TouchPhase::Begin) touching_ = used;
        // Accepted, the touch brings no mouse events.
        e->setAccepted(touching_);
        if (t.phase == TouchPhase::End || t.phase == TouchPhase::Cancel) touching_ = false;
        return true;
    }

    // A mouse event made from a touch that the control has taken (by Qt or
    // by the system): the control hears that touch as such already.
    bool fromTakenTouch(const QMouseEvent* e) const {
        return touching_ && e->source() != Qt::MouseEventNotSynthesized;
    }

    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        if (owner_) Guard("lost focus", [&] { owner_->LostFocus(); });
    }

    void contextMenuEvent(QContextMenuEvent* e) override {
        if (!owner_) return;
        Guard("contextual menu", [&] { owner_->ConstructContextualMenu(e->pos().x(), e->pos().y()); });
        e->accept();
    }

    void dragEnterEvent(QDragEnterEvent* e) override {
        drag_ = decodeDrag(e->mimeData());
        dragOver(e);
    }
    void dragMoveEvent(QDragMoveEvent* e) override { dragOver(e); }

    void dropEvent(QDropEvent* e) override {
        if (!owner_) return;
        DragItem item = drag_;
        drag_ = DragItem();
        e->acceptProposedAction();
        Guard("drop", [&] { owner_->DropObject(item, dropActionCode(e->dropAction())); });
    }

private:
    void press(QMouseEvent* e) {
        QPoint p = e->position().toPoint();
        bool wanted = false;
        Guard("mouse down", [&] { wanted = owner_->MouseDown(p.x(), p.y()); });
        pressed_ = wanted;
    }

    void dragOver(QDropEvent* e) {
        if (!owner_) return e->ignore();
        QPoint p = e->position().toPoint();
        bool accepted = false;
        Guard("drag over", [&] {
            accepted = owner_->DragOver(p.x(), p.y(), drag_, dropActionCode(e->proposedAction()));
        });
        // The drop is always delivered, so that the control can tell the
        // user what it got; the answer only says which layer takes it.
        e->acceptProposedAction();
        (void)accepted;
    }

    Canvas* owner_;
    bool opened_ = false;  // opened by a show event once
    bool pressed_ = false;
    int eventDepth_ = 0;     // events of this widget being handled (nested ones count); default 0
    bool holdSize_ = false;        // the control resizes the widget itself; default false
    bool sizeChangeHeld_ = false;  // a resize event came meanwhile; default false
    bool sizeChangePosted_ = false;  // Qt resized the widget while not visible; the control hears of it later; default false
    bool hidden_ = false;    // hidden since last shown; default false (never shown counts as shown)
    double accX_ = 0;
    double accY_ = 0;
    bool touching_ = false;  // a touch the control took is under way; default false
    DragItem drag_;
};

struct Canvas::Impl {
    QPointer<CanvasWidget> widget;
};

Canvas::Canvas() : impl_(std::make_unique<Impl>()) { impl_->widget = new CanvasWidget(this); }

Canvas::Canvas(QWidget* parent) : Canvas() { setParent(parent); }

Canvas::~Canvas() {
    if (impl_->widget) {
        impl_->widget->detach();
        // Ended from one of the widget's own events (its paint, a key, a
        // resize): the widget goes once Qt is done with that event.
        if (impl_->widget->insideEvent()) {
            impl_->widget->hide();
            impl_->widget->deleteLater();
        } else
            delete impl_->widget.data();
    }
}

void Canvas::setParent(QWidget* parent) {
    ownedByWidget_ = parent != nullptr;
    if (impl_->widget) impl_->widget->setParent(parent);
}

void Canvas::WidgetDestroyed() {
    impl_->widget = nullptr;
    // Close stops the timers whether or not the control was opened.
    open_ = false;
    Guard("close", [&] { Close(); });
    if (ownedByWidget_) delete this;
}

QWidget* Canvas::widget() const { return impl_->widget.data(); }

Canvas* Canvas::FromWidget(const QObject* widget) {
    auto* w = dynamic_cast<const CanvasWidget*>(widget);
    return w ? w->owner() : nullptr;
}

void Canvas::NotifyAccessibility(AccessibleChange what) { NotifyAccessibleItem(what, -1); }

void Canvas::NotifyAccessibleItem(AccessibleChange what, std::int32_t index) {
    if (!impl_->widget || !(QAccessible::isActive() || AccessibleNotifier::ListeningWithoutBridge)) return;
    // The interface that the tools see for the control decides what to
    // tell (a plain canvas has none that listens).
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(impl_->widget.data());
    if (auto* notifier = dynamic_cast<AccessibleNotifier*>(face)) notifier->Notify(what, index);
}

std::int64_t Canvas::InputClockMs() {
    if (VirtualClock::Enabled()) return VirtualClock::Now();
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

int Canvas::Left() const { return impl_->widget ? impl_->widget->x() : 0; }
int Canvas::Top() const { return impl_->widget ? impl_->widget->y() : 0; }
int Canvas::Width() const { return impl_->widget ? impl_->widget->width() : 0; }
int Canvas::Height() const { return impl_->widget ? impl_->widget->height() : 0; }

// The control resizes its widget: the size change is told once Qt's resize
// is done, so that nothing of Qt's runs on a widget that a handler of
// Resized deleted.
template <class F>
static void resizeWidget(Canvas& canvas, QPointer<CanvasWidget> widget, F resize) {
    if (!widget) return;
    widget->holdSizeChange(true);
    resize(*widget);
    if (!widget) return;
    widget->holdSizeChange(false);
    if (widget->sizeChangeHeld()) Guard("resize", [&] { canvas.SizeChanged(); });
    else canvas.SizeChangedWhileHidden();
}

void Canvas::setBounds(int left, int top, int width, int height) {
    resizeWidget(*this, impl_->widget, [&](QWidget& w) {
        w.setGeometry(left, top, std::max(0, width), std::max(0, height));
    });
}

void Canvas::SizeChangedWhileHidden() {
    // A hidden widget hears of its new size only when it is shown; the
    // control needs to know now.
    if (impl_->widget && !impl_->widget->isVisible()) Guard("resize", [&] { SizeChanged(); });
}

void Canvas::setSize(int width, int height) {
    resizeWidget(*this, impl_->widget, [&](QWidget& w) { w.resize(std::max(0, width), std::max(0, height)); });
}

void Canvas::setMouseCursor(MouseCursorPtr c) {
    cursor_ = std::move(c);
    if (!impl_->widget) return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (cursor_) {
        switch (cursor_->kind) {
            case MouseCursor::Kind::Arrow: shape = Qt::ArrowCursor; break;
            case MouseCursor::Kind::Hand: shape = Qt::PointingHandCursor; break;
            case MouseCursor::Kind::OpenHand: shape = Qt::OpenHandCursor; break;
            case MouseCursor::Kind::ClosedHand: shape = Qt::ClosedHandCursor; break;
            case MouseCursor::Kind::Cross: shape = Qt::CrossCursor; break;
            case MouseCursor::Kind::IBeam: shape = Qt::IBeamCursor; break;
            case MouseCursor::Kind::Wait: shape = Qt::WaitCursor; break;
        }
    }
    impl_->widget->setCursor(shape);
}

void Canvas::AcceptPictureDrop() {
    if (impl_->widget) impl_->widget->setAcceptDrops(true);
}

void Canvas::Invalidate(bool eraseBackground) { PlatformInvalidate(0, 0, Width(), Height(), eraseBackground); }

void Canvas::Refresh(bool eraseBackground) { PlatformInvalidate(0, 0, Width(), Height(), eraseBackground); }

void Canvas::RefreshRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                         bool eraseBackground) {
    PlatformInvalidate(x, y, width, height, eraseBackground);
}

void Canvas::PlatformInvalidate(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, bool) {
    if (!impl_->widget || width <= 0 || height <= 0) return;
    // Clipped to the control in 64 bits: the edges may be far outside it.
    std::int64_t l = std::max<std::int64_t>(x, 0), t = std::max<std::int64_t>(y, 0);
    std::int64_t r = std::min<std::int64_t>(std::int64_t(x) + width, impl_->widget->width());
    std::int64_t b = std::min<std::int64_t>(std::int64_t(y) + height, impl_->widget->height());
    if (r > l && b > t) impl_->widget->update(int(l), int(t), int(r - l), int(b - t));
}

bool Canvas::Visible() const { return impl_->widget && !impl_->widget->hidden(); }

bool Canvas::PlatformScroll(std::int32_t dx, std::int32_t dy) {
    QWidget* w = impl_->widget;
    if (!w || !w->isVisible()) return false;
    // Qt blits its backing store where the widget is opaque and the shift is
    // whole device pixels, and repaints everything otherwise.
    w->scroll(dx, dy);
    return true;
}

void Canvas::OpenControl() {
    if (open_) return;
    open_ = true;
    Guard("open", [&] { Open(); });
}

void Canvas::CloseControl() {
    if (!open_) return;
    open_ = false;
    Guard("close", [&] { Close(); });
}

double Canvas::DevicePixelRatio() const {
    const QWidget* w = widget();
    const double r = w ? w->devicePixelRatioF() : 1;
    return r > 0 ? r : 1;
}

void Canvas::RenderInto(Picture& target, const std::vector<Rect>& areas) {
    Guard("paint", [&] {
        // One painter for the whole paint, as on screen, instead of one a
        // drawing call.
        PaintSession session(target.Graphics());
        Paint(target.Graphics(), areas);
    });
}

}  // namespace host

#include "canvas.moc"
