// HSV conversions of the framework's colour (plain math, no Qt).
#include "host/color.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {
// Clamps to 0..1, NaN to 0.
double Unit(double v) {
    // Needed because std::clamp would hand NaN back unchanged, since every comparison with it is
    // false.
    if (std::isnan(v)) return 0;
    return std::clamp(v, 0.0, 1.0);
}

// Rounds to the nearest byte, so 0.5 gives 127.5 and then 128.
std::uint8_t Byte(double unit) {
    return std::uint8_t(std::lround(Unit(unit) * 255.0));
}
}  // namespace

Color Color::FromHSV(double hue, double saturation, double value, std::uint8_t alpha) {
    // Hue wraps around (1 is red again); saturation and value are clamped.
    double h = std::isfinite(hue) ? hue - std::floor(hue) : 0.0;
    const double s = Unit(saturation);
    const double v = Unit(value);

    // Each sixth of the hue circle is one sector, and f is how far into it the hue lies: hue 0.25
    // gives h6 1.5, so sector 1 and f 0.5.
    const double h6 = h * 6.0;
    int sector = int(std::floor(h6));
    const double f = h6 - sector;
    if (sector >= 6) sector = 0;  // rounding of h just below 1
    // With hue 0.25 and s = v = 1: p 0 and q 0.5, so sector 1 yields bytes (128, 255, 0).
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));

    double r = v, g = v, b = v;
    switch (sector) {
        case 0: r = v; g = t; b = p; break;
        case 1: r = q; g = v; b = p; break;
        case 2: r = p; g = v; b = t; break;
        case 3: r = p; g = q; b = v; break;
        case 4: r = t; g = p; b = v; break;
        default: r = v; g = p; b = q; break;
    }
    return Color(Byte(r), Byte(g), Byte(b), alpha);
}

double Color::Hue() const {
    const int mx = std::max({int(Red), int(Green), int(Blue)});
    const int mn = std::min({int(Red), int(Green), int(Blue)});
    const double d = mx - mn;
    if (d == 0) return 0;  // grey: no hue
    double h;
    if (mx == Red) {
        h = (int(Green) - int(Blue)) / d;
        // A red maximum with blue above green gives a negative value that wraps by 6: (255, 0,
        // 128) gives about -0.50, then 5.50, so hue is about 0.92.
        if (h < 0) h += 6;
    } else if (mx == Green) {
        h = (int(Blue) - int(Red)) / d + 2;
    } else {
        h = (int(Red) - int(Green)) / d + 4;
    }
    return h / 6.0;
}

double Color::Saturation() const {
    const int mx = std::max({int(Red), int(Green), int(Blue)});
    const int mn = std::min({int(Red), int(Green), int(Blue)});
    // Black has no saturation and would divide by zero.
    if (mx == 0) return 0;
    return double(mx - mn) / mx;
}

double Color::Value() const {
    return std::max({int(Red), int(Green), int(Blue)}) / 255.0;
}

}  // namespace host
