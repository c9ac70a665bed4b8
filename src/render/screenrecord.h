#pragma once
// What the platform's pixels show: the layout they were painted with, so
// that a move of the content can shift them instead of painting them anew.
// Internal to the library.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/doublerect.h"
#include "host/timer.h"
#include "render/rendermode.h"
#include "render/underthumbs.h"

namespace driftpane {

// How the content is laid out on the platform's pixels.
struct ScreenLayout {
    bool known = false;    // the platform's pixels show this layout (or are due to be repainted); default false
    double left = 0;       // content's left edge on screen, on a whole device pixel, logical px; default 0
    double top = 0;        // content's top edge on screen, logical px; default 0
    double hostLeft = 0;   // the content's left edge that the host draws from, whole logical px; default 0
    double hostTop = 0;    // the content's top edge that the host draws from, whole logical px; default 0
    double width = 0;      // zoomed content width, logical px; default 0
    double height = 0;     // zoomed content height, logical px; default 0
    double zoom = 0;       // zoom factor; default 0
    RenderMode mode = RenderMode::Hybrid;  // render mode; default Hybrid
    std::int32_t viewWidth = 0;   // control width, logical px; default 0
    std::int32_t viewHeight = 0;  // control height, logical px; default 0
    double ratio = 0;             // device pixels per logical pixel; default 0

    // Whether two layouts differ at most in the content's position, or not at all.
    static bool SameMapping(const ScreenLayout& a, const ScreenLayout& b) {
        return a.known && b.known && a.width == b.width && a.height == b.height && a.zoom == b.zoom &&
               a.mode == b.mode && a.viewWidth == b.viewWidth && a.viewHeight == b.viewHeight && a.ratio == b.ratio;
    }
    static bool SameLayout(const ScreenLayout& a, const ScreenLayout& b) {
        return SameMapping(a, b) && a.left == b.left && a.top == b.top && a.hostLeft == b.hostLeft &&
               a.hostTop == b.hostTop;
    }
};

// The positions a moving content takes on a screen of `ratio` device pixels
// per logical pixel: multiples of the returned step (logical px), the
// smallest whole number of logical pixels that is also a whole number of
// device pixels (1 at ratios 1 and 2, 2 at 1.5, 4 at 1.25 and 1.75), so that
// the platform, which shifts whole logical pixels, can shift the screen
// exactly at every step. 0 when no step of at most 4 pixels does (the
// content then moves as it rests, and the screen is repainted).
inline double MotionGrid(double ratio) {
    if (!(ratio > 0) || !std::isfinite(ratio)) return 0;
    for (int k = 1; k <= 4; ++k)
        if (std::abs(k * ratio - std::round(k * ratio)) < 1e-9) return k;
    return 0;
}

// Whether moving content is placed otherwise than resting content at this
// ratio: at rest the content lies on whole device pixels, which the motion
// grid is coarser than everywhere but at a ratio of 1.
inline bool MotionPlacedApart(double ratio) { return ratio != 1 && MotionGrid(ratio) > 0; }

// Content at `bounds` (view px) as moving content is shown in a view of
// viewWidth x viewHeight: its corner on the nearest step of `grid`, except
// that content reaching the view's far edge is not moved away from it (no
// gap opens there). Coordinates that are not finite stay as they are.
inline Vantry::DoubleRect OnMotionGrid(Vantry::DoubleRect bounds, double grid, double viewWidth, double viewHeight) {
    if (!(grid > 0)) return bounds;
    auto place = [grid](double v, double far) {
        if (!std::isfinite(v)) return v;
        double p = std::round(v / grid) * grid;
        if (v >= far && p < far) p += grid;
        return p;
    };
    bounds.setLeft(place(bounds.left(), std::min(0.0, viewWidth - bounds.width())));
    bounds.setTop(place(bounds.top(), std::min(0.0, viewHeight - bounds.height())));
    return bounds;
}

struct ScreenRecord {
    ScreenLayout Screen;  // the layout the platform's pixels show; default unknown
    // The content is moving (a glide, or jumps in quick succession) and is
    // placed on the motion grid; it returns to whole device pixels when the
    // glide ends or, after jumps, when SettleTimer fires. Default false.
    bool Moving = false;
    // Ends the placement on the motion grid kSettleMs after the last jump;
    // made by the control.
    std::unique_ptr<host::Timer> SettleTimer;
    static constexpr double kSettleMs = 120;  // ms after the last jump; default 120
    // Where each scroll bar's thumb (horizontal, vertical) has been painted
    // since the screen was last shifted: bounding box, logical px; none by default.
    std::array<Vantry::DoubleRectPtr, 2> ThumbsOnScreen;
    // What lies under the thumbs' tracks on screen, where the host draws
    // the content at every paint: a thumb a shift carried away is repaired
    // from it. Nothing kept by default.
    UnderThumbs Under;
    // The thumbs are being repaired after a shift: the areas handed to the
    // platform change nothing under them. Default false.
    bool RepairingThumbs = false;
    // Where the thumbs are repaired since the last paint (view px, moved
    // along with later shifts): a paint draws everything else first. None by
    // default.
    std::vector<Vantry::DoubleRect> ThumbRepairs;
    bool OverlayDrewNothing = false;  // the overlay handler drew nothing in the last whole paint; default false
    std::int32_t ScreenShifts = 0;    // times the platform was asked to shift the screen; default 0
};

}  // namespace driftpane
