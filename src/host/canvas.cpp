#include "host/canvas.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>

#include "host/errors.h"
#include "host/qt_p.h"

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
public:
    explicit CanvasWidget(Canvas* owner) : owner_(owner) {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void detach() { owner_ = nullptr; }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (!owner_) return;
        QPainter painter(this);
        auto g = qt::graphicsOnPainter(painter, width(), height(), palette().window().color());
        std::vector<Rect> areas;
        for (const QRect& r : e->region()) areas.emplace_back(r.x(), r.y(), r.width(), r.height());
        Guard("paint", [&] { owner_->Paint(*g, areas); });
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (!owner_ || e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
        press(e);
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (!owner_ || e->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(e);
        press(e);
        QPoint p = e->position().toPoint();
        Guard("double click", [&] { owner_->DoubleClick(p.x(), p.y()); });
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        if (!owner_) return;
        QPoint p = e->position().toPoint();
        if (e->buttons() == Qt::NoButton) {
            Guard("mouse move", [&] { owner_->MouseMove(p.x(), p.y()); });
        } else if (pressed_) {
            Guard("mouse drag", [&] { owner_->MouseDrag(p.x(), p.y()); });
        }
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!owner_ || e->button() != Qt::LeftButton || !pressed_) return;
        pressed_ = false;
        QPoint p = e->position().toPoint();
        Guard("mouse up", [&] { owner_->MouseUp(p.x(), p.y()); });
    }

    void wheelEvent(QWheelEvent* e) override {
        e->accept();
        if (!owner_) return;
        // Some systems keep sending wheel events after the fingers have left
        // the trackpad (the momentum phase). The control glides by itself,
        // so those are dropped: taking them as well would double the glide.
        if (e->phase() == Qt::ScrollMomentum) return;
        double dx, dy;
        if (!e->pixelDelta().isNull()) {
            dx = -e->pixelDelta().x() / kPixelsPerStepX;
            dy = -e->pixelDelta().y() / kPixelsPerStepY;
        } else {
            dx = -e->angleDelta().x() / kAngleUnitsPerStepX;
            dy = -e->angleDelta().y() / kAngleUnitsPerStepY;
        }
        // Shift turns a plain vertical wheel sideways, as desktops do.
        if ((e->modifiers() & Qt::ShiftModifier) && dx == 0) {
            dx = dy * (kAngleUnitsPerStepY / kAngleUnitsPerStepX);
            dy = 0;
        }
        accX_ += dx;
        accY_ += dy;
        auto ix = std::int32_t(std::trunc(accX_));
        auto iy = std::int32_t(std::trunc(accY_));
        accX_ -= ix;
        accY_ -= iy;
        if (e->phase() == Qt::ScrollBegin || e->phase() == Qt::ScrollEnd) accX_ = accY_ = 0;
        if (ix == 0 && iy == 0) return;
        QPoint p = e->position().toPoint();
        Guard("mouse wheel", [&] { owner_->MouseWheel(p.x(), p.y(), ix, iy); });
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
    bool pressed_ = false;
    double accX_ = 0;
    double accY_ = 0;
    DragItem drag_;
};

struct Canvas::Impl {
    QPointer<CanvasWidget> widget;
};

Canvas::Canvas() : impl_(std::make_unique<Impl>()) { impl_->widget = new CanvasWidget(this); }

Canvas::~Canvas() {
    if (impl_->widget) {
        impl_->widget->detach();
        delete impl_->widget.data();
    }
}

QWidget* Canvas::widget() const { return impl_->widget.data(); }

int Canvas::Left() const { return impl_->widget ? impl_->widget->x() : 0; }
int Canvas::Top() const { return impl_->widget ? impl_->widget->y() : 0; }
int Canvas::Width() const { return impl_->widget ? impl_->widget->width() : 0; }
int Canvas::Height() const { return impl_->widget ? impl_->widget->height() : 0; }

void Canvas::setBounds(int left, int top, int width, int height) {
    if (impl_->widget) impl_->widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

void Canvas::setSize(int width, int height) {
    if (impl_->widget) impl_->widget->resize(std::max(0, width), std::max(0, height));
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
    Guard("paint", [&] { Paint(target.Graphics(), areas); });
}

}  // namespace host
