// The scroll position and the axes' motion; see scrollmodel.h.
#include "driftpane/scrollmodel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/errors.h"
#include "host/int32.h"

namespace driftpane {
namespace {

// Edges are handled only when the content outgrows the view by more than
// this many pixels.
constexpr double kContentMargin = 1;

}  // namespace

ScrollModel::Int32 ScrollModel::MaxXOffset() const { return host::Int32(std::max(0.0, width_ - viewWidth_)); }

ScrollModel::Int32 ScrollModel::MaxYOffset() const { return host::Int32(std::max(0.0, height_ - viewHeight_)); }

Vantry::DoubleRect ScrollModel::Rect() const {
    if (!hasBounds_) throw host::NilObjectException("nil object: scroll bounds");
    // Content that fits is centred; the rest lies where its offset puts it.
    const double left = ScrollsX() ? -MotionX.offset : std::floor((viewWidth_ - width_) / 2);
    const double top = ScrollsY() ? -MotionY.offset : std::floor((viewHeight_ - height_) / 2);
    return Vantry::DoubleRect(left, top, width_, height_);
}

Vantry::DoubleRectPtr ScrollModel::Bounds() const {
    return hasBounds_ ? std::make_shared<Vantry::DoubleRect>(Rect()) : nullptr;
}

void ScrollModel::SetBounds(Vantry::DoubleRect& r, double viewWidth, double viewHeight) {
    // A position that is not finite would stick to every later bounds.
    if (!std::isfinite(r.left())) r.setLeft(0);
    if (!std::isfinite(r.top())) r.setTop(0);
    // A new content size starts a new scroll-past excursion.
    if (hasBounds_) {
        if (r.width() != width_) MotionX.notified = false;
        if (r.height() != height_) MotionY.notified = false;
    }
    hasBounds_ = true;
    Moved = false;
    width_ = r.width();
    height_ = r.height();
    viewWidth_ = viewWidth;
    viewHeight_ = viewHeight;
    // Content that fits is centred (in the caller's rectangle too); its
    // offset keeps its last value.
    if (ScrollsX())
        MotionX.offset = -r.left();
    else
        r.setLeft(std::floor((viewWidth - r.width()) / 2));
    if (ScrollsY())
        MotionY.offset = -r.top();
    else
        r.setTop(std::floor((viewHeight - r.height()) / 2));
}

void ScrollModel::MoveAxis(bool vertical, double offset) {
    KineticMotion& m = vertical ? MotionY : MotionX;
    if (m.offset == offset) return;
    m.offset = offset;
    if (vertical ? ScrollsY() : ScrollsX()) Moved = true;
}

void ScrollModel::SetViewSize(double viewWidth, double viewHeight) {
    viewWidth_ = viewWidth;
    viewHeight_ = viewHeight;
}

KineticMotion::Result ScrollModel::Run(bool vertical, Step how, double elapsedMs, double friction, bool scrollPast) {
    KineticMotion& m = vertical ? MotionY : MotionX;
    // The edges are those of the range the user sees, i.e. of the zoomed
    // content: at a zoom above 1 a content no larger than the view still
    // scrolls and must still be held within its range.
    KineticMotion::Range range;
    range.maxOffset = vertical ? MaxYOffset() : MaxXOffset();
    range.hasEdges = (vertical ? viewHeight_ : viewWidth_) + kContentMargin < (vertical ? height_ : width_);
    range.scrollPast = scrollPast;
    range.strictFarSnap = vertical;
    range.restGrid = RestGrid;
    const double before = m.offset;
    const KineticMotion::Result r = how == Step::Once     ? m.StepOnce(friction, range)
                                    : how == Step::Finish ? m.Finish(friction, range)
                                                          : m.Advance(elapsedMs, friction, range);
    if (m.offset != before && (vertical ? ScrollsY() : ScrollsX())) Moved = true;
    return r;
}

double ScrollModel::Elapsed(double now, bool once) {
    double elapsed = KineticMotion::kStepMs;
    if (!once && MotionClockSet) elapsed = std::max(0.0, now - LastMotionMs);
    LastMotionMs = now;
    MotionClockSet = true;
    return elapsed;
}

void ScrollModel::Stop() {
    for (KineticMotion* m : {&MotionX, &MotionY}) {
        m->velocity = 0;
        m->phase = KineticMotion::Phase::Rest;
        m->landing = std::numeric_limits<double>::quiet_NaN();
        m->landingSlack = 0;
    }
}

}  // namespace driftpane
