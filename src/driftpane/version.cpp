/*
 * Hands out the library's version, the text that DRIFTPANE_VERSION_STRING expands to.
 */
#include "driftpane/version.h"

namespace driftpane {

const char* version() { return DRIFTPANE_VERSION_STRING; }

}  // namespace driftpane
