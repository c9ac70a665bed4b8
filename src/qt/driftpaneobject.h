#pragma once
// The Qt face of a Driftpane: signals for the events that report, Q_PROPERTYs
// for the settings, slots for scrolling from code. Usable with
// QObject::connect, QPropertyAnimation, QML-free property bindings and Qt
// Designer-style introspection, beside the control's own `events` struct,
// which stays the way to answer questions (paint, mouse, drops).
#include <QColor>
#include <QMarginsF>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include "driftpane/driftpane.h"
#include "driftpane/driftpane_export.h"

class QWidget;

namespace driftpane {

// The face is a child of the control's widget: it lives as long as the
// widget does, and the control outlives it. Its signals are chained into
// the control's events: a handler that the host has put into `events`
// keeps being called, first, and the signal follows. A handler put into
// `events` after the face was made replaces the chain for that event until
// the face chains again, which it does whenever something connects to one
// of its signals, and on chainEvents().
class DRIFTPANE_EXPORT DriftpaneObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    Q_PROPERTY(double minZoom READ minZoom WRITE setMinZoom)
    Q_PROPERTY(double maxZoom READ maxZoom WRITE setMaxZoom)
    Q_PROPERTY(RenderMode renderMode READ renderMode WRITE setRenderMode NOTIFY renderModeChanged)
    Q_PROPERTY(double friction READ friction WRITE setFriction NOTIFY frictionChanged)
    Q_PROPERTY(bool scrollPast READ scrollPast WRITE setScrollPast NOTIFY scrollPastChanged)
    Q_PROPERTY(int scrollBarSize READ scrollBarSize WRITE setScrollBarSize NOTIFY scrollBarSizeChanged)
    Q_PROPERTY(QColor scrollBarColor READ scrollBarColor WRITE setScrollBarColor NOTIFY scrollBarColorChanged)
    Q_PROPERTY(QColor scrollBarBorderColor READ scrollBarBorderColor WRITE setScrollBarBorderColor NOTIFY
                   scrollBarBorderColorChanged)
    Q_PROPERTY(QPointF scrollPosition READ scrollPosition WRITE setScrollPosition NOTIFY scrolled)
    Q_PROPERTY(QSize contentSize READ contentSize NOTIFY contentSizeChanged)
    Q_PROPERTY(bool paintOnWorkers READ paintOnWorkers WRITE setPaintOnWorkers)
    Q_PROPERTY(bool sharp READ sharp)

public:
    // Driftpane::Mode for Qt's meta-object system.
    enum class RenderMode { Raster = 0, Vector = 1, Hybrid = 2 };
    Q_ENUM(RenderMode)

    // A face for `pane`, a child of its widget. Throws
    // host::NilObjectException when the widget has been deleted.
    explicit DriftpaneObject(Driftpane& pane);
    ~DriftpaneObject() override;

    // The face of `pane`, made on first request (nullptr once its widget has
    // been deleted).
    static DriftpaneObject* of(Driftpane& pane);

    Driftpane& pane() const { return pane_; }  // the control
    // Whether the control exists and is not closed: its events, and the
    // face's signals, still come. A handler may close or destroy the
    // control, its widget and the face (the face goes with the widget, which
    // may outlive the control until a paint ends): after a signal the face
    // goes on only when a QPointer to it and this say so.
    bool controlActive() const { return *paneAlive_ && !pane_.IsClosed(); }
    QWidget* widget() const;

    double zoom() const;                         // factor, default 1
    void setZoom(double zoom);                   // values the control refuses change nothing
    // Driftpane::PaintOnWorkers and Driftpane::Sharp.
    bool paintOnWorkers() const;
    void setPaintOnWorkers(bool on);
    bool sharp() const;
    // The limits of gestures, Ctrl+wheel and ZoomAt (Driftpane::MinZoom and
    // MaxZoom), factors, defaults 0.1 and 10. A value that is not a positive
    // number, or a minimum above the maximum (or the reverse), is refused
    // with a message and changes nothing: widen the range on the side that
    // moves away first.
    double minZoom() const;
    void setMinZoom(double zoom);
    double maxZoom() const;
    void setMaxZoom(double zoom);
    RenderMode renderMode() const;               // default Hybrid
    void setRenderMode(RenderMode mode);         // a value that is no RenderMode is refused with a message
    double friction() const;                     // percent of speed lost per 10 ms, default 20
    void setFriction(double percent);
    bool scrollPast() const;                     // default true
    void setScrollPast(bool on);
    int scrollBarSize() const;                   // pixels, default 10
    void setScrollBarSize(int pixels);
    QColor scrollBarColor() const;               // default white
    void setScrollBarColor(const QColor& color);
    QColor scrollBarBorderColor() const;         // default black
    void setScrollBarBorderColor(const QColor& color);
    // The content point (unzoomed content pixels) at the view's top-left
    // corner; (0, 0) before the content has a size. Writing it scrolls there.
    QPointF scrollPosition() const;
    void setScrollPosition(const QPointF& contentPoint);
    QSize contentSize() const;                   // unzoomed pixels; empty before one is set
    void setContentSize(const QSize& size);

    // Wraps every reporting event of the control that is not wrapped yet,
    // keeping the handler that is there.
    void chainEvents();

public Q_SLOTS:
    // As Driftpane::scrollTo, ensureVisible and glideTo; they do nothing
    // before the content has a size.
    void scrollTo(const QPointF& contentPoint);
    void ensureVisible(const QRectF& contentArea, const QMarginsF& viewMargins = QMarginsF());
    void glideTo(const QPointF& contentPoint);

Q_SIGNALS:
    void opened();                                             // the control opened
    void scrolled();                                           // the scroll bounds were set
    void zoomChanged(double zoom);  // the new zoom factor
    void resized(const QSize& size);                           // the layout check saw a new size
    void scrolledPastEdge(Qt::Orientation orientation, bool atStart);  // once per excursion
    void focusLost();  // the control lost the keyboard focus
    // A property changed through the face, with its new value.
    void renderModeChanged(driftpane::DriftpaneObject::RenderMode mode);
    void frictionChanged(double percent);
    void scrollPastChanged(bool on);
    void scrollBarSizeChanged(int pixels);
    void scrollBarColorChanged(const QColor& color);
    void scrollBarBorderColorChanged(const QColor& color);
    void contentSizeChanged(const QSize& size);  // also when the control's content size changed

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    void noteContentSize();

    Driftpane& pane_;
    std::shared_ptr<bool> paneAlive_;  // the control's liveness token
    QSize lastContentSize_;  // as last reported by contentSizeChanged
};

}  // namespace driftpane
