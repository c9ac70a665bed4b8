/*
 * Offers left-button presses to MouseDown; once it takes one, ownTracking_ sends the moves and the
 * release to the handlers instead of QSlider.
 */
#include "demo/panelslider.h"

#include <QMouseEvent>

#include "host/errors.h"

PanelSlider::PanelSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void PanelSlider::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    bool taken = false;
    if (MouseDown && e->button() == Qt::LeftButton)
        host::Guard("Slider.MouseDown", [&] { taken = MouseDown(p.x(), p.y()); });
    // A declined press, a missing handler or another button falls back to QSlider's own tracking.
    if (!taken) return QSlider::mousePressEvent(e);
    ownTracking_ = true;
    e->accept();
}

void PanelSlider::mouseMoveEvent(QMouseEvent* e) {
    if (!ownTracking_) return QSlider::mouseMoveEvent(e);
    const QPoint p = e->position().toPoint();
    if (MouseDrag) host::Guard("Slider.MouseDrag", [&] { MouseDrag(p.x(), p.y()); });
    e->accept();
}

void PanelSlider::mouseReleaseEvent(QMouseEvent* e) {
    // Another button released mid-drag goes to QSlider and keeps the handlers' drag going.
    if (!ownTracking_ || e->button() != Qt::LeftButton) return QSlider::mouseReleaseEvent(e);
    ownTracking_ = false;
    const QPoint p = e->position().toPoint();
    if (MouseUp) host::Guard("Slider.MouseUp", [&] { MouseUp(p.x(), p.y()); });
    e->accept();
}
