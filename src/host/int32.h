#pragma once
#include <cstdint>

namespace host {

// The one double-to-Int32 conversion of the framework: truncation toward
// zero, saturating at the Int32 limits, NaN to 0.
std::int32_t Int32(double v) noexcept;

}  // namespace host
