#pragma once
// What waits to be repainted, per layer, and the timer that repaints it.
// Internal to the library.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "geometry/doublerect.h"
#include "host/timer.h"
#include "host/types.h"
#include "render/regionlist.h"

namespace driftpane {

struct RefreshScheduler {
    static constexpr std::size_t kScrollingRegionCap = 1024;  // rectangles the scrolling list keeps, default 1024

    // Runs the refresh (5 ms after the first recording); made by the control.
    std::unique_ptr<host::Timer> RefreshTimer;
    // Invalid regions per layer (content, view, content and view
    // coordinates), empty at creation. A view gliding diagonally over a layer
    // waiting to be rendered leaves a staircase of pieces behind it, one a
    // step: room for long glides.
    RegionList InvalidRegionsScrolling{RegionList::Merge::OverlappingUnlessContained, kScrollingRegionCap};
    RegionList InvalidRegionsStatic{RegionList::Merge::None};
    RegionList InvalidRegionsDrag{RegionList::Merge::Overlapping};
    RegionList InvalidRegions{RegionList::Merge::OverlappingOrNested};
    // Scrolling regions recorded, or listed again after a failed paint, since
    // creation: a refresh run that sees it grow leaves itself armed for what
    // was recorded meanwhile. 0 at creation.
    std::size_t ScrollingRecordings = 0;
    // Areas (content coordinates) whose host paint threw once, per target:
    // the scrolling layer's buffer, the drag layer's buffer, the overview.
    // Each was listed again for one more try; one that throws again is left
    // drawn empty. An area drawn fine drops the entries it covers. Empty at
    // creation.
    RegionList FailedScrollingPaints{RegionList::Merge::None};
    RegionList FailedDragPaints{RegionList::Merge::None};
    RegionList FailedOverviewPaints{RegionList::Merge::None};

    // ---- Recording ----
    // Regions with a coordinate that is not finite (from a broken zoom or
    // size) are dropped: they could never be clipped, merged or handed to
    // the platform meaningfully. Each recording starts the refresh timer.

    // Records an area of the scrolling layer (content px of a layer of size
    // `layer`), snapped outwards to whole pixels and clipped to the layer:
    // an entry that covers it stays, every other overlapping entry is
    // absorbed into it, and it is split at `visible` (the content in view)
    // into the part the next run renders and pieces that wait until they
    // scroll into view. Returns the area as recorded; none when dropped.
    Vantry::DoubleRectPtr RecordScrolling(double x, double y, double width, double height, const host::Size& layer,
                                          const Vantry::DoubleRect& visible);
    // Lists a scrolling area again, as it is, for the next run.
    void ListScrollingAgain(const Vantry::DoubleRect& area);
    // Records an area of the drag layer, snapped and clipped as above; every
    // overlapping entry is absorbed, even one that contains it.
    void RecordDrag(double x, double y, double width, double height, const host::Size& layer);
    // Records an area of the static overlay (view px).
    void RecordStatic(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // Records an area of the view (view px); areas that only touch stay apart.
    void RecordView(const Vantry::DoubleRectPtr& area);
    // Starts the refresh timer when it is off (a closed control has none).
    void Arm();

    // Notes that a host paint of `area` threw (listed in `failed`); true when
    // the area is to be tried once more, false when it failed before and
    // stays drawn empty.
    static bool RetryAfterFailedPaint(RegionList& failed, const Vantry::DoubleRectPtr& area);
    // Forgets every waiting region of the four lists.
    void Clear();
};

}  // namespace driftpane
