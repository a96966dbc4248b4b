// The backend's kernels: the wide and four-at-a-time paths against the
// one-pixel-at-a-time code and the reference blend, on awkward data.
#include "engine/raster_kernels.h"
#include "render_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {
using eng::Color4B;
namespace raster = eng::raster;
using namespace rendertest;

std::vector<uint32_t> randomPixels(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> v(n);
    for (uint32_t& p : v) {
        p = rng();
        switch (rng() % 5) { // plenty of the special alphas
        case 0:
            p |= 0xFF000000u;
            break;
        case 1:
            p = 0;
            break;
        case 2:
            p &= 0x00FFFFFFu;
            break;
        default:
            break;
        }
    }
    return v;
}

struct WideOff {
    WideOff() { raster::setWideKernelsEnabled(false); }
    ~WideOff() { raster::setWideKernelsEnabled(true); }
};

TEST(RasterKernels, WideTextureReadsEqualSinglePixelReads) {
    const int w = 37, h = 23;
    std::vector<uint32_t> texels = randomPixels(size_t(w) * h, 7);
    struct Window {
        int x0, x1m, y0, y1m;
    };
    const Window windows[] = {{0, w - 1, 0, h - 1}, {5, 9, 3, 3}, {12, 12, 0, h - 1}};
    std::mt19937 rng(11);
    for (const Window& win : windows)
        for (bool bilinear : {false, true})
            for (int trial = 0; trial < 60; ++trial) {
                const raster::TexelWindow tw{texels.data(), w, win.x0, win.x1m, win.y0, win.y1m};
                // Starts inside and well outside, steps from tiny to several texels, any sign.
                auto coord = [&](int range) {
                    return uint32_t(int32_t(rng() % (range * 2 << 16)) - (range << 16) / 2);
                };
                uint32_t u = coord(w * 2), v = coord(h * 2);
                uint32_t du = uint32_t(int32_t(rng() % (6 << 16)) - (3 << 16));
                uint32_t dv = trial % 3 == 0 ? 0 : uint32_t(int32_t(rng() % (4 << 16)) - (2 << 16));
                const int n = 61;
                raster::Word wide[n], single[n];
                raster::fetchSpan(tw, bilinear, u, v, du, dv, n, wide);
                {
                    WideOff off;
                    for (int i = 0; i < n; ++i)
                        raster::fetchSpan(tw, bilinear, u + du * uint32_t(i), v + dv * uint32_t(i),
                                          du, dv, 1, single + i);
                }
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(wide[i], single[i])
                        << (bilinear ? "bilinear" : "nearest") << " window " << win.x0 << ".."
                        << win.x1m << " trial " << trial << " pixel " << i;
            }
    EXPECT_TRUE(raster::wideKernelsActive() || !__builtin_cpu_supports("avx2"));
}

// Spans along a texture row are blended from columns worked out once per span:
// long spans (several passes), steps up to two texels either way, and samples
// running off either side of the window must still give the per-pixel bytes.
TEST(RasterKernels, RowSpansEqualSinglePixelReads) {
    const int w = 300, h = 9;
    std::vector<uint32_t> texels = randomPixels(size_t(w) * h, 21);
    struct Case {
        int x0, x1m;        // the window's columns
        double start, step; // texels
        int count;
    };
    const Case cases[] = {
        {0, w - 1, 3.25, 0.6667, 700},   // an enlarged picture, three passes
        {0, w - 1, 290.5, -0.6667, 517}, // flipped
        {0, w - 1, -20.0, 1.0, 333},     // in from the left, exactly a texel a step
        {10, 40, 35.3, 1.0, 40},         // out past the right edge
        {10, 40, 20.0, -2.0, 64},        // two texels a step, off the left edge
        {10, 40, 5.0, 1.97, 96},         // wider steps across the whole window
        {100, 101, 99.0, 0.1, 45},       // a window of two columns
        {0, w - 1, 150.0, 0.0, 19},      // one column all along
    };
    std::mt19937 rng(5);
    for (const Case& c : cases)
        for (int trial = 0; trial < 4; ++trial) {
            const raster::TexelWindow tw{texels.data(), w, c.x0, c.x1m, 0, h - 1};
            const uint32_t u = uint32_t(raster::toFixed(c.start + trial * 0.37));
            const uint32_t du = uint32_t(raster::toFixed(c.step));
            const uint32_t v = uint32_t(raster::toFixed(0.3 + trial * 2.6 + (rng() % 100) / 100.0));
            std::vector<uint32_t> wide(size_t(c.count)), single(size_t(c.count));
            raster::fetchSpan(tw, true, u, v, du, 0, c.count, wide.data());
            {
                WideOff off;
                for (int i = 0; i < c.count; ++i)
                    raster::fetchSpan(tw, true, u + du * uint32_t(i), v, du, 0, 1,
                                      &single[size_t(i)]);
            }
            for (int i = 0; i < c.count; ++i)
                ASSERT_EQ(wide[size_t(i)], single[size_t(i)])
                    << "start " << c.start << " step " << c.step << " trial " << trial << " pixel "
                    << i;
        }
}

TEST(RasterKernels, BlendKindsMatchTheReferenceOnEveryLaneAndTail) {
    using eng::BlendFunc;
    namespace gl = eng::gl;
    const BlendFunc funcs[] = {{gl::kOne, gl::kOneMinusSrcAlpha},
                               {gl::kZero, gl::kOneMinusSrcAlpha},
                               {gl::kZero, gl::kSrcAlpha},
                               {gl::kOne, gl::kZero},
                               {gl::kOne, gl::kOne},
                               {gl::kSrcAlpha, gl::kOneMinusDstColor}};
    const int n = 203; // not a multiple of four or eight
    std::vector<uint32_t> src = randomPixels(n, 3), dst0 = randomPixels(n, 4);
    for (BlendFunc f : funcs) {
        std::vector<uint32_t> dst = dst0;
        raster::blendSpan(dst.data(), src.data(), n,
                          raster::BlendSetup::make(f, eng::BlendEquation::Add));
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(raster::unpack(dst[i]),
                      blendReference(raster::unpack(src[i]), raster::unpack(dst0[i]), f))
                << f.src << "/" << f.dst << " pixel " << i;
    }
}

TEST(RasterKernels, ColourModulationAndGreyMatchThePerPixelFormula) {
    const int n = 77;
    std::vector<uint32_t> texels = randomPixels(n, 9);
    // Varying colour, stepped past both ends of 0..255 so the clamps act.
    raster::SpanShade shade;
    shade.constantColor = false;
    const int32_t start[4] = {-20 << 16, 250 << 16, 128 << 16, 3 << 16};
    const int32_t step[4] = {5 << 16 | 0x1234, -(3 << 16), 1 << 15, 0x3333};
    for (int ch = 0; ch < 4; ++ch)
        shade.c[ch] = start[ch], shade.dc[ch] = step[ch];
    std::vector<uint32_t> out(n);
    // Texel i under pixel i.
    eng::Image image(n, 1);
    std::memcpy(image.data(), texels.data(), size_t(n) * 4);
    eng::Sampler sampler(image, eng::TextureFilter::Nearest, 0, 0, n, 1);
    shade.texture = &sampler;
    shade.u = 0x8000, shade.du = 0x10000, shade.v = 0x8000, shade.dv = 0;
    raster::shadeStandard(shade, n, out.data());
    for (int i = 0; i < n; ++i) {
        Color4B c;
        uint8_t* cc = &c.r;
        for (int ch = 0; ch < 4; ++ch) {
            int32_t value =
                int32_t(uint32_t(start[ch]) + uint32_t(step[ch]) * uint32_t(i) + 0x8000) >> 16;
            cc[ch] = uint8_t(std::clamp(value, 0, 255));
        }
        ASSERT_EQ(raster::unpack(out[i]), modulate(raster::unpack(texels[i]), c)) << i;
    }

    std::vector<uint8_t> bytes(size_t(n) * 4);
    std::memcpy(bytes.data(), texels.data(), bytes.size());
    raster::grayscaleSpan(bytes.data(), n);
    for (int i = 0; i < n; ++i) {
        Color4B t = raster::unpack(texels[i]);
        auto g = uint8_t((19595u * t.r + 38470u * t.g + 7471u * t.b + 32768u) >> 16);
        ASSERT_EQ(Color4B(bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2], bytes[i * 4 + 3]),
                  Color4B(g, g, g, t.a))
            << i;
    }
}

} // namespace
