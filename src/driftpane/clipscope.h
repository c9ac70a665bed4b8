#pragma once
// A clip on a picture's graphics for the length of a scope (internal to the
// control's sources; not installed).
#include <utility>

#include "host/graphics.h"
#include "host/picture.h"
#include "host/types.h"

namespace driftpane {

// Restores a picture's graphics state when the scope ends, however it ends;
// it holds the picture, so the restore is safe even when the control that
// drew into it was destroyed meanwhile.
class ClipScope {
public:
    ClipScope(host::PicturePtr picture, const host::Rect& r) : picture_(std::move(picture)) {
        host::Graphics& g = picture_->Graphics();
        g.SaveState();
        g.ClipToRect(r.Intersection(host::Rect(0, 0, g.Width(), g.Height())));
    }
    ~ClipScope() { picture_->Graphics().RestoreState(); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    host::PicturePtr picture_;
};

}  // namespace driftpane
