#pragma once
// Touch screens: who a touch belongs to, and the fingers that pan and pinch.
// Internal to the library.
#include <cstdint>
#include <deque>
#include <vector>

#include "host/canvas.h"

namespace driftpane {

struct TouchState {
    // Who a touch belongs to: nobody (no touch), the host (a press of its
    // overlay or scrolling layer), the control (panning and pinching), or
    // nobody until all fingers are lifted (the host's finger lifted first).
    enum class TouchOwner : std::uint8_t { None, Host, Pan, Ignored };
    struct TouchSample {
        std::int64_t ms = 0;  // when, ms of the input clock; default 0
        double x = 0;         // the fingers' centre, view px; default 0
        double y = 0;         // view px; default 0
    };
    TouchOwner TouchOwnerNow = TouchOwner::None;  // default None
    std::int32_t TouchHostId = 0;                 // the host's finger; default 0
    double TouchLastX = 0;                        // the host's finger, or the fingers' centre, view px; default 0
    double TouchLastY = 0;                        // view px; default 0
    double TouchSpread = 0;                       // mean distance of the fingers from their centre, view px; default 0
    std::vector<host::TouchPoint> TouchFingers;   // the panning fingers where they were last; default none
    std::deque<TouchSample> TouchSamples;         // the centre's recent positions, oldest first; default none
};

}  // namespace driftpane
