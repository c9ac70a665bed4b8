// Scroll bounds, content size and the layout check. (Being written.)
#include "driftpane/driftpane.h"
#include "scroller/scroller.h"

void Driftpane::setScrollBounds(const DoubleRectPtr& b) { mbounds = b; }
void Driftpane::setScrollingLayerSize(const host::SizePtr& s) {
    if (!s) return;
    mScrollingLayerSize = s;
    if (!mbounds) mbounds = Vantry::DoubleRect::New(0, 0, s->Width * mZoom, s->Height * mZoom);
}
void Driftpane::AdjustBounds() {}
