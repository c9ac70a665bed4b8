#pragma once
#include <functional>

#include "host/canvas.h"

// A small canvas that shows a colour swatch: it draws its Backdrop picture
// (when it has one) and then whatever its Paint handler draws, and offers
// presses to its MouseDown handler.
class ColorWell : public host::Canvas {
public:
    struct Events {
        // True: the press is taken (drags and the release would follow).
        std::function<bool(std::int32_t x, std::int32_t y)> MouseDown;
        std::function<void(host::Graphics& g)> Paint;
    } events;

    void Paint(host::Graphics& g, const std::vector<host::Rect>& areas) override;
    bool MouseDown(std::int32_t x, std::int32_t y) override;
};
