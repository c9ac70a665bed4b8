// The host's items as assistive tools see them: the control asks the host
// for them one at a time, through guarded events, and passes on what the
// host tells about them.
#include <exception>
#include <string>

#include "driftpane/driftpane.h"
#include "driftpane/viewport.h"
#include "host/errors.h"

namespace driftpane {

using Vantry::DoubleRect;

// Returns the host's item count. A failed guarded call and a negative count both give 0, so
// callers can count down from it without further checks.
Driftpane::Int32 Driftpane::AccessibleItemCount() {
    Int32 count = 0;
    if (!host::Guard("AccessibleItemCount", [&] { count = raise(events.AccessibleItemCount); })) return 0;
    return count > 0 ? count : 0;
}

std::optional<driftpane::AccessibleItem> Driftpane::DescribeAccessibleItem(Int32 index) {
    // Gives no item for a negative index, a missing handler or a closed control. Otherwise the
    // host fills the item and says whether it knows that index.
    if (index < 0 || !events.DescribeAccessibleItem || Life.Closed) return std::nullopt;
    driftpane::AccessibleItem item;
    bool known = false;
    if (!host::Guard("DescribeAccessibleItem", [&] { known = events.DescribeAccessibleItem(index, item); }))
        return std::nullopt;
    if (!known) return std::nullopt;
    return item;
}

// Uses the host's own hit test when it has one. Otherwise it returns the first item whose
// half-open bounds hold the point. For example, left 10 and width 5 match x from 10 up to, but not
// including, 15. No hit gives -1.
Driftpane::Int32 Driftpane::AccessibleItemAt(double x, double y) {
    if (events.AccessibleItemAt) {
        Int32 index = -1;
        if (!host::Guard("AccessibleItemAt", [&] { index = raise(events.AccessibleItemAt, x, y); })) return -1;
        return index;
    }
    // From the top down: the host paints its items in index order.
    const std::shared_ptr<bool> alive = Life.Alive;
    // The shared flag stays readable even if a host call closes the control mid-scan; the scan
    // stops as soon as it turns false.
    for (Int32 i = AccessibleItemCount(); i-- > 0 && *alive;) {
        const std::optional<driftpane::AccessibleItem> item = DescribeAccessibleItem(i);
        if (!item) continue;
        const DoubleRect& b = item->bounds;
        if (x >= b.left() && x < b.left() + b.width() && y >= b.top() && y < b.top() + b.height()) return i;
    }
    return -1;
}

bool Driftpane::RunAccessibleItemAction(Int32 index, const std::string& action) {
    // A negative index is refused without asking the host.
    if (index < 0) return false;
    bool done = false;
    if (!host::Guard("AccessibleItemAction", [&] { done = raise(events.AccessibleItemAction, index, action); }))
        return false;
    return done;
}

DoubleRect Driftpane::ViewRect(const DoubleRect& content) const { return Viewport::Of(*this).ToView(content); }

void Driftpane::AccessibleItemsChanged() { NotifyAccessibleItem(host::AccessibleChange::ItemsChanged, -1); }

void Driftpane::AccessibleItemFocused(Int32 index) {
    // Every negative index is passed on as -1, the value also used for a change to all items.
    NotifyAccessibleItem(host::AccessibleChange::ItemFocused, index < 0 ? -1 : index);
}

void Driftpane::AccessibleItemChanged(Int32 index) {
    if (index >= 0) NotifyAccessibleItem(host::AccessibleChange::ItemChanged, index);
}

}  // namespace driftpane
