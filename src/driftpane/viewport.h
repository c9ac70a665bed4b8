#pragma once
// Where the content lies in the view: the one place where content and view
// coordinates are mapped onto each other. Internal to the library.
#include <algorithm>

#include "driftpane/driftpane.h"
#include "geometry/doublerect.h"

namespace driftpane {

// A value: the content's place and scale in the view at one moment.
struct Viewport {
    double left = 0;        // the content's left edge, view px (0 or negative when scrolled); default 0
    double top = 0;         // the content's top edge, view px; default 0
    double zoom = 1;        // view px per content px; default 1
    double viewWidth = 0;   // view px; default 0
    double viewHeight = 0;  // view px; default 0

    // The viewport of content at `bounds` (view px) in a view of the given size.
    static Viewport At(const Vantry::DoubleRect& bounds, double zoom, double viewWidth, double viewHeight) {
        return {bounds.left(), bounds.top(), zoom, viewWidth, viewHeight};
    }
    // The control's viewport; a control whose content has no size yet has
    // its content at the view's top-left corner.
    static Viewport Of(const Driftpane& pane) {
        const Vantry::DoubleRectPtr& b = pane.scrollBounds();
        return {b ? b->left() : 0, b ? b->top() : 0, pane.Zoom(), double(pane.Width()), double(pane.Height())};
    }

    // View point to content point (unzoomed content px).
    double ContentX(double viewX) const { return viewX / zoom - left / zoom; }
    double ContentY(double viewY) const { return viewY / zoom - top / zoom; }
    // A content rectangle in view px.
    Vantry::DoubleRect ToView(const Vantry::DoubleRect& content) const {
        return Vantry::DoubleRect(content.left() * zoom + left, content.top() * zoom + top, content.width() * zoom,
                                  content.height() * zoom);
    }
    // The part of the content the view shows, content px: from the content
    // point at the view's top-left corner (never before the content's
    // start), the view's size (it may reach past the content's end).
    Vantry::DoubleRect VisibleContent() const {
        return Vantry::DoubleRect(std::max(0.0, -left / zoom), std::max(0.0, -top / zoom), viewWidth / zoom,
                                  viewHeight / zoom);
    }
};

}  // namespace driftpane
