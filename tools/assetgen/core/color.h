#pragma once
// Colours for drawing: components from 0 to 1, straight (not premultiplied) alpha.
#include <cstdint>
#include <string>
#include <string_view>

namespace assetgen {

struct Color {
    double r = 0, g = 0, b = 0, a = 1;

    // From 0xRRGGBB.
    static Color rgb(uint32_t hex, double alpha = 1);
    // From hue (degrees), saturation and lightness, each 0..1 but the hue.
    static Color hsl(double hue, double saturation, double lightness, double alpha = 1);

    Color lighter(double amount) const; // mixes towards white
    Color darker(double amount) const;  // mixes towards black
    Color withAlpha(double alpha) const { return {r, g, b, alpha}; }

    // Components as bytes, rounded.
    uint8_t r8() const;
    uint8_t g8() const;
    uint8_t b8() const;
    uint8_t a8() const;
    // "rrggbbaa" in lower-case hex, as skeleton files write colours.
    std::string hex8() const;

    bool operator==(const Color&) const = default;
};

// A soft, readable colour chosen from a name, so every placeholder of the same
// name looks the same and neighbours usually differ.
Color colorForName(std::string_view name);

namespace palette {
inline const Color ink = Color::rgb(0x2b2233);
inline const Color white = Color::rgb(0xffffff);
inline const Color rose = Color::rgb(0xf28cb1);
inline const Color lilac = Color::rgb(0xb79ced);
inline const Color sky = Color::rgb(0x8cc8f2);
inline const Color mint = Color::rgb(0x8fe0b8);
inline const Color lemon = Color::rgb(0xf6e27f);
inline const Color peach = Color::rgb(0xf7b28c);
inline const Color gold = Color::rgb(0xe8b64c);
inline const Color grey = Color::rgb(0xb8b3bd);
} // namespace palette

} // namespace assetgen
