/*
 * Works directly on the RGBA bytes of an image. The flood fill reads through getPointColor,
 * decides with isBoundary and writes through setPointColor, while the two alpha conversions walk
 * the whole buffer and then set the premultiplied flag. They do not test that flag first, so
 * converting twice changes the colours twice.
 */
#include "platform/kv_graphics.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

eng::Color4B KVGraphics::getPointColor(const eng::Image& image, int x, int y) {
    if (!image.contains(x, y)) return {0, 0, 0, 0};
    const uint8_t* p = image.data() + (size_t(x) + size_t(y) * size_t(image.width())) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void KVGraphics::setPointColor(eng::Image& image, int x, int y, eng::Color4B color) {
    if (!image.contains(x, y)) return;
    uint8_t* p = image.data() + (size_t(x) + size_t(y) * size_t(image.width())) * 4;
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

void KVGraphics::blendAlpha(eng::Image& image) {
    uint8_t* p = image.data();
    for (size_t i = 0, n = image.byteSize(); i < n; i += 4) {
        const uint8_t a = p[i + 3];
        p[i] = eng::mulUn8(p[i], a);
        p[i + 1] = eng::mulUn8(p[i + 1], a);
        p[i + 2] = eng::mulUn8(p[i + 2], a);
    }
    image.setPremultiplied(true);
}

// The round trip can lose a step: colour 200 at alpha 128 blends to 100, and (100 * 255 + 64) /
// 128 gives 199. The cap matters when a colour exceeds its alpha, since 200 at alpha 100 would
// give 510 and wrap in a byte.
void KVGraphics::unblendAlpha(eng::Image& image) {
    uint8_t* p = image.data();
    for (size_t i = 0, n = image.byteSize(); i < n; i += 4) {
        const unsigned a = p[i + 3];
        if (a == 0) continue; // nothing to divide by: the pixel stays as it is
        for (int c = 0; c < 3; ++c)
            p[i + c] = uint8_t(std::min(255u, (unsigned(p[i + c]) * 255 + a / 2) / a));
    }
    image.setPremultiplied(false);
}

// With tolerance 30, (10, 10, 10, 255) matches opaque black exactly at the limit, and (11, 10, 10,
// 255) does not. An empty list has no boundaries, so a fill then covers the whole picture.
bool KVGraphics::isBoundary(eng::Color4B pixel, const std::vector<eng::Color4B>& boundaries,
                            int tolerance) {
    for (const eng::Color4B& b : boundaries) {
        const int d = std::abs(pixel.r - b.r) + std::abs(pixel.g - b.g) + std::abs(pixel.b - b.b) +
                      std::abs(pixel.a - b.a);
        if (d <= tolerance) return true;
    }
    return false;
}

int KVGraphics::fillColor(eng::Image& image, eng::Vec2 seed, eng::Color4B color,
                          const std::vector<eng::Color4B>& boundaries, int tolerance) {
    const int w = image.width(), h = image.height();
    const int sx = int(seed.x), sy = int(seed.y);
    if (!image.contains(sx, sy)) return 0;
    // Filled pixels are remembered apart from their colour, so a fill colour that
    // is no boundary (or equals what is there) still ends.
    std::vector<uint8_t> done(size_t(w) * size_t(h), 0);
    // The index into done is not range-checked here, so callers test the coordinates first.
    auto open = [&](int x, int y) {
        return !done[size_t(y) * size_t(w) + size_t(x)] &&
               !isBoundary(getPointColor(image, x, y), boundaries, tolerance);
    };
    if (!open(sx, sy)) return 0;

    int filled = 0;
    std::vector<std::pair<int, int>> seeds{{sx, sy}};
    while (!seeds.empty()) {
        auto [x, y] = seeds.back();
        seeds.pop_back();
        // A pixel can be seeded from several rows and filled before its turn comes; skipping it
        // keeps the count right.
        if (!open(x, y)) continue;
        int left = x, right = x;
        while (left > 0 && open(left - 1, y))
            --left;
        while (right + 1 < w && open(right + 1, y))
            ++right;
        for (int i = left; i <= right; ++i) {
            done[size_t(y) * size_t(w) + size_t(i)] = 1;
            setPointColor(image, i, y, color);
        }
        filled += right - left + 1;
        // One seed per run of open pixels in the rows above and below.
        for (int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= h) continue;
            bool inRun = false;
            for (int i = left; i <= right; ++i) {
                const bool o = open(i, ny);
                // Open, open, closed, open gives seeds at the first and fourth pixels. A run
                // reaching past left or right is completed when its seed is popped.
                if (o && !inRun) seeds.emplace_back(i, ny);
                inRun = o;
            }
        }
    }
    return filled;
}
