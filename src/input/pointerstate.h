#pragma once
// Where the pointer is and who took its press: the scroll bars, the overlay
// or the scrolling layer; and the scrolling at the edges while it drags.
// Internal to the library.
#include <cstdint>
#include <memory>

#include "host/timer.h"

namespace driftpane {

struct PointerState {
    using Int32 = std::int32_t;

    bool MouseInScrollerH = false;  // the pointer is over the horizontal bar (which took it); default false
    bool MouseInScrollerV = false;  // the same for the vertical bar; default false
    bool MouseDownOverlay = false;  // the overlay took the press; default false
    Int32 lastmx = 0;               // the last pointer move (without a button), view px; default 0
    Int32 lastmy = 0;
    Int32 LastX = 0;                // the last drag position inside the control, view px; default 0
    Int32 LastY = 0;
    Int32 DragOverLayer = 0;        // the layer that accepted a drag: 0 the control, 1 the overlay, 2 the scrolling layer
    bool ScrollOnEdgeDrag = true;   // a drag beyond the control's edges scrolls the content; default true
    std::unique_ptr<host::Timer> DragScrollTimer;  // scrolls at the edges every 20 ms; made by the control
};

}  // namespace driftpane
