#pragma once
// The offscreen pictures that hold the content layers, and what went wrong
// making them. Internal to the library.
#include <array>
#include <cstdint>

#include "geometry/doublerect.h"
#include "host/graphics.h"
#include "host/picture.h"
#include "host/types.h"

namespace driftpane {

struct LayerBuffers {
    using Int32 = std::int32_t;

    host::PicturePtr RenderImage;        // the scrolling layer at zoom 1; none until first needed
    host::PicturePtr RenderDrag;         // the drag layer at zoom 1; none until first needed
    host::PicturePtr BufferImage;        // the view composed before it reaches the screen; none by default
    host::PicturePtr RenderImageScaled;  // the scrolling layer reduced to the zoom below 1; none by default
    host::PicturePtr renderDragScaled;   // the drag layer reduced likewise; none by default
    host::PicturePtr ZoomBuffer;         // the view enlarged above zoom 1 (Raster); none by default
    host::Graphics* ViewBufferGraphics = nullptr;  // the graphics of the view being composed; none by default
    Vantry::DoubleRectPtr RelativeArea;  // the content in view below zoom 1, content px; none by default
    std::array<Int32, 256> TransWhite{};  // mask translation tables; filled by the control
    std::array<Int32, 256> TransBlack{};

    host::Size UnbufferedLayerSize{-1, -1};  // content size last said to be unbuffered; default none
    bool LayerAllocationFailed = false;      // a buffer of that size could not be had; default false
    bool ZoomBufferFailed = false;           // the zoom buffer could not be had; default false
    bool LayerBuffersMissedChanges = false;  // a recorded change was not rendered into the zoom-1 buffers
                                             // (Hybrid at zoom >= 1); default false
};

}  // namespace driftpane
