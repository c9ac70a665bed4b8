#pragma once
// Trackpads and zoom gestures: the fingers' speed while they touch, the
// system's own glide recognised and left out, and the running gesture's
// zoom. Internal to the library.
#include <cstdint>

namespace driftpane {

struct TrackpadState {
    bool FingersDown = false;        // a phased trackpad gesture is touching; default false
    double FingerSpeedX = 0;         // fingers' speed, view px per motion tick; default 0
    double FingerSpeedY = 0;         // fingers' speed, view px per motion tick; default 0
    std::int64_t LastFingerMs = -1;  // time of the last finger movement, ms; default none (-1)
    std::int64_t LastWheelMs = -1;   // time of the last phase-less pixel event, ms; default none (-1)
    double LastWheelX = 0;           // its horizontal travel, view px; default 0
    double LastWheelY = 0;           // its vertical travel, view px; default 0
    bool InMomentumTail = false;     // phase-less decaying deltas are being dropped; default false
    double GestureZoom = 0;          // unrounded zoom of the running zoom gesture; default none (0)
};

}  // namespace driftpane
