// The control as a whole: construction, opening and closing, property
// setters and the callbacks that do nothing.
#include "driftpane/driftpane.h"

#include <chrono>
#include <exception>
#include <string>

#include "driftpane/scrollmodel.h"
#include "driftpane/viewport.h"
#include "host/errors.h"
#include "host/services.h"
#include "input/pointerstate.h"
#include "input/touchstate.h"
#include "input/trackpadstate.h"
#include "render/drawahead.h"
#include "render/layerbuffers.h"
#include "render/refreshscheduler.h"
#include "render/screenrecord.h"
#include "render/zoombuild.h"
#include "scroller/scroller.h"

namespace driftpane {

Driftpane::Driftpane()
    : Scroll(std::make_unique<ScrollModel>()),
      Pointer(std::make_unique<PointerState>()),
      Trackpad(std::make_unique<TrackpadState>()),
      Touches(std::make_unique<TouchState>()),
      Regions(std::make_unique<RefreshScheduler>()),
      Buffers(std::make_unique<LayerBuffers>()),
      OnScreen(std::make_unique<ScreenRecord>()),
      Build(std::make_unique<ZoomBuild>()),
      Ahead(std::make_unique<DrawAhead>()) {
    Scroll->MoverTimerX = std::make_unique<host::Timer>();
    Scroll->MoverTimerX->setPeriod(10);
    Scroll->MoverTimerX->setAction([this](host::Timer& t) {
        const Operation op(*this);
        DoMoveBounds(&t);
    });

    ScrollH = std::make_shared<Scroller>(this, false, 8);
    ScrollV = std::make_shared<Scroller>(this, true, 8);
    auto refresh = [this](Scroller& s, const DoubleRectPtr& area) { RefreshScroller(s, area); };
    ScrollV->events.Refresh = refresh;
    ScrollH->events.Refresh = refresh;

    Regions->RefreshTimer = std::make_unique<host::Timer>();
    Regions->RefreshTimer->setAction([this](host::Timer& t) { RefreshTimerRun(&t); });

    OnScreen->SettleTimer = std::make_unique<host::Timer>();
    OnScreen->SettleTimer->setPeriod(ScreenRecord::kSettleMs);
    OnScreen->SettleTimer->setAction([this](host::Timer&) {
        const Operation op(*this);
        MotionSettled();
    });

    Ahead->Timer = std::make_unique<host::Timer>();
    Ahead->Timer->setPeriod(DrawAhead::kTickMs);
    Ahead->Timer->setAction([this](host::Timer& t) { DrawAheadRun(t); });

    Pointer->DragScrollTimer = std::make_unique<host::Timer>();
    Pointer->DragScrollTimer->setPeriod(20);
    Pointer->DragScrollTimer->setAction([this](host::Timer& t) { DragScrollTimerRun(&t); });

    Buffers->TransWhite.fill(255);
}

Driftpane::~Driftpane() {
    *Life.Alive = false;
    StopWorkers();
}

void Driftpane::Open() {
    EraseBackground = false;
    DoubleBuffer = false;
    UseAlpha = true;
    host::Deref(ScrollH, "horizontal scroller");
    host::Deref(ScrollV, "vertical scroller");
    ReadScrollbarPreference();
    host::Deref(Regions->RefreshTimer, "refresh timer").setPeriod(5);
    raise(events.Open);
}

// Closing may happen from inside one of the control's own events, raised by
// one of its timers or scrollers: what is dropped here is kept in Retired
// until the control is destroyed, and the routine that raised the event
// stops once it returns (Gone). Pending repaints are dropped with it.
void Driftpane::Close() {
    Life.Closed = true;
    // The workers draw nothing more for the control once it is closed.
    StopWorkers();
    PreferenceFollower.reset();
    for (auto* timer : {&Scroll->MoverTimerX, &Regions->RefreshTimer, &Pointer->DragScrollTimer,
                        &Build->ZoomSettleTimer, &OnScreen->SettleTimer, &Ahead->Timer}) {
        if (!*timer) continue;
        (*timer)->clearAction();
        (*timer)->setMode(host::Timer::Mode::Off);
        Life.Retired.push_back(std::shared_ptr<host::Timer>(std::move(*timer)));
    }
    for (auto* scroller : {&ScrollH, &ScrollV}) {
        if (!*scroller) continue;
        (*scroller)->close();
        Life.Retired.push_back(std::move(*scroller));
        scroller->reset();
    }
    Regions->Clear();
}

// ---- Reports ------------------------------------------------------------------

Driftpane::Operation::Operation(Driftpane& pane)
    : pane_(pane), alive_(pane.Life.Alive), exceptions_(std::uncaught_exceptions()) {
    ++pane.Life.OperationDepth;
}

Driftpane::Operation::~Operation() noexcept(false) {
    if (!*alive_) return;  // destroyed meanwhile: nothing of it is touched
    if (--pane_.Life.OperationDepth > 0 || pane_.Life.PendingReports.empty()) return;
    // Taken out first: an operation that a handler runs raises its own.
    std::vector<PendingReport> reports;
    reports.swap(pane_.Life.PendingReports);
    const bool unwinding = std::uncaught_exceptions() > exceptions_;
    for (const PendingReport& r : reports) {
        if (Gone(alive_, &pane_)) return;
        Events& e = pane_.events;
        // A copy runs, so that a handler that destroys the control does not
        // destroy itself while it runs.
        auto run = [&](auto handler, auto... args) {
            if (!handler) return;
            if (!unwinding) return handler(args...);
            // The operation failed: its reports are raised all the same, but
            // a second exception cannot go on with the first.
            host::Guard("event", [&] { handler(args...); });
        };
        switch (r.what) {
            case Report::Scrolled: run(e.Scrolled); break;
            case Report::Resized: run(e.Resized); break;
            case Report::ZoomChanged: run(e.ZoomChanged); break;
            case Report::ScrollPastX: run(e.ScrollPastX, r.atStart); break;
            case Report::ScrollPastY: run(e.ScrollPastY, r.atStart); break;
        }
    }
}

void Driftpane::report(Report what, bool atStart) {
    if (Life.Closed) return;
    const Operation op(*this);
    // Raised with the final state, a second report of the same change tells
    // nothing new: each is raised once per operation, where it first came.
    for (const PendingReport& r : Life.PendingReports)
        if (r.what == what && r.atStart == atStart) return;
    Life.PendingReports.push_back({what, atStart});
}

void Driftpane::LostFocus() {
    Pointer->MouseInScrollerH = false;
    Pointer->MouseInScrollerV = false;
    Pointer->MouseDownOverlay = false;
    raise(events.LostFocus);
}

void Driftpane::DoubleClick(Int32, Int32) {}
bool Driftpane::ContextualMenuAction() { return false; }
bool Driftpane::ConstructContextualMenu(Int32, Int32) { return false; }

double Driftpane::ContentX(double viewX) const {
    Scroll->Rect();
    return Viewport::Of(*this).ContentX(viewX);
}

double Driftpane::ContentY(double viewY) const {
    Scroll->Rect();
    return Viewport::Of(*this).ContentY(viewY);
}

// ---- Scroller settings --------------------------------------------------

void Driftpane::setScrollbarColor(host::Color c) {
    if (ScrollH) ScrollH->setFillColor(c);
    if (ScrollV) ScrollV->setFillColor(c);
    Bars.mScrollbarColor = c;
}

void Driftpane::setScrollbarBorderColor(host::Color c) {
    if (ScrollH) ScrollH->setBorderColor(c);
    if (ScrollV) ScrollV->setBorderColor(c);
    Bars.mScrollbarOutlineColor = c;
}

void Driftpane::setScrollBarSize(Int32 v) {
    if (ScrollH) ScrollH->setSize(v);
    if (ScrollV) ScrollV->setSize(v);
    Bars.mScrollBarSize = v;
}

void Driftpane::setScrollBarsHaveBorder(bool v) {
    Bars.mScrollBarsHaveBorder = v;
    host::Deref(ScrollH, "horizontal scroller").setHasBorder(v);
    host::Deref(ScrollV, "vertical scroller").setHasBorder(v);
}

void Driftpane::setScrollbarBorderSize(Int32 v) {
    host::Deref(ScrollV, "vertical scroller").setBorderWidth(v);
    host::Deref(ScrollH, "horizontal scroller").setBorderWidth(v);
    Bars.mScrollbarBorderSize = v;
}

// ---- Pictures and rendering settings ----------------------------------------

void Driftpane::setScrollingImage(const host::PicturePtr& p) {
    const Operation op(*this);
    if (p) {
        setScrollingLayerSize(std::make_shared<host::Size>(p->Width(), p->Height()));
        Buffers->RenderImage = nullptr;
    }
    mImage = p;
    const host::Size& size = host::Deref(mScrollingLayerSize, "scrolling layer size");
    RefreshRectScrollingLayer(0, 0, size.Width, size.Height);
}

void Driftpane::setOverlayImage(const host::PicturePtr& p) {
    mOverlayImage = p;
    Refresh(true);
}

void Driftpane::setSimulateAlpha(bool v) {
    mSimulateAlpha = v;
    Buffers->RenderImage = nullptr;
}

void Driftpane::setRenderMode(Mode m) {
    if (m != Mode::Raster && m != Mode::Vector && m != Mode::Hybrid) {
        host::Warn("driftpane: render mode %d ignored: the mode must be Raster (0), Vector (1) or Hybrid (2)\n",
                   int(m));
        return;
    }
    mrenderMode = m;
    if (m == Mode::Vector) {
        Buffers->RenderImage = nullptr;
        Buffers->RenderImageScaled = nullptr;
        Buffers->RenderDrag = nullptr;
        Buffers->renderDragScaled = nullptr;
    } else {
        const host::Size& size = host::Deref(mScrollingLayerSize, "scrolling layer size");
        invalidateScrolling(0, 0, size.Width, size.Height);
    }
}

}  // namespace driftpane
