// The framework's double-to-Int32 conversion.
#include "host/int32.h"

#include <cmath>
#include <limits>

namespace host {

std::int32_t Int32(double v) noexcept {
    if (std::isnan(v)) return 0;
    constexpr double lo = double(std::numeric_limits<std::int32_t>::min());
    constexpr double hi = double(std::numeric_limits<std::int32_t>::max());
    if (v <= lo) return std::numeric_limits<std::int32_t>::min();
    if (v >= hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);  // truncation toward zero, in range
}

}  // namespace host
