#pragma once
// Where the content is and how it moves: the scroll position, stored once,
// and the two axes' inertial motion. Internal to the library.
//
// The position of an axis is its motion unit's offset (view px from the
// content's start edge to the view's, positive when scrolled). The content's
// rectangle in the view, the scroll bounds, is worked out from the offsets,
// the zoomed content size and the view size of the last layout: an axis whose
// content outgrows the view by a pixel or more lies at -offset; one whose
// content fits is centred, and its offset keeps its last value until the
// content outgrows the view again.
#include <cstdint>
#include <memory>

#include "driftpane/kineticmotion.h"
#include "geometry/doublerect.h"
#include "host/timer.h"

namespace driftpane {

// How a motion step is run.
enum class MotionStep : std::uint8_t {
    Elapsed,  // the whole steps that the elapsed time holds
    Once,     // exactly one step now (a wheel notch's first)
    Finish,   // the rest of the glide at once (a hidden control)
};

class ScrollModel {
public:
    using Int32 = std::int32_t;
    using Step = MotionStep;

    KineticMotion MotionX;  // the horizontal axis: XOffset, XVelocity, MoverStateX, NotifiedScrollPastX
    KineticMotion MotionY;  // the vertical axis: YOffset, YVelocity, MoverStateY, NotifiedScrollPastY
    std::unique_ptr<host::Timer> MoverTimerX;  // drives both axes every 10 ms while one moves; made by the control
    double LastMotionMs = 0;      // the motion timer's clock at the last step, ms; default 0
    double RestGrid = 0;          // a glide that runs out rests on a multiple of it, view px; default 0: anywhere
    bool MotionClockSet = false;  // LastMotionMs belongs to the current run of the motion timer; default false

    // ---- The position ----
    // Whether the content has a size (the scroll bounds exist); false by default.
    bool HasBounds() const { return hasBounds_; }
    // The scroll bounds: the whole zoomed content in view px (left and top 0
    // or negative when scrolled). Throws host::NilObjectException without a content size.
    Vantry::DoubleRect Rect() const;
    // The same as a fresh shared rectangle; null without a content size.
    Vantry::DoubleRectPtr Bounds() const;
    // Sets the scroll bounds for a view of viewWidth x viewHeight px: a
    // position that is not finite becomes 0, a new content size on an axis
    // starts a new excursion there, content that fits is centred (written
    // back into r), and the axes that outgrow the view take their offsets
    // from r.
    void SetBounds(Vantry::DoubleRect& r, double viewWidth, double viewHeight);
    // The same view size, the content as it is: the scroll ranges and the
    // centring follow a new view size (the layout check).
    void SetViewSize(double viewWidth, double viewHeight);
    // Moves an axis to `offset` (view px); the control applies it.
    void MoveAxis(bool vertical, double offset);
    // The position moved (by MoveAxis or a motion step) since SetBounds
    // last set it; the control then applies it. False by default.
    bool Moved = false;

    // The axes' state under the names the control's own fields once had.
    double XOffset() const { return MotionX.offset; }
    double YOffset() const { return MotionY.offset; }
    // The scroll ranges (0 .. Max), whole view px, of the last layout.
    Int32 MaxXOffset() const;
    Int32 MaxYOffset() const;
    // Whether an axis's content outgrows the view by a pixel or more.
    bool ScrollsX() const { return MaxXOffset() >= 1; }
    bool ScrollsY() const { return MaxYOffset() >= 1; }

    // ---- Motion ----
    // Runs one axis's motion (see KineticMotion) with the friction and edge
    // behaviour given; the offset it reaches is the new position.
    KineticMotion::Result Run(bool vertical, Step how, double elapsedMs, double friction, bool scrollPast);
    // The time a timer firing at `now` steps the axes by: the time since the
    // last step, or one step's time for a direct call (`once`) and for the
    // first firing of a run. Restarts the count from now.
    double Elapsed(double now, bool once);
    // Stops both axes where they are: no velocity, at rest, no aim.
    void Stop();

private:
    bool hasBounds_ = false;
    double width_ = 0;       // zoomed content width, view px; default 0
    double height_ = 0;      // zoomed content height, view px; default 0
    double viewWidth_ = 0;   // view width at the last layout, view px; default 0
    double viewHeight_ = 0;  // view height at the last layout, view px; default 0
};

}  // namespace driftpane
