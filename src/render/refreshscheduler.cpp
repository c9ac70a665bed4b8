// What waits to be repainted; see refreshscheduler.h.
#include "render/refreshscheduler.h"

#include "host/errors.h"

namespace driftpane {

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
