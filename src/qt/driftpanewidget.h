#pragma once
#include <QColor>
#include <QSize>
#include <QWidget>

#include "driftpane/driftpane_export.h"

namespace driftpane {

class Driftpane;
class DriftpaneObject;

// A Driftpane as a plain QWidget, for Qt Designer and .ui files: the
// control fills the widget, and the settings of its Qt face are properties
// of the widget, so that Designer's property editor and uic can set them.
// Code that wants the control itself reaches it through pane() and face().
// Like every widget, it belongs to the user-interface thread.
class DRIFTPANE_EXPORT DriftpaneWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double zoom READ zoom WRITE setZoom)
    Q_PROPERTY(double minZoom READ minZoom WRITE setMinZoom)
    Q_PROPERTY(double maxZoom READ maxZoom WRITE setMaxZoom)
    Q_PROPERTY(RenderMode renderMode READ renderMode WRITE setRenderMode)
    Q_PROPERTY(double friction READ friction WRITE setFriction)
    Q_PROPERTY(bool scrollPast READ scrollPast WRITE setScrollPast)
    Q_PROPERTY(int scrollBarSize READ scrollBarSize WRITE setScrollBarSize)
    Q_PROPERTY(QColor scrollBarColor READ scrollBarColor WRITE setScrollBarColor)
    Q_PROPERTY(QColor scrollBarBorderColor READ scrollBarBorderColor WRITE setScrollBarBorderColor)
    Q_PROPERTY(QSize contentSize READ contentSize WRITE setContentSize)

public:
    // Driftpane::Mode, as a plain enumeration for Designer and uic.
    enum RenderMode { Raster = 0, Vector = 1, Hybrid = 2 };
    Q_ENUM(RenderMode)

    // A widget holding a new control, owned by `parent` like any widget.
    explicit DriftpaneWidget(QWidget* parent = nullptr);
    ~DriftpaneWidget() override;

    // The control inside, and its Qt face (signals, slots, properties); both
    // live as long as this widget.
    Driftpane& pane() const { return *pane_; }
    DriftpaneObject& face() const { return *face_; }

    // The properties, as those of DriftpaneObject (and Driftpane::MinZoom,
    // MaxZoom). A value the control refuses is said through the logging
    // category "driftpane" and changes nothing.
    double zoom() const;                    // factor, default 1
    void setZoom(double zoom);
    double minZoom() const;                 // factor, default 0.1
    void setMinZoom(double zoom);
    double maxZoom() const;                 // factor, default 10
    void setMaxZoom(double zoom);
    RenderMode renderMode() const;          // default Hybrid
    void setRenderMode(RenderMode mode);
    double friction() const;                // percent of speed lost per 10 ms, default 20
    void setFriction(double percent);
    bool scrollPast() const;                // default true
    void setScrollPast(bool on);
    int scrollBarSize() const;              // pixels, default 10
    void setScrollBarSize(int pixels);
    QColor scrollBarColor() const;          // default white
    void setScrollBarColor(const QColor& color);
    QColor scrollBarBorderColor() const;    // default black
    void setScrollBarBorderColor(const QColor& color);
    QSize contentSize() const;              // unzoomed pixels; empty (the default) until set
    void setContentSize(const QSize& size);

    QSize sizeHint() const override;        // 320 x 240 pixels

private:
    Driftpane* pane_ = nullptr;        // owned by this widget through its own widget
    DriftpaneObject* face_ = nullptr;  // a child of the control's widget
};

}  // namespace driftpane
