#pragma once
// What waits to be repainted, per layer, and the timer that repaints it.
// Internal to the library.
#include <cstddef>
#include <memory>

#include "geometry/doublerect.h"
#include "host/timer.h"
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

    // Notes that a host paint of `area` threw (listed in `failed`); true when
    // the area is to be tried once more, false when it failed before and
    // stays drawn empty.
    static bool RetryAfterFailedPaint(RegionList& failed, const Vantry::DoubleRectPtr& area);
    // Forgets every waiting region of the four lists.
    void Clear();
};

}  // namespace driftpane
