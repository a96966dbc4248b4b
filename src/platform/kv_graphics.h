#pragma once
// KVGraphics: pixel work on engine pictures (RGBA bytes, top row first, the
// pixel (x, y) at byte offset (x + y * width) * 4): reading and writing one
// pixel, multiplying the colour by alpha and undoing it, and a scan-line flood
// fill that stops at boundary colours.
//
//     eng::Image shot = render->newImage();
//     KVGraphics::unblendAlpha(shot);   // straight colour, for saving
//     KVGraphics::fillColor(page, {40, 60}, {255, 0, 0, 255}, {{0, 0, 0, 255}}, 30);
#include "engine/image.h"
#include "engine/math.h"

#include <vector>

class KVGraphics {
  public:
    // Transparent black outside the picture.
    static eng::Color4B getPointColor(const eng::Image& image, int x, int y);
    // Ignored outside the picture.
    static void setPointColor(eng::Image& image, int x, int y, eng::Color4B color);

    // Colour times alpha / 255, rounded, on every pixel; marks it premultiplied.
    static void blendAlpha(eng::Image& image);
    // Colour divided by alpha / 255, rounded and capped at 255; marks it straight.
    // Pixels of alpha 0 keep their bytes (there is nothing to divide by).
    static void unblendAlpha(eng::Image& image);

    // A pixel is a boundary when the sum of the absolute differences of its four
    // components to one of the boundary colours is at most the tolerance. From
    // the seed, every pixel reachable left, right, up and down without crossing
    // a boundary becomes `color`. Answers how many pixels were filled (0 when the
    // seed is outside the picture or itself a boundary).
    static int fillColor(eng::Image& image, eng::Vec2 seed, eng::Color4B color,
                         const std::vector<eng::Color4B>& boundaries, int tolerance);
    static bool isBoundary(eng::Color4B pixel, const std::vector<eng::Color4B>& boundaries,
                           int tolerance);
};
