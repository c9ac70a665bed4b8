// Zooming about a point: Ctrl+wheel, pinches and hosts keep the content
// point under the pointer (or the gesture's centre) where it is.
#include <algorithm>
#include <cmath>

#include "driftpane/driftpane.h"
#include "driftpane/scrollmodel.h"
#include "host/errors.h"
#include "input/pointerstate.h"
#include "input/trackpadstate.h"
#include "scroller/scroller.h"

namespace driftpane {

namespace {

// Zoom factor of one wheel notch (Ctrl+wheel).
constexpr double kZoomPerNotch = 1.1;
// Trackpad travel that zooms as much as one notch, view pixels.
constexpr double kPixelsPerZoomNotch = 50;
// Largest zoom the setter takes (factor).
constexpr double kLargestZoomAt = 1000;

double twoDecimals(double z) { return std::round(z * 100) / 100; }

}  // namespace

std::pair<double, double> Driftpane::ZoomLimits() {
    auto usable = [](double z) { return std::isfinite(z) && z > 0; };
    double low = usable(MinZoom) ? MinZoom : kDefaultMinZoom;
    double high = usable(MaxZoom) ? MaxZoom : kDefaultMaxZoom;
    const bool crossed = low > high;
    if (crossed) {
        low = kDefaultMinZoom;
        high = kDefaultMaxZoom;
    }
    if (crossed || !usable(MinZoom) || !usable(MaxZoom)) {
        auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        if (!ZoomLimitsSaid || !same(ZoomLimitsSaid->first, MinZoom) || !same(ZoomLimitsSaid->second, MaxZoom)) {
            ZoomLimitsSaid = std::pair(MinZoom, MaxZoom);
            host::Warn("driftpane: zoom limits MinZoom %g and MaxZoom %g cannot be used (each must be a positive "
                       "number, MinZoom no larger than MaxZoom); zooming keeps within %g to %g\n",
                       MinZoom, MaxZoom, low, high);
        }
    }
    // Within the zooms the setter takes (after its rounding to two decimals).
    return {std::clamp(low, 0.01, kLargestZoomAt), std::clamp(high, 0.01, kLargestZoomAt)};
}

void Driftpane::ZoomAt(double factor, double viewX, double viewY) {
    if (!std::isfinite(factor) || !(factor > 0) || !std::isfinite(viewX) || !std::isfinite(viewY)) return;
    const auto [low, high] = ZoomLimits();
    // A gesture goes on from its own unrounded zoom, so that many small
    // factors add up even where each alone would round away.
    const double from =
        (Trackpad->GestureZoom > 0 && twoDecimals(Trackpad->GestureZoom) == mZoom) ? Trackpad->GestureZoom : mZoom;
    const double target = std::clamp(from * factor, low, high);
    Trackpad->GestureZoom = target;
    const double z = twoDecimals(target);
    if (z == mZoom) return;
    const Operation op(*this);  // ZoomChanged and Scrolled once the point is back in place

    if (!Scroll->HasBounds() || !mScrollingLayerSize) {
        setZoom(z);
        return;
    }
    // The content point under the view point stays there: the new bounds
    // are worked out from it and applied once.
    const ZoomAnchor anchor{viewX, viewY, ContentX(viewX), ContentY(viewY)};
    // A spring-back under way ends: the content is put within its edges.
    for (KineticMotion* m : {&Scroll->MotionX, &Scroll->MotionY}) {
        if (m->phase != KineticMotion::Phase::Returning) continue;
        m->phase = KineticMotion::Phase::Rest;
        m->velocity = 0;
    }
    const std::shared_ptr<bool> alive = AliveToken();
    ZoomTo(z, &anchor);
    if (Gone(alive, this) || !Scroll->HasBounds()) return;
    SetZoomPoint(scrollBounds());
    if (ScrollH && !Pointer->MouseInScrollerH) ScrollH->Show(true);
    if (ScrollV && !Pointer->MouseInScrollerV) ScrollV->Show(true);
}

bool Driftpane::ZoomGesture(double factor, double x, double y) {
    if (!std::isfinite(factor) || !(factor > 0)) return false;
    ZoomAt(factor, x, y);
    return true;
}

bool Driftpane::WheelZoom(const host::WheelInput& w) {
    const double notches = w.pixelsY != 0 ? w.pixelsY / kPixelsPerZoomNotch : w.notchesY;
    if (notches == 0) return true;
    // Turning the wheel away from the user (upwards) zooms in.
    ZoomAt(std::pow(kZoomPerNotch, -notches), w.x, w.y);
    return true;
}

}  // namespace driftpane
