// Paint compositing. (Being written.)
#include "driftpane/driftpane.h"

void Driftpane::Paint(host::Graphics&, const std::vector<host::Rect>&) {}
