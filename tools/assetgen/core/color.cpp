/*
 * Builds colours from hex values, from hue, saturation and lightness, or from a name, and turns
 * them back into bytes and hex text. Components stay as fractions until the byte getters clamp and
 * round them, so mixing steps lose nothing to rounding in between.
 */
#include "core/color.h"

#include "core/hash.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace assetgen {
namespace {
// Clamping comes first, since a value above 1 would wrap around in the byte. 0.5 gives 127.5 and
// rounds to 128.
uint8_t toByte(double v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}
} // namespace

Color Color::rgb(uint32_t hex, double alpha) {
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, alpha};
}

Color Color::hsl(double hue, double s, double l, double alpha) {
    // The second fmod brings negative hues into range: -30 becomes 330, which is 5.5 sixths of the
    // circle.
    double h = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0) / 60.0;
    double c = (1 - std::fabs(2 * l - 1)) * s;
    double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    // The same amount is added to all three components to reach the lightness. Hue 120 with
    // saturation 1 and lightness 0.5 gives c 1, x 0 and m 0: pure green.
    double m = l - c / 2;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
    case 0:
        r = c, g = x;
        break;
    case 1:
        r = x, g = c;
        break;
    case 2:
        g = c, b = x;
        break;
    case 3:
        g = x, b = c;
        break;
    case 4:
        r = x, b = c;
        break;
    default:
        r = c, b = x;
        break;
    }
    return {r + m, g + m, b + m, alpha};
}

Color Color::lighter(double t) const {
    return {r + (1 - r) * t, g + (1 - g) * t, b + (1 - b) * t, a};
}

Color Color::darker(double t) const {
    return {r * (1 - t), g * (1 - t), b * (1 - t), a};
}

uint8_t Color::r8() const {
    return toByte(r);
}
uint8_t Color::g8() const {
    return toByte(g);
}
uint8_t Color::b8() const {
    return toByte(b);
}
uint8_t Color::a8() const {
    return toByte(a);
}

std::string Color::hex8() const {
    // Eight digits and the closing zero.
    char text[9];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", r8(), g8(), b8(), a8());
    return text;
}

Color colorForName(std::string_view name) {
    uint32_t h = stableHash(name);
    // The three values draw on different bits of the hash, so they do not move in step. Saturation
    // runs from 0.55 to 0.74 and lightness from 0.68 to 0.77.
    double hue = (h % 360u);
    double saturation = 0.55 + ((h >> 9) % 20u) / 100.0;
    double lightness = 0.68 + ((h >> 17) % 10u) / 100.0;
    return Color::hsl(hue, saturation, lightness);
}

} // namespace assetgen
