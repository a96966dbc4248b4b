#pragma once
// The backend's own kernels, for what the compositing library cannot express:
// triangles with their own texture mapping and per-vertex colours, per-pixel
// programs, and blends outside the Porter-Duff set (arbitrary factor pairs, the
// subtract, reverse-subtract, min and max equations).
//
// A draw is rasterised into horizontal spans (raster_geometry.h); each span is
// shaded into premultiplied source colours, then blended into the target. All
// arithmetic is integer and rounded the way the compositing library rounds, so a
// composite both can do gives the same bytes either way.
#include "engine/blend.h"
#include "engine/image.h"
#include "engine/math.h"
#include "engine/program.h"
#include "engine/raster_geometry.h"

#include <cstdint>

namespace eng::raster {

// Pixels are RGBA bytes, read as little-endian words: red in the low byte.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the pixel words assume little-endian");

// A pixel word of a span buffer, which programs also fill as Color4B bytes.
typedef uint32_t __attribute__((__may_alias__)) Word;

constexpr uint32_t pack(Color4B c) {
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}
constexpr Color4B unpack(uint32_t p) {
    return {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
}

// 16.16 fixed point, clamped far outside any picture instead of overflowing.
inline int32_t toFixed(double v) {
    double f = v * 65536.0;
    if (f > 1.0e9) return 1000000000;
    if (f < -1.0e9) return -1000000000;
    return int32_t(std::floor(f + 0.5));
}

uint32_t fetchNearest(const Sampler& s, int32_t x, int32_t y);
uint32_t fetchBilinear(const Sampler& s, int32_t x, int32_t y);

// The texels a span reads from, and how far reads are clamped.
struct TexelWindow {
    const uint32_t* pixels;
    int stride;
    int x0, x1m, y0, y1m; // clamp to [x0, x1m] x [y0, y1m]
};

// Texels along a span: coordinates start at (u, v) and step by (du, dv) per pixel,
// 16.16 fixed point, wrapping rather than overflowing.
void fetchSpan(const TexelWindow& window, bool bilinear, uint32_t u, uint32_t v, uint32_t du,
               uint32_t dv, int count, Word* out);

// Whether the wide (AVX2) kernels run where the processor has them; both ways give
// the same bytes. For tests that compare them.
void setWideKernelsEnabled(bool enabled);
bool wideKernelsActive();

namespace avx2 {
// `count` a multiple of 8; the caller checks the processor.
void fetchNearest(const TexelWindow& w, uint32_t u, uint32_t v, uint32_t du, uint32_t dv, int count,
                  Word* out);
void fetchBilinear(const TexelWindow& w, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                   int count, Word* out);
void over(uint32_t* dst, const Word* src, int count);
// Every pixel times one colour, channel by channel.
void modulate(Word* pixels, uint32_t color, int count);
// Every pixel times a colour stepped per pixel (r, g, b, a in 16.16).
void modulateVarying(Word* pixels, const int32_t c[4], const int32_t dc[4], int count);
} // namespace avx2

// Per channel x * y / 255, rounded.
uint32_t mulPixel(uint32_t x, uint32_t y);

// ---- Shading

// The exact stepping state of one span; FragmentSpan::detail points at it.
struct SpanShade {
    const Sampler* texture = nullptr; // null or invalid: opaque white
    bool bilinear = false;
    int32_t u = 0, v = 0, du = 0, dv = 0; // texel coordinates, 16.16
    bool constantColor = true;
    uint32_t color = 0xFFFFFFFFu;  // when constant
    int32_t c[4] = {}, dc[4] = {}; // r, g, b, a in 0..255, 16.16, when varying
};

// Texture times vertex colour for `count` pixels.
void shadeStandard(const SpanShade& shade, int count, Word* out);
// The grey look, in place: grey = 0.299 r + 0.587 g + 0.114 b, alpha kept.
void grayscaleSpan(uint8_t* rgba, int count);
// FragmentSpan::standard for spans the backend made.
void standardSpan(const FragmentSpan& span, Color4B* out);

// ---- Blending

struct BlendSetup {
    enum class Kind { Over, OutReverse, InReverse, Source, Add, NoChange, Generic };
    Kind kind = Kind::Over;
    uint32_t src = gl::kOne, dst = gl::kOneMinusSrcAlpha;
    BlendEquation equation = BlendEquation::Add;

    static BlendSetup make(BlendFunc func, BlendEquation equation);
};

void blendSpan(uint32_t* dst, const Word* src, int count, const BlendSetup& blend);

// Stencil recording: marks the pixels whose drawn alpha is above the threshold
// (every covered pixel when `everyPixel`).
void stencilSpan(uint8_t* mask, const Word* src, int count, uint8_t threshold, bool everyPixel);

// ---- Triangles

struct RasterVertex {
    Point2d position;    // target pixels (x right, stored rows down)
    double u = 0, v = 0; // texel coordinates
    double color[4] = {255, 255, 255, 255};
};

// The linear functions of position that give a triangle's texel coordinates and
// colour at any point of its plane.
struct Gradients {
    double origin[2];
    double value[6]; // u, v, r, g, b, a at the origin
    double dx[6], dy[6];
    bool valid = false;

    static Gradients of(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
    double at(int i, double x, double y) const {
        return value[i] + dx[i] * (x - origin[0]) + dy[i] * (y - origin[1]);
    }
};

} // namespace eng::raster
