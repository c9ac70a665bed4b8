#include "accessibility/driftpane_accessible.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "driftpane/driftpane.h"

namespace accessibility {

namespace {

// What one arrow key scrolls, view pixels (the smallest step a tool takes).
constexpr int kLineStep = 25;
// A page step is the view's extent less this fraction.
constexpr double kPageOverlap = 0.1;

Driftpane* paneOf(QObject* widget) { return dynamic_cast<Driftpane*>(host::Canvas::FromWidget(widget)); }

// One of the control's scroll bars. Not a widget of its own: the control
// draws it; this interface lives as long as the control's.
class ScrollBarAccessible : public QAccessibleInterface, public QAccessibleValueInterface {
public:
    ScrollBarAccessible(QWidget* paneWidget, bool vertical) : widget_(paneWidget), vertical_(vertical) {}

    bool isValid() const override { return widget_ && paneOf(widget_); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return widget_ ? widget_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(widget_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        Driftpane* pane = paneOf(widget_);
        if (t == QAccessible::Name) return vertical_ ? QStringLiteral("Vertical scroll bar")
                                                     : QStringLiteral("Horizontal scroll bar");
        if (t == QAccessible::Value) return QString::number(current());
        if (t == QAccessible::Description && pane)
            return QStringLiteral("Page step %1 pixels").arg(pageStep());
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        Driftpane* pane = paneOf(widget_);
        if (!pane || !widget_) return {};
        const int size = std::max(1, int(pane->ScrollBarSize()));
        const QPoint origin = widget_->mapToGlobal(QPoint(0, 0));
        return vertical_ ? QRect(origin.x() + widget_->width() - size, origin.y(), size, widget_->height())
                         : QRect(origin.x(), origin.y() + widget_->height() - size, widget_->width(), size);
    }
    QAccessible::Role role() const override { return QAccessible::ScrollBar; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (maximum() == 0) s.invisible = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
    }

    // Value: the scroll position in view pixels from the content's start.
    QVariant currentValue() const override { return current(); }
    void setCurrentValue(const QVariant& value) override {
        Driftpane* pane = paneOf(widget_);
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!pane || !ok || !std::isfinite(v)) return;
        if (vertical_)
            pane->ScrollTo(pane->ScrollX(), v);
        else
            pane->ScrollTo(v, pane->ScrollY());
    }
    QVariant maximumValue() const override { return maximum(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return kLineStep; }

    int pageStep() const {
        if (!widget_) return 0;
        return int(std::lround((vertical_ ? widget_->height() : widget_->width()) * (1 - kPageOverlap)));
    }

private:
    int current() const {
        Driftpane* pane = paneOf(widget_);
        if (!pane) return 0;
        return int(std::lround(std::clamp(vertical_ ? pane->ScrollY() : pane->ScrollX(), 0.0, double(maximum()))));
    }
    int maximum() const {
        Driftpane* pane = paneOf(widget_);
        return pane ? std::max(0, int(vertical_ ? pane->ScrollMaxY() : pane->ScrollMaxX())) : 0;
    }

    QPointer<QWidget> widget_;
    bool vertical_;
};

// The control: a scroll area with the scroll bars as children.
class DriftpaneAccessible : public QAccessibleWidget {
public:
    explicit DriftpaneAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Pane) {
        bars_[0] = new ScrollBarAccessible(w, false);
        bars_[1] = new ScrollBarAccessible(w, true);
        for (auto* b : bars_) ids_.push_back(QAccessible::registerAccessibleInterface(b));
    }
    ~DriftpaneAccessible() override {
        for (auto id : ids_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return 2; }
    QAccessibleInterface* child(int i) const override { return (i == 0 || i == 1) ? bars_[i] : nullptr; }
    int indexOfChild(const QAccessibleInterface* c) const override {
        for (int i = 0; i < 2; ++i)
            if (bars_[i] == c) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (auto* b : bars_)
            if (!b->state().invisible && b->rect().contains(x, y)) return b;
        return nullptr;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString own = widget()->accessibleName();
            return own.isEmpty() ? QStringLiteral("Scrollable canvas") : own;
        }
        if (t == QAccessible::Description) {
            const QString own = widget()->accessibleDescription();
            Driftpane* pane = paneOf(widget());
            const QString zoom =
                pane ? QStringLiteral("Zoom %1%").arg(std::lround(pane->Zoom() * 100)) : QString();
            return own.isEmpty() ? zoom : own + QStringLiteral(", ") + zoom;
        }
        return QAccessibleWidget::text(t);
    }

private:
    ScrollBarAccessible* bars_[2];
    QList<QAccessible::Id> ids_;
};

QAccessibleInterface* factory(const QString&, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w || !paneOf(w)) return nullptr;
    return new DriftpaneAccessible(w);
}

}  // namespace

void InstallDriftpaneAccessible() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(factory);
}

}  // namespace accessibility
