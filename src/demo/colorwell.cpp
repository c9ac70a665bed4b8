/*
 * Clears the whole canvas, draws Backdrop at the origin, then the Paint handler; presses go to
 * MouseDown, or are refused without one.
 */
#include "demo/colorwell.h"

void ColorWell::Paint(host::Graphics& g, const std::vector<host::Rect>& areas) {
    (void)areas;
    g.ClearRect(0, 0, g.Width(), g.Height());
    if (Backdrop) g.DrawPicture(*Backdrop, 0, 0);
    if (events.Paint) events.Paint(g);
}

bool ColorWell::MouseDown(std::int32_t x, std::int32_t y) { return events.MouseDown ? events.MouseDown(x, y) : false; }
