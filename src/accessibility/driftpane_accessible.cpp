#include "accessibility/driftpane_accessible.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "driftpane/driftpane.h"

namespace accessibility {

namespace {

using driftpane::AccessibleItem;

// What one arrow key scrolls, view pixels (the smallest step a tool takes).
constexpr int kLineStep = 25;
// A page step is the view's extent less this fraction.
constexpr double kPageOverlap = 0.1;
// Children before the host's items: the two scroll bars.
constexpr int kBarCount = 2;

// Listens to the events besides Qt's bridge (SetEventListener); none by default.
EventListener listener = nullptr;

// Hands an event to Qt's bridge and to the listener.
void send(QAccessibleEvent* event) {
    QAccessible::updateAccessibility(event);
    if (listener) listener(event);
}

Driftpane* paneOf(QObject* widget) { return dynamic_cast<Driftpane*>(host::Canvas::FromWidget(widget)); }

// A view rectangle of the pane's widget in screen coordinates, whole pixels
// covering it.
QRect onScreen(QWidget* widget, const Vantry::DoubleRect& view) {
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    const int left = int(std::floor(view.left()));
    const int top = int(std::floor(view.top()));
    const int right = int(std::ceil(view.left() + view.width()));
    const int bottom = int(std::ceil(view.top() + view.height()));
    return QRect(origin.x() + left, origin.y() + top, std::max(0, right - left), std::max(0, bottom - top));
}

// Something the control draws, seen as a leaf child of the control's
// interface: no object or children of its own.
class DrawnPartAccessible : public QAccessibleInterface {
public:
    explicit DrawnPartAccessible(QWidget* paneWidget) : widget_(paneWidget) {}
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return widget_ ? widget_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(widget_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

protected:
    QPointer<QWidget> widget_;  // the control's widget; null once it is gone
};

// One of the control's scroll bars. Not a widget of its own: the control
// draws it; this interface lives as long as the control's.
class ScrollBarAccessible : public DrawnPartAccessible, public QAccessibleValueInterface {
public:
    ScrollBarAccessible(QWidget* paneWidget, bool vertical)
        : DrawnPartAccessible(paneWidget), vertical_(vertical), notified_(current()) {}

    bool isValid() const override { return widget_ && paneOf(widget_); }

    // The orientation is in the name and the description: some bridges
    // (AT-SPI in Qt 6.4) pass on no orientation state.
    QString text(QAccessible::Text t) const override {
        Driftpane* pane = paneOf(widget_);
        if (t == QAccessible::Name) return vertical_ ? QStringLiteral("Vertical scroll bar")
                                                     : QStringLiteral("Horizontal scroll bar");
        if (t == QAccessible::Value) return QString::number(current());
        if (t == QAccessible::Description && pane)
            return (vertical_ ? QStringLiteral("Scrolls the content up and down, page step %1 pixels")
                              : QStringLiteral("Scrolls the content left and right, page step %1 pixels"))
                .arg(pageStep());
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

    // Tells the tools the bar's value when it differs from the one they
    // were last told (a glide moves one axis: the other bar stays quiet).
    void notifyIfChanged() {
        const int now = current();
        if (now == notified_) return;
        notified_ = now;
        QAccessibleValueChangeEvent changed(this, now);
        send(&changed);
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

    bool vertical_;
    int notified_;  // the value the tools were last told (or found at creation), view pixels
};

// One of the things the host draws (an AccessibleItem), by index. The host
// is asked for its description whenever a tool reads it.
class ItemAccessible : public DrawnPartAccessible, public QAccessibleActionInterface {
public:
    ItemAccessible(QWidget* paneWidget, int index) : DrawnPartAccessible(paneWidget), index_(index) {}

    int index() const { return index_; }

    bool isValid() const override {
        Driftpane* pane = paneOf(widget_);
        return pane && index_ < pane->AccessibleItemCount();
    }

    QString text(QAccessible::Text t) const override {
        const std::optional<AccessibleItem> item = describe();
        if (!item) return {};
        if (t == QAccessible::Name) return QString::fromStdString(item->name);
        if (t == QAccessible::Description) return QString::fromStdString(item->description);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        Driftpane* pane = paneOf(widget_);
        if (!pane) return {};
        const auto alive = pane->AliveToken();
        const std::optional<AccessibleItem> item = pane->DescribeAccessibleItem(index_);
        if (!item || !*alive || !widget_) return {};
        return onScreen(widget_, pane->ViewRect(item->bounds));
    }
    QAccessible::Role role() const override {
        const std::optional<AccessibleItem> item = describe();
        switch (item ? item->role : AccessibleItem::Role::Graphic) {
            case AccessibleItem::Role::Image: return QAccessible::Graphic;
            case AccessibleItem::Role::Text: return QAccessible::StaticText;
            case AccessibleItem::Role::Button: return QAccessible::Button;
            case AccessibleItem::Role::CheckBox: return QAccessible::CheckBox;
            case AccessibleItem::Role::Link: return QAccessible::Link;
            case AccessibleItem::Role::Group: return QAccessible::Grouping;
            case AccessibleItem::Role::Graphic: break;
        }
        return QAccessible::Graphic;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        Driftpane* pane = paneOf(widget_);
        if (!pane || !widget_) {
            s.invalid = true;
            return s;
        }
        const auto alive = pane->AliveToken();
        const std::optional<AccessibleItem> item = pane->DescribeAccessibleItem(index_);
        if (!item || !*alive || !widget_) {
            s.invalid = true;
            return s;
        }
        const Vantry::DoubleRect view = pane->ViewRect(item->bounds);
        const bool inView = view.left() < widget_->width() && view.top() < widget_->height() &&
                            view.left() + view.width() > 0 && view.top() + view.height() > 0;
        if (!inView) s.offscreen = true;
        if (std::find(item->actions.begin(), item->actions.end(), AccessibleItem::kFocus) != item->actions.end())
            s.focusable = true;
        if (item->focused) {
            s.focusable = true;
            s.focused = widget_->hasFocus();
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // Actions: kPress and kFocus under Qt's standard names, the host's own
    // under theirs.
    QStringList actionNames() const override {
        QStringList names;
        if (const std::optional<AccessibleItem> item = describe())
            for (const std::string& a : item->actions) names << toQt(a);
        return names;
    }
    void doAction(const QString& name) override {
        Driftpane* pane = paneOf(widget_);
        if (!pane) return;
        pane->RunAccessibleItemAction(index_, fromQt(name));
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    std::optional<AccessibleItem> describe() const {
        Driftpane* pane = paneOf(widget_);
        return pane ? pane->DescribeAccessibleItem(index_) : std::nullopt;
    }
    static QString toQt(const std::string& action) {
        if (action == AccessibleItem::kPress) return QAccessibleActionInterface::pressAction();
        if (action == AccessibleItem::kFocus) return QAccessibleActionInterface::setFocusAction();
        return QString::fromStdString(action);
    }
    static std::string fromQt(const QString& action) {
        if (action == QAccessibleActionInterface::pressAction()) return AccessibleItem::kPress;
        if (action == QAccessibleActionInterface::setFocusAction()) return AccessibleItem::kFocus;
        return action.toStdString();
    }

    int index_;  // the host's index of the item
};

// The control: a pane with the scroll bars as its first two children and
// the host's items after them (child 2 + i is item i). Item interfaces are
// made when a tool first asks for them and kept while the item exists.
class DriftpaneAccessible : public QAccessibleWidget, public host::AccessibleNotifier {
public:
    explicit DriftpaneAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Pane) {
        bars_[0] = new ScrollBarAccessible(w, false);
        bars_[1] = new ScrollBarAccessible(w, true);
        for (auto* b : bars_) barIds_.push_back(QAccessible::registerAccessibleInterface(b));
    }
    ~DriftpaneAccessible() override {
        for (auto id : barIds_) QAccessible::deleteAccessibleInterface(id);
        dropItems(0);
    }

    int childCount() const override {
        Driftpane* pane = paneOf(widget());
        return kBarCount + (pane ? pane->AccessibleItemCount() : 0);
    }
    QAccessibleInterface* child(int i) const override {
        if (i == 0 || i == 1) return bars_[i];
        if (i < kBarCount || i >= childCount()) return nullptr;
        return item(i - kBarCount);
    }
    int indexOfChild(const QAccessibleInterface* c) const override {
        for (int i = 0; i < kBarCount; ++i)
            if (bars_[i] == c) return i;
        for (const auto& [index, entry] : items_)
            if (entry.face == c) return kBarCount + index;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (auto* b : bars_)
            if (!b->state().invisible && b->rect().contains(x, y)) return b;
        Driftpane* pane = paneOf(widget());
        if (!pane || !pane->scrollBounds() || pane->Zoom() <= 0) return nullptr;
        const QPoint view = widget()->mapFromGlobal(QPoint(x, y));
        if (!widget()->rect().contains(view)) return nullptr;
        const auto alive = pane->AliveToken();
        const int index = pane->AccessibleItemAt(pane->ContentX(view.x() + 0.5), pane->ContentY(view.y() + 0.5));
        if (!*alive || index < 0 || index >= pane->AccessibleItemCount()) return nullptr;
        return item(index);
    }

    // The item that the host said has the keyboard focus, while the control has it.
    QAccessibleInterface* focusChild() const override {
        Driftpane* pane = paneOf(widget());
        if (focusedItem_ < 0 || !pane || !widget()->hasFocus() || focusedItem_ >= pane->AccessibleItemCount())
            return nullptr;
        return item(focusedItem_);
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

    // What the control tells: each bar whose value changed; the
    // description when the zoom changed; the items' changes.
    void Notify(host::AccessibleChange what, std::int32_t index) override {
        switch (what) {
            case host::AccessibleChange::Scrolled:
            case host::AccessibleChange::Zoomed:
                for (auto* b : bars_) b->notifyIfChanged();
                if (what == host::AccessibleChange::Zoomed) {
                    QAccessibleEvent described(this, QAccessible::DescriptionChanged);
                    send(&described);
                }
                break;
            case host::AccessibleChange::ItemsChanged: {
                Driftpane* pane = paneOf(widget());
                dropItems(pane ? pane->AccessibleItemCount() : 0);
                QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
                send(&reordered);
                break;
            }
            case host::AccessibleChange::ItemFocused:
                focusedItem_ = index;
                if (index < 0) {
                    QAccessibleEvent focus(this, QAccessible::Focus);
                    send(&focus);
                } else if (QAccessibleInterface* c = child(kBarCount + index)) {
                    QAccessibleEvent focus(c, QAccessible::Focus);
                    send(&focus);
                }
                break;
            case host::AccessibleChange::ItemChanged: {
                // Only an item that a tool has looked at: the others it
                // reads afresh when it comes to them.
                const auto seen = items_.find(index);
                if (seen == items_.end()) break;
                QAccessibleEvent moved(seen->second.face, QAccessible::LocationChanged);
                send(&moved);
                QAccessibleEvent named(seen->second.face, QAccessible::NameChanged);
                send(&named);
                break;
            }
        }
    }

private:
    struct Entry {
        ItemAccessible* face = nullptr;  // owned by Qt's registry; default none
        QAccessible::Id id = 0;          // its registry id; default none
    };

    ItemAccessible* item(int index) const {
        auto it = items_.find(index);
        if (it != items_.end()) return it->second.face;
        auto* face = new ItemAccessible(widget(), index);
        const QAccessible::Id id = QAccessible::registerAccessibleInterface(face);
        items_.emplace(index, Entry{face, id});
        return face;
    }
    // Forgets the item interfaces from index `from` on (items that are gone).
    void dropItems(int from) {
        for (auto it = items_.lower_bound(from); it != items_.end();) {
            QAccessible::deleteAccessibleInterface(it->second.id);
            it = items_.erase(it);
        }
    }

    ScrollBarAccessible* bars_[kBarCount];
    QList<QAccessible::Id> barIds_;
    mutable std::map<int, Entry> items_;  // item interfaces made so far, by item index; none at first
    int focusedItem_ = -1;                // the item last said to have the focus; default none (-1)
};

QAccessibleInterface* factory(const QString&, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w || !paneOf(w)) return nullptr;
    return new DriftpaneAccessible(w);
}

// Installed when the library is loaded, before any control exists: the
// control itself knows nothing of this module.
[[maybe_unused]] const bool installedAtLoad = (InstallDriftpaneAccessible(), true);

}  // namespace

void InstallDriftpaneAccessible() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(factory);
}

void SetEventListener(EventListener l) {
    listener = l;
    host::AccessibleNotifier::ListeningWithoutBridge = l != nullptr;
}

}  // namespace accessibility

// Named in the link options of the static libraries (see CMakeLists.txt),
// so that the linker keeps this module, and with it the installation above,
// in every program that uses the control. Not exported: a shared library
// keeps all of its modules anyway.
extern "C" {
extern int driftpane_accessibility_module;
int driftpane_accessibility_module = 1;
}
