#pragma once
// How the control keeps its content layers.
#include <cstdint>

namespace driftpane {

// How the content layers are kept: Raster in offscreen buffers, Vector
// painted by the host at every repaint, Hybrid (the control's default) in
// buffers only below zoom 1. The control names it Driftpane::Mode.
enum class RenderMode : std::int32_t { Raster = 0, Vector = 1, Hybrid = 2 };

// Whether the content layers are drawn from offscreen buffers in `mode` at
// zoom factor `zoom` (Raster always, Hybrid below 1, Vector never).
constexpr bool BuffersInUse(RenderMode mode, double zoom) {
    return mode == RenderMode::Raster || (mode == RenderMode::Hybrid && zoom < 1);
}

}  // namespace driftpane
