/*
 * Hosts a new Driftpane inside a margin-free vertical layout, so the control's widget fills this
 * one. Most settings are properties forwarded to the DriftpaneObject face fetched in the
 * constructor. minZoom and maxZoom instead write the control's fields directly, checking only that
 * the factor is finite and positive.
 */
#include "qt/driftpanewidget.h"

#include <QVBoxLayout>
#include <cmath>

#include "driftpane/driftpane.h"
#include "host/errors.h"
#include "qt/driftpaneobject.h"

namespace driftpane {

DriftpaneWidget::DriftpaneWidget(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The control is created with this widget as its owner; its widget goes into the layout next.
    pane_ = new Driftpane(this);  // this widget owns it
    layout->addWidget(pane_->widget());
    // No face exists yet for a control this new, so of() creates one as a child of the control's
    // widget.
    face_ = DriftpaneObject::of(*pane_);
    // Giving focus to this widget passes it on to the control's widget.
    setFocusProxy(pane_->widget());
}

DriftpaneWidget::~DriftpaneWidget() = default;

double DriftpaneWidget::zoom() const { return face_->zoom(); }
void DriftpaneWidget::setZoom(double zoom) { face_->setZoom(zoom); }

double DriftpaneWidget::minZoom() const { return pane_->MinZoom; }
void DriftpaneWidget::setMinZoom(double zoom) {
    // The other limit is not consulted here, unlike in the face's setter, so either limit can be
    // written first, in whatever order uic sets them.
    if (!std::isfinite(zoom) || zoom <= 0) {
        host::Warn("minZoom %g refused: a zoom limit is a positive factor", zoom);
        return;
    }
    pane_->MinZoom = zoom;
}

double DriftpaneWidget::maxZoom() const { return pane_->MaxZoom; }
void DriftpaneWidget::setMaxZoom(double zoom) {
    if (!std::isfinite(zoom) || zoom <= 0) {
        host::Warn("maxZoom %g refused: a zoom limit is a positive factor", zoom);
        return;
    }
    pane_->MaxZoom = zoom;
}

DriftpaneWidget::RenderMode DriftpaneWidget::renderMode() const { return RenderMode(int(face_->renderMode())); }
void DriftpaneWidget::setRenderMode(RenderMode mode) {
    // Both enumerations use 0–2, so the value passes through int; an out-of-range value reaches
    // the face's check and is refused there.
    face_->setRenderMode(DriftpaneObject::RenderMode(int(mode)));
}

double DriftpaneWidget::friction() const { return face_->friction(); }
void DriftpaneWidget::setFriction(double percent) { face_->setFriction(percent); }

bool DriftpaneWidget::scrollPast() const { return face_->scrollPast(); }
void DriftpaneWidget::setScrollPast(bool on) { face_->setScrollPast(on); }

int DriftpaneWidget::scrollBarSize() const { return face_->scrollBarSize(); }
void DriftpaneWidget::setScrollBarSize(int pixels) { face_->setScrollBarSize(pixels); }

QColor DriftpaneWidget::scrollBarColor() const { return face_->scrollBarColor(); }
void DriftpaneWidget::setScrollBarColor(const QColor& color) { face_->setScrollBarColor(color); }

QColor DriftpaneWidget::scrollBarBorderColor() const { return face_->scrollBarBorderColor(); }
void DriftpaneWidget::setScrollBarBorderColor(const QColor& color) { face_->setScrollBarBorderColor(color); }

QSize DriftpaneWidget::contentSize() const { return face_->contentSize(); }
void DriftpaneWidget::setContentSize(const QSize& size) { face_->setContentSize(size); }

QSize DriftpaneWidget::sizeHint() const { return {320, 240}; }

}  // namespace driftpane
