// Triangle meshes through our rasteriser: shared edges, texture mapping, colours.
#include "engine/renderer.h"
#include "render_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
using eng::Color4B;
using eng::Renderer;
using eng::RenderTarget;
using eng::Vertex;
using namespace rendertest;

const eng::AffineTransform kIdentity;

// Added once per covered pixel: 128 where one triangle covers, 255 where two overlap.
const eng::BlendFunc kAdd{eng::gl::kOne, eng::gl::kOne};

TEST(RenderMesh, TrianglesSharingEdgesCoverEachPixelOnce) {
    // An octagon fan around an off-grid centre: every edge is shared by two triangles.
    std::vector<Vertex> v;
    const Color4B c{0, 0, 0, 128};
    v.push_back({{10.3f, 9.7f}, {}, c});
    for (int i = 0; i < 8; ++i) {
        float a = eng::degreesToRadians(22.5f + 45.0f * i);
        v.push_back({{10.3f + 8.2f * std::cos(a), 9.7f + 7.9f * std::sin(a)}, {}, c});
    }
    std::vector<uint16_t> idx;
    for (uint16_t i = 0; i < 8; ++i)
        idx.insert(idx.end(), {0, uint16_t(1 + i), uint16_t(1 + (i + 1) % 8)});
    Renderer renderer;
    eng::RefPtr<RenderTarget> rt = RenderTarget::create(21, 20);
    render(renderer, rt.get(),
           [&](Renderer& r) { r.addTriangles(0, kIdentity, v, idx, state(nullptr, kAdd)); });
    EXPECT_EQ(renderer.backend().lastKernel(), eng::Kernel::OwnRaster);
    eng::Image out = rt->storedImage();
    int covered = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 21; ++x) {
            uint8_t a = out.pixel(x, y).a;
            ASSERT_TRUE(a == 0 || a == 128) << x << "," << y << " alpha " << int(a);
            covered += a == 128;
        }
    // Area of the octagon: 8 triangles of 0.5 * r1 * r2 * sin 45 (about 183 pixels).
    EXPECT_NEAR(covered, 8 * 0.5 * 8.2 * 7.9 * std::sin(eng::kPi / 4), 12);
}

TEST(RenderMesh, ATriangleMapsItsOwnTextureCoordinates) {
    // Texel (x, y) encodes its position.
    auto picture = texture(16, 16, [](int x, int y) -> Color4B {
        return {uint8_t(x * 16), uint8_t(y * 16), 0, 255};
    });
    // A skewed mapping: target pixels to texels is not a scale of the texture.
    const Vertex v[3] = {{{1, 1}, {0.1f, 0.9f}, {255, 255, 255, 255}},
                         {{30, 3}, {0.95f, 0.7f}, {255, 255, 255, 255}},
                         {{5, 28}, {0.2f, 0.05f}, {255, 255, 255, 255}}};
    const uint16_t idx[3] = {0, 1, 2};
    Renderer renderer;
    eng::RefPtr<RenderTarget> rt = RenderTarget::create(32, 32);
    render(renderer, rt.get(),
           [&](Renderer& r) { r.addTriangles(0, kIdentity, v, idx, state(picture.get())); });
    eng::Image out = rt->storedImage(); // rows as stored: row y is design y
    // The expected texel at each pixel centre, by barycentric coordinates.
    const double x0 = 1, y0 = 1, x1 = 30, y1 = 3, x2 = 5, y2 = 28;
    const double det = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    int checked = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            double px = x + 0.5, py = y + 0.5;
            double b1 = ((px - x0) * (y2 - y0) - (x2 - x0) * (py - y0)) / det;
            double b2 = ((x1 - x0) * (py - y0) - (px - x0) * (y1 - y0)) / det;
            double b0 = 1 - b1 - b2;
            if (b0 < 0.02 || b1 < 0.02 || b2 < 0.02)
                continue; // near an edge: coverage is tested elsewhere
            double u = (b0 * 0.1 + b1 * 0.95 + b2 * 0.2) * 16;
            double w = (b0 * 0.9 + b1 * 0.7 + b2 * 0.05) * 16;
            if (std::fabs(u - std::round(u)) < 0.01 || std::fabs(w - std::round(w)) < 0.01)
                continue; // on a texel border either neighbour is right
            Color4B expected{uint8_t(int(u) * 16), uint8_t(int(w) * 16), 0, 255};
            EXPECT_EQ(out.pixel(x, y), expected) << x << "," << y;
            ++checked;
        }
    EXPECT_GT(checked, 250);
}

TEST(RenderMesh, DegenerateAndEmptyMeshesDrawNothing) {
    Renderer renderer;
    eng::RefPtr<RenderTarget> rt = RenderTarget::create(4, 4);
    const Vertex line[3] = {{{0, 0}, {}, {}}, {{2, 2}, {}, {}}, {{4, 4}, {}, {}}};
    const uint16_t idx[3] = {0, 1, 2};
    render(renderer, rt.get(), [&](Renderer& r) {
        r.addTriangles(0, kIdentity, line, idx, state(nullptr, kAdd));
        r.addTriangles(0, kIdentity, line, std::span<const uint16_t>(idx, 2), state(nullptr, kAdd));
        r.addQuad(0, kIdentity, quad(1, 1, 0, 2), state(nullptr, kAdd)); // zero width
    });
    EXPECT_EQ(rt->readImage(), eng::Image(4, 4));
}

} // namespace
