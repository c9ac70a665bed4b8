// Out-of-line parts of the framework's integer geometry.
#include "host/types.h"

#include <algorithm>
#include <limits>

namespace host {

namespace {
// Clamps a 64-bit result into the 32-bit range instead of letting it wrap.
std::int32_t Saturate(std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return std::int32_t(std::clamp(v, lo, hi));
}
}  // namespace

Rect Rect::Intersection(const Rect& o) const {
    // Edges are taken in 64 bits so Left plus Width cannot overflow.
    const std::int64_t l = std::max<std::int64_t>(Left, o.Left);
    const std::int64_t t = std::max<std::int64_t>(Top, o.Top);
    const std::int64_t r = std::min(Right(), o.Right());
    const std::int64_t b = std::min(Bottom(), o.Bottom());
    // Disjoint rectangles give a negative size: [0,10) and [20,30) give left 20 and width -10.
    return Rect(Saturate(l), Saturate(t), Saturate(r - l), Saturate(b - t));
}

}  // namespace host
