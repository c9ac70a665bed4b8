#pragma once
#include "driftpane/driftpane_export.h"

#include "geometry/doublerect.h"
#include "host/canvas.h"

namespace driftpane {

// What a scroll bar needs of the control whose content it scrolls; the
// control implements it. The bar knows nothing else of the control.
class DRIFTPANE_EXPORT ScrollerHost {
public:
    virtual ~ScrollerHost() = default;
    // The canvas the bar is drawn on: its size places the bar, and the bar
    // sets its mouse cursor while the pointer is over it.
    virtual host::Canvas& BarCanvas() = 0;
    // The whole zoomed content in the canvas's pixels (left and top 0 or
    // negative when scrolled); null until the content has a size.
    virtual Vantry::DoubleRectPtr BarContentBounds() const = 0;
    // The bar moved the content to `bounds` (its value was set). False when
    // the host closed or destroyed the control meanwhile (the bar may be
    // gone with it: nothing of it may be touched then).
    virtual bool BarMovedContent(const Vantry::DoubleRectPtr& bounds) = 0;
    // A click or drag on the bar moved the content: the rest of the control
    // follows. False as for BarMovedContent.
    virtual bool BarMovedByPointer() = 0;
};

}  // namespace driftpane
