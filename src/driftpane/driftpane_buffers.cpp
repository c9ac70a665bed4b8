// Layer buffers and render modes. (Being written.)
#include "driftpane/driftpane.h"

void Driftpane::RedrawScollingLayer(DoubleRectPtr&) {}
void Driftpane::RedrawDragLayer(DoubleRectPtr&) {}
