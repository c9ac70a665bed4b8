// One axis of the inertial motion; the law is described in the header.
#include "driftpane/kineticmotion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace driftpane {
namespace {

// Velocity factor per step is 1 - friction / kFrictionDivisor.
constexpr double kFrictionDivisor = 100;
// Beyond the start edge the offset shrinks to this fraction per step.
constexpr double kNearSpring = 0.8;
// Beyond the far edge this fraction of the way back is covered per step.
constexpr double kFarSpring = 0.2;
// Velocity factor per step while beyond an edge.
constexpr double kEdgeDamping = 0.5;
// The content never runs further than this beyond an edge (view pixels).
constexpr double kOvershoot = 100;
// A velocity of smaller magnitude counts as zero.
constexpr double kRestVelocity = 0.001;

// Friction is held within these percentages: below 0 the glide would speed up
// and at 200 or more it would swing for ever (or grow), and either keeps the
// motion timer running without end.
constexpr double kLeastFriction = 0;
constexpr double kMostFriction = 199;

// The velocity factor of one step; a friction that is not finite stops.
double velocityFactor(double friction) {
    if (!std::isfinite(friction)) return 0;
    return 1 - std::clamp(friction, kLeastFriction, kMostFriction) / kFrictionDivisor;
}

double clampVelocity(double v) {
    if (!std::isfinite(v)) return std::isnan(v) ? 0 : std::copysign(KineticMotion::kMaxVelocity, v);
    return std::clamp(v, -KineticMotion::kMaxVelocity, KineticMotion::kMaxVelocity);
}

}  // namespace

void KineticMotion::sanitize(const Range& range) {
    const double M = std::isfinite(range.maxOffset) ? range.maxOffset : 0;
    if (std::isnan(offset)) offset = 0;
    if (std::isinf(offset)) offset = offset < 0 ? 0 : M;
    velocity = clampVelocity(velocity);
    if (!std::isfinite(pendingMs) || pendingMs < 0) pendingMs = 0;
    if (!std::isfinite(landing)) landing = std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(landingSlack) || landingSlack < 0) landingSlack = 0;
}

void KineticMotion::land(double factor, double M) {
    if (std::isnan(landing) || phase == Phase::Moving) return;
    const double aim = landing;
    landing = std::numeric_limits<double>::quiet_NaN();
    if (phase != Phase::Rest || !(std::abs(factor) < 1) || aim < 0 || aim > M) return;
    // A glide at rest has at most kRestVelocity / (1 - |k|) of its way left
    // unrun (twice that, and a hair for rounding, is allowed for).
    const double unrun = kRestVelocity / (1 - std::abs(factor));
    const double reach = landingSlack + 2 * unrun + 1e-9 * std::max(1.0, std::abs(aim));
    if (std::abs(offset - aim) <= reach) offset = aim;
}

void KineticMotion::step(double factor, const Range& range, Result& r) {
    double& o = offset;
    double& v = velocity;
    const double M = std::isfinite(range.maxOffset) ? range.maxOffset : 0;
    phase = Phase::Moving;

    // The velocity moves the content only within the scroll range.
    if (0 <= o && o <= M) {
        o = o + v;
        v = clampVelocity(v * factor);
    }

    if (range.hasEdges) {
        if (o < 0) {
            if (!range.scrollPast) {
                v = 0;
                o = 0;
                phase = Phase::Rest;
            } else if (-1 <= o && notified) {
                o = 0;  // arrived back at the edge; the velocity is left as it is
                phase = Phase::Rest;
            } else {
                if (!notified) {
                    notified = true;
                    r.excursionBegan = true;
                    r.atStart = true;
                }
                v = v * kEdgeDamping;
                o = std::max(-kOvershoot, o * kNearSpring);
                phase = Phase::Returning;
            }
        } else if (o > M) {
            const bool inSnapWindow = range.strictFarSnap ? (M < o && o < M + 1) : (M <= o && o <= M + 2);
            if (!range.scrollPast) {
                v = 0;
                o = M;
                phase = Phase::Rest;
            } else if (inSnapWindow && notified) {
                o = M;
                phase = Phase::Rest;
            } else {
                if (!notified) {
                    notified = true;
                    r.excursionBegan = true;
                    r.atStart = false;
                }
                v = v * kEdgeDamping;
                o = std::min(M + kOvershoot, o + (M - o) * kFarSpring);
                phase = Phase::Returning;
            }
        } else {
            notified = false;  // the next excursion is reported again
        }
    } else if (o < 0 || o > M) {
        // At most a pixel to scroll: no excursions, the axis stops at the end
        // of its tiny range instead of drifting on for ever.
        o = std::clamp(o, 0.0, M);
        v = 0;
    }

    // Inside the range (or with nothing to scroll) a tiny velocity is rest.
    if (-kRestVelocity < v && v < kRestVelocity && ((0 <= o && o <= M) || M == 0)) {
        v = 0;
        phase = Phase::Rest;
        if (range.restGrid > 0 && std::isnan(landing) && 0 < o && o < M)
            o = std::clamp(std::round(o / range.restGrid) * range.restGrid, 0.0, M);
    }
    land(factor, M);
    ++r.steps;
}

KineticMotion::Result KineticMotion::result(const Result& r) const {
    Result out = r;
    out.offset = offset;
    out.velocity = velocity;
    out.phase = phase;
    out.moving = phase != Phase::Rest || (r.steps == 0 && Active());
    return out;
}

KineticMotion::Result KineticMotion::StepOnce(double friction, const Range& range) {
    sanitize(range);
    Result r;
    step(velocityFactor(friction), range, r);
    return result(r);
}

KineticMotion::Result KineticMotion::Advance(double elapsedMs, double friction, const Range& range) {
    sanitize(range);
    Result r;
    if (std::isfinite(elapsedMs) && elapsedMs > 0) pendingMs += elapsedMs;
    // Whole steps due; a little slack absorbs clocks that read 9.999999 ms.
    double due = std::floor(pendingMs / kStepMs + 1e-9);
    pendingMs = std::max(0.0, pendingMs - due * kStepMs);
    const int steps = int(std::min<double>(due, kMaxStepsPerCall));
    const double factor = velocityFactor(friction);
    // A step that ends at rest ends the call, as it ends the firings of a
    // punctual timer; a velocity left over after a snap to an edge waits for
    // the next call.
    for (int i = 0; i < steps && Active(); ++i) {
        step(factor, range, r);
        if (phase == Phase::Rest) break;
    }
    if (phase == Phase::Rest && (r.steps > 0 || !Active())) pendingMs = 0;
    return result(r);
}

KineticMotion::Result KineticMotion::Finish(double friction, const Range& range) {
    sanitize(range);
    Result r;
    const double factor = velocityFactor(friction);
    for (int i = 0; i < kMaxFinishSteps && Active(); ++i) step(factor, range, r);
    if (Active()) {
        // Still gliding: end where it is heading, within the range.
        const double M = std::isfinite(range.maxOffset) ? range.maxOffset : 0;
        const double rest = factor < 1 ? velocity / (1 - factor) : velocity * std::numeric_limits<double>::infinity();
        double end = offset;
        if (0 <= offset && offset <= M && std::isfinite(offset + rest)) end = offset + rest;
        else if (0 <= offset && offset <= M) end = rest < 0 ? 0 : M;
        offset = std::clamp(end, 0.0, M);
        velocity = 0;
        phase = Phase::Rest;
    }
    pendingMs = 0;
    return result(r);
}

double KineticMotion::GlideDistance(double friction) const {
    if (phase == Phase::Returning || velocity == 0 || !std::isfinite(velocity)) return 0;
    // From velocity v the steps sum to v / (1 - k), k = 1 - friction / 100.
    const double f = std::isfinite(friction) ? std::min(std::max(friction, 0.0), 199.0) : 100;
    if (f <= 0) return velocity > 0 ? kMaxVelocity * kMaxStepsPerCall : -kMaxVelocity * kMaxStepsPerCall;
    return velocity / (f / 100);
}

}  // namespace driftpane
