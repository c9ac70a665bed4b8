// Clipping, interpolation and mask tables. (Being written.)
#include "driftpane/driftpane.h"

void Driftpane::ClipGraphics(host::Graphics*, Int32, Int32, Int32, Int32, bool) {}
void Driftpane::ClipImage(host::Picture*, Int32, Int32, Int32, Int32, bool) {}
void Driftpane::SetInterpolationQuality(host::Graphics*) {}
void Driftpane::WhitenMask(host::Picture&) {}
void Driftpane::BlackenMask(host::Picture&) {}
