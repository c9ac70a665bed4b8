/*
 * Exposes a Driftpane control to Qt as a QObject that is a direct child of the control's widget.
 * Its getters read the control, and its setters check or forward values and emit change signals.
 * Its event signals come from the control's `events` slots: each slot is wrapped in a Link that
 * first calls the handler already there, then emits the signal. Wrapping happens at construction
 * and again on every connectNotify. Setters that call into the control run inside host::Guard.
 * lastContentSize_ makes contentSizeChanged fire only when the size really differs.
 */
#include "qt/driftpaneobject.h"

#include <QMetaMethod>
#include <QPointer>
#include <QWidget>
#include <cmath>
#include <functional>

#include "host/errors.h"
#include "host/qt_p.h"

namespace driftpane {

namespace {

// One link of an event chain: the handler that was there, then the face.
template <class... A>
struct Link {
    // The handler the slot held before wrapping; it may be empty, a host handler, or an older
    // Link.
    std::function<void(A...)> previous;
    // A QPointer, so the link can tell when the face has been deleted with its widget; after that,
    // only `previous` still runs.
    QPointer<DriftpaneObject> face;
    // A plain function pointer rather than a capturing lambda, so every link of one signature has
    // the same type and chain() can find it with target<Link<A...>>().
    void (*notify)(DriftpaneObject&, A...);

    // The host's handler always runs first; the signal follows only if the face and the control
    // survived it.
    void operator()(A... a) const {
        // The host's handler may destroy the control, and this link with it:
        // what the face needs is copied first.
        const QPointer<DriftpaneObject> f = face;
        const auto n = notify;
        if (previous) previous(a...);
        // f is re-checked after `previous`: the QPointer is null if the face is gone, and
        // controlActive() also covers a destroyed or closed control.
        if (f && f->controlActive()) host::Guard("signal", [&] { n(*f, a...); });
    }
};

template <class... A>
void chain(std::function<void(A...)>& slot, DriftpaneObject* face, void (*notify)(DriftpaneObject&, A...)) {
    // Only the outermost handler is inspected. Calling chainEvents() twice in a row finds this
    // face's Link on top and stops, so the signal is not emitted twice. A handler the host
    // assigned afterwards is not a Link, so it gets wrapped anew.
    if (const auto* link = slot.template target<Link<A...>>(); link && link->face == face) return;
    // The Link is built from a copy of the current slot before the assignment replaces it, so the
    // old handler lives on as `previous`.
    slot = Link<A...>{slot, face, notify};
}

host::Color toColor(const QColor& c) {
    const QColor rgb = c.toRgb();
    // The fourth channel is stored inverted: an opaque QColor (alpha 255) becomes 0, and a fully
    // transparent one becomes 255.
    return host::Color(std::uint8_t(rgb.red()), std::uint8_t(rgb.green()), std::uint8_t(rgb.blue()),
                       std::uint8_t(255 - rgb.alpha()));
}

// Runs a setter; a refusal is reported, never thrown into Qt's event loop.
template <class F>
void guarded(const char* what, F&& f) {
    host::Guard(what, std::forward<F>(f));
}

}  // namespace

DriftpaneObject::DriftpaneObject(Driftpane& pane)
    : QObject(&host::Deref(pane.widget(), "control widget")), pane_(pane), paneAlive_(pane.AliveToken()) {
    setObjectName(QStringLiteral("driftpaneObject"));
    // Seeded with the current size, so noteContentSize() emits only for a size that differs from
    // the one at construction.
    lastContentSize_ = contentSize();
    chainEvents();
}

DriftpaneObject::~DriftpaneObject() = default;

DriftpaneObject* DriftpaneObject::of(Driftpane& pane) {
    QWidget* w = pane.widget();
    if (!w) return nullptr;
    // The first direct child of that type is reused whatever its object name, so repeated calls
    // never make a second face for one widget.
    if (auto* face = w->findChild<DriftpaneObject*>(QString(), Qt::FindDirectChildrenOnly)) return face;
    return new DriftpaneObject(pane);
}

QWidget* DriftpaneObject::widget() const { return pane_.widget(); }

void DriftpaneObject::chainEvents() {
    auto& e = pane_.events;
    // The unary plus turns each capture-less lambda into the function pointer that Link stores.
    chain<>(e.Open, this, +[](DriftpaneObject& f) { emit f.opened(); });
    chain<>(e.Scrolled, this, +[](DriftpaneObject& f) {
        // Taken before emitting, because a slot connected to `scrolled` may delete the face; the
        // content size is checked only if the face and the control remain.
        const QPointer<DriftpaneObject> face(&f);
        emit f.scrolled();
        if (face && face->controlActive()) f.noteContentSize();
    });
    chain<>(e.ZoomChanged, this, +[](DriftpaneObject& f) { emit f.zoomChanged(f.zoom()); });
    chain<>(e.Resized, this, +[](DriftpaneObject& f) {
        const QPointer<DriftpaneObject> face(&f);
        emit f.resized(QSize(f.pane_.Width(), f.pane_.Height()));
        if (face && face->controlActive()) f.noteContentSize();
    });
    chain<bool>(e.ScrollPastX, this, +[](DriftpaneObject& f, bool atStart) {
        emit f.scrolledPastEdge(Qt::Horizontal, atStart);
    });
    chain<bool>(e.ScrollPastY, this, +[](DriftpaneObject& f, bool atStart) {
        emit f.scrolledPastEdge(Qt::Vertical, atStart);
    });
    chain<>(e.LostFocus, this, +[](DriftpaneObject& f) { emit f.focusLost(); });
}

// The signal argument is ignored: every event is re-chained, and chain() skips those still wrapped
// by this face.
void DriftpaneObject::connectNotify(const QMetaMethod&) { chainEvents(); }

void DriftpaneObject::noteContentSize() {
    const QSize now = contentSize();
    // Emits only on a real change, so the many scroll and resize events produce one
    // contentSizeChanged per new size.
    if (now == lastContentSize_) return;
    lastContentSize_ = now;
    emit contentSizeChanged(now);
}

double DriftpaneObject::zoom() const { return pane_.Zoom(); }
void DriftpaneObject::setZoom(double zoom) {
    guarded("zoom", [&] { pane_.setZoom(zoom); });
}

bool DriftpaneObject::paintOnWorkers() const { return pane_.PaintOnWorkers(); }
void DriftpaneObject::setPaintOnWorkers(bool on) { pane_.setPaintOnWorkers(on); }
bool DriftpaneObject::sharp() const { return pane_.Sharp(); }

double DriftpaneObject::minZoom() const { return pane_.MinZoom; }
void DriftpaneObject::setMinZoom(double zoom) {
    // Each limit is checked against the other's current value. With the range 0.1–10, moving to
    // 20–40 needs setMaxZoom(40) before setMinZoom(20), since 20 exceeds the current maximum of
    // 10.
    if (!std::isfinite(zoom) || !(zoom > 0) || zoom > pane_.MaxZoom) {
        host::Warn("driftpane: minZoom %g refused: it must be a positive number no larger than maxZoom (%g)\n", zoom,
                   pane_.MaxZoom);
        return;
    }
    pane_.MinZoom = zoom;
}

double DriftpaneObject::maxZoom() const { return pane_.MaxZoom; }
void DriftpaneObject::setMaxZoom(double zoom) {
    if (!std::isfinite(zoom) || !(zoom > 0) || zoom < pane_.MinZoom) {
        host::Warn("driftpane: maxZoom %g refused: it must be a positive number no smaller than minZoom (%g)\n",
                   zoom, pane_.MinZoom);
        return;
    }
    pane_.MaxZoom = zoom;
}

DriftpaneObject::RenderMode DriftpaneObject::renderMode() const { return RenderMode(int(pane_.renderMode())); }
void DriftpaneObject::setRenderMode(RenderMode mode) {
    // Qt writes any number into an enum property.
    if (mode != RenderMode::Raster && mode != RenderMode::Vector && mode != RenderMode::Hybrid) {
        host::Warn("driftpane: renderMode %d refused: it must be Raster (0), Vector (1) or Hybrid (2)\n", int(mode));
        return;
    }
    // Same mode: no call into the control and no signal.
    if (mode == renderMode()) return;
    guarded("render mode", [&] { pane_.setRenderMode(Driftpane::Mode(int(mode))); });
    // Emitted only when reading back shows that the control took the mode; a mode refused inside
    // the guard leaves the old one, and nothing is emitted.
    if (mode == renderMode()) emit renderModeChanged(mode);
}

double DriftpaneObject::friction() const { return pane_.Friction; }
void DriftpaneObject::setFriction(double percent) {
    if (percent == pane_.Friction) return;
    pane_.Friction = percent;
    emit frictionChanged(percent);
}

bool DriftpaneObject::scrollPast() const { return pane_.ScrollPast; }
void DriftpaneObject::setScrollPast(bool on) {
    if (on == pane_.ScrollPast) return;
    pane_.ScrollPast = on;
    emit scrollPastChanged(on);
}

int DriftpaneObject::scrollBarSize() const { return pane_.ScrollBarSize(); }
void DriftpaneObject::setScrollBarSize(int pixels) {
    if (pixels == scrollBarSize()) return;
    guarded("scroll bar size", [&] { pane_.setScrollBarSize(pixels); });
    // The signal carries the size read back from the control, not the requested one.
    emit scrollBarSizeChanged(scrollBarSize());
}

QColor DriftpaneObject::scrollBarColor() const { return host::qt::toQColor(pane_.ScrollbarColor()); }
void DriftpaneObject::setScrollBarColor(const QColor& color) {
    // The argument is converted to RGB before comparing, because QColor's == also compares the
    // colour spec.
    if (color.toRgb() == scrollBarColor()) return;
    guarded("scroll bar colour", [&] { pane_.setScrollbarColor(toColor(color)); });
    emit scrollBarColorChanged(scrollBarColor());
}

QColor DriftpaneObject::scrollBarBorderColor() const { return host::qt::toQColor(pane_.ScrollbarBorderColor()); }
void DriftpaneObject::setScrollBarBorderColor(const QColor& color) {
    if (color.toRgb() == scrollBarBorderColor()) return;
    guarded("scroll bar border colour", [&] { pane_.setScrollbarBorderColor(toColor(color)); });
    emit scrollBarBorderColorChanged(scrollBarBorderColor());
}

QPointF DriftpaneObject::scrollPosition() const {
    const auto& b = pane_.scrollBounds();
    if (!b) return QPointF();
    // The bounds' corner lies at minus the scroll offset in view pixels, and dividing by zoom
    // gives content pixels: left −300 at zoom 2 gives x 150.
    return QPointF(-b->left() / pane_.Zoom(), -b->top() / pane_.Zoom());
}
void DriftpaneObject::setScrollPosition(const QPointF& contentPoint) { scrollTo(contentPoint); }

QSize DriftpaneObject::contentSize() const {
    const auto& s = pane_.ScrollingLayerSize();
    // A default QSize is invalid (−1 × −1), which is what callers see before any size is set.
    return s ? QSize(s->Width, s->Height) : QSize();
}
void DriftpaneObject::setContentSize(const QSize& size) {
    // Setting the size can raise control events whose handlers delete this face, so the QPointer
    // guards the follow-up.
    const QPointer<DriftpaneObject> face(this);
    guarded("content size", [&] { pane_.setScrollingLayerSize(std::make_shared<host::Size>(size.width(), size.height())); });
    if (face && controlActive()) noteContentSize();
}

void DriftpaneObject::scrollTo(const QPointF& p) {
    // Without scroll bounds, the content has no size yet, and the control is not asked.
    if (!pane_.scrollBounds()) return;
    guarded("scroll to", [&] { pane_.scrollTo(p.x(), p.y()); });
}

void DriftpaneObject::ensureVisible(const QRectF& r, const QMarginsF& m) {
    if (!pane_.scrollBounds()) return;
    guarded("ensure visible", [&] {
        // Margins collapse to one per axis, the larger side winning: margins (4, 0, 10, 2) give 10
        // horizontally and 2 vertically.
        pane_.ensureVisible(Vantry::DoubleRect(r.x(), r.y(), r.width(), r.height()), std::max(m.left(), m.right()),
                            std::max(m.top(), m.bottom()));
    });
}

void DriftpaneObject::glideTo(const QPointF& p) {
    if (!pane_.scrollBounds()) return;
    guarded("glide to", [&] { pane_.glideTo(p.x(), p.y()); });
}

}  // namespace driftpane
