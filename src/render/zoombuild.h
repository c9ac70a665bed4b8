#pragma once
// The work a zoom change leaves for later: the pieces of the view still to
// be rendered and reduced, the overview that stands in for them meanwhile,
// and the settling of the enlarged view. Internal to the library.
#include <deque>
#include <memory>

#include "geometry/doublerect.h"
#include "host/picture.h"
#include "host/timer.h"
#include "render/regionlist.h"

namespace driftpane {

struct ZoomBuild {
    // Content regions (content coordinates) that came into view with a zoom
    // change below 1 and still have to be rendered into the zoom-1 buffers;
    // until they are, the content is drawn directly. Empty by default; taken
    // from the front.
    std::deque<Vantry::DoubleRectPtr> DeferredRegionsScrolling;
    std::unique_ptr<host::Timer> BuildTimer;      // renders them a piece per tick (5 ms); made on first need
    std::weak_ptr<host::Picture> DeferredBuffer;  // the layer buffer when they were deferred; none by default
    std::deque<Vantry::DoubleRectPtr> DeferredReductions;  // content parts the build reduces (held already)

    // A small picture of the whole scrolling layer, rendered by the refresh
    // run from the content's changes in the modes that keep buffers. After a
    // zoom change below 1 the view is drawn from it (ZoomPreview) while the
    // build renders and reduces what the view shows; the sharp view follows
    // once the build ends.
    host::PicturePtr Overview;   // alpha, ratio 1; none until first needed or when it cannot be had
    double OverviewScale = 0;    // overview px per content px (at most 1/4); 0 without an overview
    RegionList OverviewPending;  // content areas whose overview pixels are out of date; empty by default
    bool ZoomPreview = false;    // the content in view is drawn from the overview; default false

    // Hybrid after a zoom change below 1, when the host drew the view before
    // and draws it faster than the overview: the first frame is the host's,
    // and the build's first tick sets up the buffers. Default false.
    bool DirectUntilBuilt = false;
    double DirectViewMs = -1;   // the host's last drawing of the whole view, ms; -1 until measured
    double DirectViewArea = 0;  // the content it covered, square content px; default 0
    double PreviewMs = -1;      // the last drawing of the view from the overview, ms; -1 until measured
    double PreviewSetupMs = 0;  // the buffer work of the last zoom change shown from the overview, ms; default 0

    // Raster above zoom 1 enlarges the zoom-1 buffers at every paint. After
    // a zoom change it does so without smoothing until the zoom has stayed
    // put for a moment; then the view is painted again, smoothed.
    bool ZoomSettling = false;                     // default false
    std::unique_ptr<host::Timer> ZoomSettleTimer;  // fires once the zoom stayed put (150 ms); made on first need
};

}  // namespace driftpane
