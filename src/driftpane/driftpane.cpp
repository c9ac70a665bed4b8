// The control as a whole: construction, opening and closing, property
// setters and the callbacks that do nothing.
#include "driftpane/driftpane.h"

#include <chrono>
#include <string>

#include "accessibility/driftpane_accessible.h"
#include "host/errors.h"
#include "host/services.h"
#include "scroller/scroller.h"

Driftpane::Driftpane() {
    accessibility::InstallDriftpaneAccessible();
    MoverTimerX = std::make_unique<host::Timer>();
    MoverTimerX->setPeriod(10);
    MoverTimerX->setAction([this](host::Timer& t) { DoMoveBounds(&t); });

    ScrollH = std::make_shared<Scroller>(this, false, 8);
    ScrollV = std::make_shared<Scroller>(this, true, 8);
    auto refresh = [this](Scroller& s, const DoubleRectPtr& area) { RefreshScroller(s, area); };
    ScrollV->events.Refresh = refresh;
    ScrollH->events.Refresh = refresh;

    RefreshTimer = std::make_unique<host::Timer>();
    RefreshTimer->setAction([this](host::Timer& t) { RefreshTimerRun(&t); });

    DragScrollTimer = std::make_unique<host::Timer>();
    DragScrollTimer->setPeriod(20);
    DragScrollTimer->setAction([this](host::Timer& t) { DragScrollTimerRun(&t); });

    TransWhite.fill(255);
}

Driftpane::~Driftpane() { *Alive = false; }

namespace {

bool beginsWithAlways(const std::string& output) { return output.rfind("Always", 0) == 0; }

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

}  // namespace

bool Driftpane::ScrollbarsAlwaysShown() {
    using namespace std::chrono_literals;
    auto& sys = host::services();
    // The system-wide preference where the system has one ("Always",
    // "Automatic" or "WhenScrolling"): any answer decides.
    const std::string answer =
        sys.RunCommand("defaults", {"read", "-globalDomain", "AppleShowScrollBars"}, kPreferenceTimeout);
    if (!trimmed(answer).empty()) return beginsWithAlways(answer);
    // Without one, the desktop's equivalents: overlay scrolling switched off
    // means scroll bars that are always shown.
    if (trimmed(sys.Environment("GTK_OVERLAY_SCROLLING")) == "0") return true;
    std::string overlay = trimmed(
        sys.RunCommand("gsettings", {"get", "org.gnome.desktop.interface", "overlay-scrolling"}, kPreferenceTimeout));
    return overlay == "false";
}

void Driftpane::Open() {
    EraseBackground = false;
    DoubleBuffer = false;
    UseAlpha = true;
    host::Deref(ScrollH, "horizontal scroller");
    host::Deref(ScrollV, "vertical scroller");
    ReadScrollbarPreference();
    host::Deref(RefreshTimer, "refresh timer").setPeriod(5);
    raise(events.Open);
}

// Closing may happen from inside one of the control's own events, raised by
// one of its timers or scrollers: what is dropped here is kept in Retired
// until the control is destroyed, and the routine that raised the event
// stops once it returns (Gone). Pending repaints are dropped with it.
void Driftpane::Close() {
    Closed = true;
    for (auto* timer : {&MoverTimerX, &RefreshTimer, &DragScrollTimer, &ZoomSettleTimer}) {
        if (!*timer) continue;
        (*timer)->clearAction();
        (*timer)->setMode(host::Timer::Mode::Off);
        Retired.push_back(std::shared_ptr<host::Timer>(std::move(*timer)));
    }
    for (auto* scroller : {&ScrollH, &ScrollV}) {
        if (!*scroller) continue;
        (*scroller)->close();
        Retired.push_back(std::move(*scroller));
        scroller->reset();
    }
    InvalidRegionsScrolling.clear();
    InvalidRegionsStatic.clear();
    InvalidRegionsDrag.clear();
    InvalidRegions.clear();
}

void Driftpane::LostFocus() {
    MouseInScrollerH = false;
    MouseInScrollerV = false;
    MouseDownOverlay = false;
    raise(events.LostFocus);
}

void Driftpane::DoubleClick(Int32, Int32) {}
bool Driftpane::ContextualMenuAction() { return false; }
bool Driftpane::ConstructContextualMenu(Int32, Int32) { return false; }

double Driftpane::ContentX(double viewX) const {
    return viewX / mZoom - host::Deref(mbounds, "scroll bounds").left() / mZoom;
}

double Driftpane::ContentY(double viewY) const {
    return viewY / mZoom - host::Deref(mbounds, "scroll bounds").top() / mZoom;
}

// ---- Scroller settings --------------------------------------------------

void Driftpane::setScrollbarColor(host::Color c) {
    if (ScrollH) ScrollH->setFillColor(c);
    if (ScrollV) ScrollV->setFillColor(c);
    mScrollbarColor = c;
}

void Driftpane::setScrollbarBorderColor(host::Color c) {
    if (ScrollH) ScrollH->setBorderColor(c);
    if (ScrollV) ScrollV->setBorderColor(c);
    mScrollbarOutlineColor = c;
}

void Driftpane::setScrollBarSize(Int32 v) {
    if (ScrollH) ScrollH->setSize(v);
    if (ScrollV) ScrollV->setSize(v);
    mScrollBarSize = v;
}

void Driftpane::setScrollBarsHaveBorder(bool v) {
    mScrollBarsHaveBorder = v;
    host::Deref(ScrollH, "horizontal scroller").setHasBorder(v);
    host::Deref(ScrollV, "vertical scroller").setHasBorder(v);
}

void Driftpane::setScrollbarBorderSize(Int32 v) {
    host::Deref(ScrollV, "vertical scroller").setBorderWidth(v);
    host::Deref(ScrollH, "horizontal scroller").setBorderWidth(v);
    mScrollbarBorderSize = v;
}

// ---- Pictures and rendering settings ----------------------------------------

void Driftpane::setScrollingImage(const host::PicturePtr& p) {
    if (p) {
        setScrollingLayerSize(std::make_shared<host::Size>(p->Width(), p->Height()));
        RenderImage = nullptr;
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
    RenderImage = nullptr;
}

void Driftpane::setRenderMode(Mode m) {
    mrenderMode = m;
    if (m == Mode::Vector) {
        RenderImage = nullptr;
        RenderImageScaled = nullptr;
        RenderDrag = nullptr;
        renderDragScaled = nullptr;
    } else {
        const host::Size& size = host::Deref(mScrollingLayerSize, "scrolling layer size");
        invalidateScrolling(0, 0, size.Width, size.Height);
    }
}
