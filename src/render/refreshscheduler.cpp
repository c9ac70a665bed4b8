// What waits to be repainted; see refreshscheduler.h.
#include "render/refreshscheduler.h"

#include <cmath>

#include "host/errors.h"

namespace driftpane {
namespace {

using Vantry::DoubleRect;

bool finite(double x, double y, double width, double height) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
}

// A recorded content region snapped to whole pixels: the position rounded
// down, the size rounded up and grown by 2 so that it always reaches past
// the requested right and bottom edges; clipped to the layer (its last column
// and row included). None when it lies outside the layer.
Vantry::DoubleRectPtr snappedInLayer(double x, double y, double width, double height, const host::Size& size) {
    Vantry::DoubleRectPtr r =
        DoubleRect::New(std::floor(x), std::floor(y), std::ceil(width) + 2, std::ceil(height) + 2);
    const DoubleRect layer(0, 0, size.Width, size.Height);
    const bool intersects = r->Intersects(layer);
    const bool contained = layer.Contains(*r);
    if (!intersects && !contained) return nullptr;
    if (intersects && !contained) r = r->Intersection(layer);
    return r;
}

}  // namespace

Vantry::DoubleRectPtr RefreshScheduler::RecordScrolling(double x, double y, double width, double height,
                                                        const host::Size& layer, const Vantry::DoubleRect& visible) {
    if (!finite(x, y, width, height)) return nullptr;
    Vantry::DoubleRectPtr r = snappedInLayer(x, y, width, height, layer);
    if (!r) return nullptr;
    Vantry::DoubleRectPtr recorded = r->Clone();
    InvalidRegionsScrolling.Add(r);
    ++ScrollingRecordings;
    InvalidRegionsScrolling.SplitLast(visible);
    Arm();
    return recorded;
}

void RefreshScheduler::ListScrollingAgain(const Vantry::DoubleRect& area) {
    InvalidRegionsScrolling.Add(area.Clone());
    ++ScrollingRecordings;
    Arm();
}

void RefreshScheduler::RecordDrag(double x, double y, double width, double height, const host::Size& layer) {
    if (!finite(x, y, width, height)) return;
    Vantry::DoubleRectPtr r = snappedInLayer(x, y, width, height, layer);
    if (!r) return;
    InvalidRegionsDrag.Add(r);
    Arm();
}

void RefreshScheduler::RecordStatic(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    InvalidRegionsStatic.push_back(DoubleRect::New(x, y, width, height));
    Arm();
}

void RefreshScheduler::RecordView(const Vantry::DoubleRectPtr& area) {
    const DoubleRect& a = host::Deref(area, "area");
    if (!finite(a.left(), a.top(), a.width(), a.height())) return;
    // The containment tests catch rectangles of zero size, which the open
    // overlap test misses.
    InvalidRegions.Add(area);
    Arm();
}

void RefreshScheduler::Arm() {
    if (RefreshTimer && RefreshTimer->mode() == host::Timer::Mode::Off)
        RefreshTimer->setMode(host::Timer::Mode::Single);
}

bool RefreshScheduler::RetryAfterFailedPaint(RegionList& failed, const Vantry::DoubleRectPtr& area) {
    const Vantry::DoubleRect& a = host::Deref(area, "area");
    for (const Vantry::DoubleRectPtr& e : failed)
        if (e->Contains(a)) return false;
    failed.push_back(a.Clone());
    return true;
}

void RefreshScheduler::Clear() {
    InvalidRegionsScrolling.clear();
    InvalidRegionsStatic.clear();
    InvalidRegionsDrag.clear();
    InvalidRegions.clear();
}

}  // namespace driftpane
