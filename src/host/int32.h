#pragma once
#include "driftpane/driftpane_export.h"
#include <cstdint>

namespace host {

// The one double-to-Int32 conversion of the framework: truncation toward
// zero, saturating at the Int32 limits, NaN to 0.
DRIFTPANE_EXPORT std::int32_t Int32(double v) noexcept;

}  // namespace host
