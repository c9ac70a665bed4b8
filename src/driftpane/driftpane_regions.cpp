// Invalid regions and the refresh timer. (Being written.)
#include "driftpane/driftpane.h"

void Driftpane::invalidateScrolling(double, double, double, double) {}
void Driftpane::invalidateDrag(double, double, double, double) {}
void Driftpane::invalidateStatic(Int32, Int32, Int32, Int32) {}
void Driftpane::invalidateArea(DoubleRectPtr) {}
std::vector<Driftpane::DoubleRectPtr> Driftpane::RectDivide(const DoubleRectPtr&, const DoubleRectPtr&) { return {}; }
std::vector<Driftpane::DoubleRectPtr> Driftpane::RectSubtract(const DoubleRectPtr&, const DoubleRectPtr&) { return {}; }
void Driftpane::RefreshTimerRun(host::Timer*) {}
void Driftpane::RefreshScroller(Scroller&, const DoubleRectPtr& area) { invalidateArea(area); }
void Driftpane::Invalidate(bool) {}
void Driftpane::Refresh(bool) {}
void Driftpane::RefreshRect(Int32 x, Int32 y, Int32 width, Int32 height, bool) {
    PlatformInvalidate(x, y, width, height, Backdrop != nullptr);
}
void Driftpane::RefreshRectScrollingLayer(Int32 x, Int32 y, Int32 width, Int32 height) {
    invalidateScrolling(x, y, width, height);
}
void Driftpane::RefreshRectStaticLayer(Int32 x, Int32 y, Int32 width, Int32 height) {
    invalidateStatic(x, y, width, height);
}
void Driftpane::RefreshRectDragLayer(Int32 x, Int32 y, Int32 width, Int32 height) {
    invalidateDrag(x, y, width, height);
}
