// Clipping, interpolation and mask tables.
//
// Clipping works on the graphics' stack of saved states: an enabling call
// saves the state and narrows the clip in force (clips intersect), the
// matching disabling call restores the state saved before it. Callers pair
// the calls in last-in first-out order on the same graphics or picture.
#include "driftpane/driftpane.h"
#include "host/errors.h"
#include "render/layerbuffers.h"

namespace driftpane {

void Driftpane::ClipGraphics(host::Graphics* g, Int32 x, Int32 y, Int32 width, Int32 height, bool on) {
    host::Graphics& graphics = host::Deref(g, "graphics");
    if (!on) {
        graphics.RestoreState();
        return;
    }
    // Limited to the graphics; a rectangle outside it leaves an empty clip,
    // so nothing reaches the graphics until the matching restore.
    const host::Rect clip =
        host::Rect(x, y, width, height).Intersection(host::Rect(0, 0, graphics.Width(), graphics.Height()));
    graphics.SaveState();
    graphics.ClipToRect(clip);
}

void Driftpane::ClipImage(host::Picture* p, Int32 x, Int32 y, Int32 width, Int32 height, bool on) {
    // The picture's graphics is the same object on every request, so the
    // save and the restore of two separate calls meet on one state stack.
    host::Graphics& graphics = host::Deref(p, "picture").Graphics();
    if (!on) {
        graphics.RestoreState();
        return;
    }
    graphics.SaveState();
    graphics.ClipToRect(host::Rect(x, y, width, height));
}

void Driftpane::SetInterpolationQuality(host::Graphics* g) {
    if (g) g->setInterpolation(Interpolation);
}

void Driftpane::WhitenMask(host::Picture& p) { p.RGBSurface().Transform(Buffers->TransWhite); }

void Driftpane::BlackenMask(host::Picture& p) { p.RGBSurface().Transform(Buffers->TransBlack); }

}  // namespace driftpane
