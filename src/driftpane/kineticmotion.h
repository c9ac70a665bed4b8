#pragma once
// One axis of the inertial motion, measured in time rather than in timer
// firings.
//
// The law is stated for whole steps of kStepMs = 10 ms. Within the scroll
// range [0, M] a step moves the offset by the velocity v and then scales v by
// k = 1 - friction / 100, so from velocity v the offsets after n steps are
// o + v (1 - k^n) / (1 - k): a geometric glide of at most v / (1 - k) pixels.
// Beyond an edge the velocity no longer moves the content; it is halved per
// step, and the offset springs back: its distance beyond the start edge
// shrinks to 0.8 of itself per step, its distance beyond the far edge by 0.2
// of itself, never further out than 100 pixels, and it snaps to the edge in a
// small window once the excursion has been reported (-1..0 at the start; at
// the far end M..M+2, or strictly inside M..M+1 for the vertical axis). The
// first step beyond an edge begins an excursion, which the caller reports
// once. A velocity of magnitude below 0.001 inside the range ends the glide.
//
// Time: Advance(elapsed) runs as many whole steps as fit into the elapsed
// time plus what was left over from the last call, and keeps the remainder
// for the next. Timer firings every 10, 20 or 30 ms, or late and jittery
// ones, therefore reach exactly the offsets that punctual 10 ms firings reach
// at the same moments (to within one step), and punctual 10 ms firings give
// the step law above unchanged. Whole steps, rather than one step of a
// fractional length, keep every value of the law exact and the spring-back
// windows meaningful.
//
// Robustness: inputs that are not finite never leave the unit, and every
// glide ends. A friction that is not finite stops the glide (as 100 does); a
// finite one is held within 0..199 (below 0 the glide would speed up, from
// 200 on it would swing or grow for ever). A velocity that is not finite
// counts as 0, and velocities are held within +-kMaxVelocity; an offset that
// is not finite is taken as the nearest end of the range.
#include <cstdint>
#include <limits>

#include "driftpane/driftpane_export.h"

namespace driftpane {

// One axis of the control's inertial motion (see the top of this header).
class DRIFTPANE_EXPORT KineticMotion {
public:
    // What the axis is doing. The numbers are those the control's
    // MoverStateX / MoverStateY fields hold.
    enum class Phase : std::int32_t { Rest = 0, Moving = 1, Returning = 2 };

    // The range and how its edges behave.
    struct Range {
        double maxOffset = 0;        // view px, default 0; the range is 0 .. maxOffset
        bool hasEdges = true;        // default true: content outgrows the view by more than 1 px
        bool scrollPast = true;      // default true; false: an edge stops the axis dead
        bool strictFarSnap = false;  // default false; true: far snap strictly inside (M, M + 1) (vertical)
        double restGrid = 0;         // view px, default 0; > 0: a glide that runs out inside the range
                                     // (not one aimed at a place) comes to rest on a multiple of it
    };

    // The outcome of a call.
    struct Result {
        double offset = 0;            // view px, default 0
        double velocity = 0;          // view px per step, default 0
        Phase phase = Phase::Rest;    // default Rest
        bool excursionBegan = false;  // the first step beyond an edge happened in this call, default false
        bool atStart = false;         // that excursion is beyond the start (left/top) edge, default false
        int steps = 0;                // whole steps run, default 0
        bool moving = false;          // the axis still needs time (not at rest), default false
    };

    static constexpr double kStepMs = 10;          // ms per step of the law
    static constexpr double kMaxVelocity = 1e7;    // view px per step, either direction
    static constexpr int kMaxStepsPerCall = 1000;  // steps (10 s); a longer stall drops the excess
    static constexpr int kMaxFinishSteps = 100000;  // steps Finish runs one by one before it jumps

    // State of the axis; the control loads it from its fields before a call
    // and stores it back after.
    double offset = 0;          // view px, default 0
    double velocity = 0;        // view px per step, default 0
    Phase phase = Phase::Rest;  // default Rest
    bool notified = false;      // the current excursion has been reported, default false
    double pendingMs = 0;       // time not yet stepped, ms, default 0 (below kStepMs)
    // Landing: a glide aimed at a position (an end of the range, a line
    // further) stops a little short of it, as its velocity drops below the
    // rest threshold with a few thousandths of a pixel still to go, and
    // aims a hair short so that rounding never carries it past an edge.
    // When it comes to rest within that distance of its aim, it lands on
    // the aim exactly; a glide that runs beyond an edge forgets its aim.
    double landing = std::numeric_limits<double>::quiet_NaN();  // view px; default NaN: not aimed
    double landingSlack = 0;  // view px the aim was shortened by, default 0

    // Runs the whole steps that elapsedMs (plus the carried remainder) holds.
    Result Advance(double elapsedMs, double friction, const Range& range);
    // Runs exactly one step now (the step that follows a wheel notch at once).
    Result StepOnce(double friction, const Range& range);
    // Runs the glide to its end at once: the steps it has left, as Advance
    // would run them, and at rest where the glide stops (an excursion it
    // makes is reported as by Advance). A glide that would go on for longer
    // than kMaxFinishSteps (a friction near 0) ends where it is heading: at
    // the edge of the range it moves towards, or where its geometric sum
    // ends within the range. Leaves no time pending.
    Result Finish(double friction, const Range& range);

    // Whether the axis takes part in a step at all: it has a velocity or is
    // springing back.
    bool Active() const { return velocity != 0 || phase == Phase::Returning; }
    // How far the glide still goes if nothing stops it, view px (signed as
    // the velocity): the sum of its remaining steps at `friction`. 0 at rest
    // or while springing back.
    double GlideDistance(double friction) const;

private:
    void step(double factor, const Range& range, Result& r);
    void sanitize(const Range& range);
    // At the end of a step: lands on the aim when the glide has come to
    // rest close to it, and forgets the aim once the glide is over.
    void land(double factor, double maxOffset);
    Result result(const Result& r) const;
};

}  // namespace driftpane
