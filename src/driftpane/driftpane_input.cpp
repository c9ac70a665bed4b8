// Routing of pointer, wheel and drop input. (Being written.)
#include "driftpane/driftpane.h"

bool Driftpane::MouseWheel(Int32, Int32, Int32, Int32) { return true; }
void Driftpane::MouseMove(Int32, Int32) {}
bool Driftpane::MouseDown(Int32, Int32) { return false; }
void Driftpane::MouseDrag(Int32, Int32) {}
void Driftpane::MouseUp(Int32, Int32) {}
bool Driftpane::DragOver(Int32, Int32, host::DragItem&, Int32) { return false; }
void Driftpane::DropObject(host::DragItem&, Int32) {}
