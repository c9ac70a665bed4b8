#pragma once
#include "driftpane/driftpane_export.h"
#include <cstdint>

namespace host {

// Colour of the framework: red, green, blue and an alpha byte in which 0 is
// opaque and 255 fully transparent (the framework's convention).
struct DRIFTPANE_EXPORT Color {
    std::uint8_t Red = 0;    // 0..255, default 0
    std::uint8_t Green = 0;  // 0..255, default 0
    std::uint8_t Blue = 0;   // 0..255, default 0
    std::uint8_t Alpha = 0;  // 0 opaque .. 255 transparent

    constexpr Color() = default;
    constexpr Color(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 0)
        : Red(r), Green(g), Blue(b), Alpha(a) {}  // opaque unless a says otherwise

    // From a 0xRRGGBB literal, opaque (the framework's &cRRGGBB).
    static constexpr Color FromHex(std::uint32_t rgb) {
        return Color(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
    }
    // From hue, saturation and value, each 0..1; opaque unless alpha is given.
    static Color FromHSV(double hue, double saturation, double value, std::uint8_t alpha = 0);

    // HSV components of the colour, 0..1.
    double Hue() const;
    double Saturation() const;
    double Value() const;

    bool operator==(const Color&) const = default;  // all four bytes equal
};

}  // namespace host
