// Ranking the tiles of waiting content, and the frame's budget of host
// drawing.
#include "render/drawahead.h"

#include <algorithm>
#include <cmath>

using Vantry::DoubleRect;

namespace driftpane {

namespace {

// The gap between two rectangles (0 when they touch or overlap).
double gap(const DoubleRect& a, const DoubleRect& b) {
    // Each axis gap is positive only when one rectangle lies wholly past the other: a.right 100
    // and b.left 130 give dx 30, and with dy 40 the gap is 50.
    const double dx = std::max({0.0, a.left() - b.right(), b.left() - a.right()});
    const double dy = std::max({0.0, a.top() - b.bottom(), b.top() - a.bottom()});
    return std::hypot(dx, dy);
}

}  // namespace

std::vector<PendingTile> RankTiles(const RegionList& pending, const DoubleRect& view, double aheadX, double aheadY,
                                   double layerWidth, double layerHeight, double tile) {
    std::vector<PendingTile> tiles;
    // The !(x > 0) tests also reject NaN, so such sizes give an empty list.
    if (pending.empty() || !(tile > 0) || !(layerWidth > 0) || !(layerHeight > 0)) return tiles;
    // A non-finite lookahead counts as rest on that axis.
    if (!std::isfinite(aheadX)) aheadX = 0;
    if (!std::isfinite(aheadY)) aheadY = 0;
    const DoubleRect ahead(view.left() + aheadX, view.top() + aheadY, view.width(), view.height());
    // The scanned box is the union of view and ahead, clipped to the layer: view x 0–800 with
    // aheadX 300 gives ahead 300–1100, so the scan runs from 0 to min(layerWidth, 1100).
    const double l = std::max(0.0, std::min(view.left(), ahead.left()));
    const double t = std::max(0.0, std::min(view.top(), ahead.top()));
    const double r = std::min(layerWidth, std::max(view.right(), ahead.right()));
    const double b = std::min(layerHeight, std::max(view.bottom(), ahead.bottom()));
    if (!(r > l) || !(b > t)) return tiles;
    const bool moving = aheadX != 0 || aheadY != 0;
    const double cx = view.left() + view.width() / 2, cy = view.top() + view.height() / 2;
    // Start rows and columns are snapped down to the grid: t 300 with tile 256 starts at 256.
    for (double y = std::floor(t / tile) * tile; y < b; y += tile) {
        for (double x = std::floor(l / tile) * tile; x < r; x += tile) {
            // Tiles at the layer's far edges are clipped: layerWidth 600 and x 512 give a width of
            // 88.
            const DoubleRect area(x, y, std::min(tile, layerWidth - x), std::min(tile, layerHeight - y));
            PendingTile p{area, TilePriority::Eventually, 0};
            if (area.Intersects(view)) {
                p.priority = TilePriority::Visible;
                // A Visible tile's distance is between centres, while a Soon tile's is the gap to
                // the view; they are never compared, because priority sorts first.
                p.distance = std::hypot(x + area.width() / 2 - cx, y + area.height() / 2 - cy);
            } else if (moving && area.Intersects(ahead)) {
                p.priority = TilePriority::Soon;
                p.distance = gap(area, view);
            } else {
                // A tile outside both view and ahead is dropped, so Eventually is never returned.
                continue;
            }
            const bool waiting = std::any_of(pending.begin(), pending.end(),
                                             [&](const RegionList::Rect& e) { return e->Intersects(area); });
            if (waiting) tiles.push_back(p);
        }
    }
    // The stable sort keeps the row-by-row scan order among tiles of equal priority and distance.
    std::stable_sort(tiles.begin(), tiles.end(), [](const PendingTile& a, const PendingTile& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.distance < b.distance;
    });
    return tiles;
}

void FrameBudget::Spent(double ms) {
    // Negative, NaN or infinite timings are ignored entirely.
    if (!(ms >= 0) || !std::isfinite(ms)) return;
    // Example: with a usual cost of 2 ms, a 6 ms draw gives 0.25·2 + 0.75·6 = 5 ms.
    spentMs_ += ms;
    // Three quarters of the last cost, a quarter of the ones before: a host
    // that turns slow is believed within a draw or two.
    callMs_ = callMs_ == 0 ? ms : 0.25 * callMs_ + 0.75 * ms;
}

void FrameBudget::ViewDrawn(double ms, bool moving) {
    if (!(ms >= 0) || !std::isfinite(ms)) return;
    // At rest, a view draw only teaches its usual cost; it is charged to the frame only while
    // moving.
    if (moving) spentMs_ += ms;
    // Zero means not timed yet, so the first sample is taken as it is.
    viewMs_ = viewMs_ == 0 ? ms : 0.25 * viewMs_ + 0.75 * ms;
}

}  // namespace driftpane
