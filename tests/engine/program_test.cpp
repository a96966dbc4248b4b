// Per-pixel programs: the grey look, the cache by name, uniforms and mask textures.
#include "engine/program.h"
#include "engine/renderer.h"
#include "render_fixtures.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {
using eng::Color4B;
using eng::Program;
using eng::ProgramCache;
using eng::Renderer;
using eng::RenderTarget;
using namespace rendertest;

const eng::AffineTransform kIdentity;

// Checks the grey program against a float formula for a plain and a tinted vertex colour, then
// against one result worked out by hand.
TEST(Program, GreyKeepsAlphaAndWeighsTheColouredTexture) {
    Program* gray = ProgramCache::instance().gray();
    ASSERT_TRUE(gray);
    EXPECT_EQ(gray->name(), "gray");
    EXPECT_EQ(ProgramCache::instance().gray(), gray); // one program for every node
    EXPECT_EQ(ProgramCache::instance().get("gray"), gray);

    // Three uneven colours with different alphas, so a swapped channel weight or a lost alpha
    // shows. The first has red above its alpha.
    auto picture = texture(3, 1, [](int x, int) -> Color4B {
        const Color4B c[3] = {{255, 0, 0, 128}, {0, 200, 100, 255}, {10, 20, 30, 40}};
        return c[x];
    });
    for (Color4B vertex : {Color4B(255, 255, 255, 255), Color4B(128, 128, 128, 128)}) {
        Renderer renderer;
        eng::RefPtr<RenderTarget> rt = RenderTarget::create(3, 1);
        // With blending disabled the target holds the program's output bytes as they are, which
        // lets alpha be compared exactly.
        eng::DrawState s = state(picture.get(), eng::BlendFunc::disabled());
        s.program = gray;
        render(renderer, rt.get(),
               [&](Renderer& r) { r.addQuad(0, kIdentity, quad(0, 0, 3, 1, vertex), s); });
        EXPECT_EQ(renderer.backend().lastKernel(), eng::Kernel::OwnRaster);
        eng::Image out = rt->readImage();
        for (int x = 0; x < 3; ++x) {
            // Grey is weighed after the vertex colour has been multiplied in. For texel (0, 200,
            // 100) under white the sum is 117.4 + 11.4 = 128.8, so 129 is expected.
            Color4B c = modulate(picture->image().pixel(x, 0), vertex);
            // lround takes halves away from zero; the tiny subtraction turns an exact half
            // downwards. The tolerance of 1 below absorbs what rounding difference is left.
            auto g = uint8_t(std::lround(0.299 * c.r + 0.587 * c.g + 0.114 * c.b - 1e-9));
            EXPECT_NEAR(out.pixel(x, 0).r, g, 1) << x;
            EXPECT_EQ(out.pixel(x, 0).r, out.pixel(x, 0).g);
            EXPECT_EQ(out.pixel(x, 0).g, out.pixel(x, 0).b);
            EXPECT_EQ(out.pixel(x, 0).a, c.a);
        }
    }
    // Red at half alpha with a white vertex colour becomes 0.299 grey at half alpha.
    Renderer renderer;
    eng::RefPtr<RenderTarget> rt = RenderTarget::create(1, 1);
    eng::DrawState s = state(picture.get(), eng::BlendFunc::disabled());
    s.program = gray;
    render(renderer, rt.get(), [&](Renderer& r) {
        // The texture coordinates stop at a third of the three-texel picture, so the one pixel
        // reads the red texel.
        r.addQuad(0, kIdentity, quad(0, 0, 1, 1, {255, 255, 255, 255}, 0, 0, 1.0f / 3, 1), s);
    });
    // 0.299 * 255 is 76.2, hence 76, and alpha stays at 128.
    EXPECT_EQ(rt->readImage().pixel(0, 0), Color4B(76, 76, 76, 128));
}

TEST(Program, CacheKeepsTheFirstProgramOfAName) {
    // Must exist before the failing create calls further down, since their message is looked up in
    // it.
    testsupport::LogCapture log;
    auto noop = [](const eng::FragmentSpan&, Color4B*) {};
    Program* first = ProgramCache::instance().add(Program::create("test.first", noop));
    // The name is already taken, so add answers the program stored first. Callers have to go on
    // with the returned pointer, not with the one they passed in.
    Program* second = ProgramCache::instance().add(Program::create("test.first", noop));
    EXPECT_EQ(first, second);
    EXPECT_EQ(ProgramCache::instance().get("test.first"), first);
    EXPECT_EQ(ProgramCache::instance().get("test.absent"), nullptr);
    EXPECT_EQ(Program::create("", noop), nullptr);
    EXPECT_EQ(Program::create("x", nullptr), nullptr);
    EXPECT_EQ(ProgramCache::instance().add(nullptr), nullptr);
    EXPECT_TRUE(log.contains("a program needs a name and a function"));
}

// A program reading a uniform and a mask texture at the sprite's own texture
// coordinate, the way the colour-mix effects read theirs.
TEST(Program, ReadsUniformsAndTheMaskAtTheSameCoordinate) {
    // Blue is left at 0 here, so any blue in the result was put there by the program.
    auto picture = texture(4, 2, [](int x, int y) -> Color4B {
        return {uint8_t(x * 60), uint8_t(y * 200), 0, 255};
    });
    auto mask = texture(4, 2, [](int x, int y) -> Color4B {
        return {0, 0, 0, uint8_t((x + y * 4) * 30)};
    });
    eng::RefPtr<Program> program =
        Program::create("test.masked", [](const eng::FragmentSpan& span, Color4B* out) {
            // The standard shading fills all of out first; run after the loop it would overwrite
            // the blue taken from the mask.
            span.standard(out);
            // The second argument is the value used when the uniform is not set.
            const float scale = span.uniforms->getFloat("u_scale", 1);
            for (int i = 0; i < span.count; ++i) {
                eng::Vec2 uv = span.texCoord + span.texCoordStep * float(i);
                Color4B m = span.mask->sample(uv.x, uv.y);
                // Clamped before the cast, because a mask alpha of 150 doubled is 300 and would
                // wrap to 44.
                out[i].b = uint8_t(std::min(255.0f, m.a * scale));
            }
        });
    eng::RefPtr<eng::Uniforms> uniforms = eng::Uniforms::create();
    uniforms->setFloat("u_scale", 2);
    uniforms->setMaskTexture(mask.get());
    EXPECT_EQ(uniforms->getVec4("missing", {1, 2, 3, 4})[2], 3);
    uniforms->setVec2("resolution", {0.25f, 0.5f});
    EXPECT_FLOAT_EQ(uniforms->getVec2("resolution").y, 0.5f);

    Renderer renderer;
    eng::RefPtr<RenderTarget> rt = RenderTarget::create(8, 4); // the picture at twice its size
    eng::DrawState s = state(picture.get(), eng::BlendFunc::disabled());
    s.program = program;
    s.uniforms = uniforms;
    render(renderer, rt.get(), [&](Renderer& r) {
        r.addQuad(0, eng::AffineTransform::scaling(2, 2), quad(0, 0, 4, 2), s);
    });
    eng::Image out = rt->readImage();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // Twice the size means two pixels per texel each way. Pixel (5, 3) reads texel (2, 1),
            // giving red 120, green 200 and blue min(255, 6 * 60) = 255.
            const int tx = x / 2, ty = y / 2;
            EXPECT_EQ(out.pixel(x, y), Color4B(uint8_t(tx * 60), uint8_t(ty * 200),
                                               uint8_t(std::min(255, (tx + ty * 4) * 60)), 255))
                << x << "," << y;
        }
}

// Runs the standard shading with no renderer, from a span filled in by hand.
TEST(Program, SpanMadeByHandStepsItsValues) {
    auto picture = texture(2, 1, [](int x, int) -> Color4B {
        return {uint8_t(100 + x * 100), 0, 0, 255};
    });
    eng::Sampler sampler(picture.get());
    eng::FragmentSpan span;
    span.count = 2;
    // 0.25 is the centre of the first of two texels, and a step of 0.5 lands on the centre of the
    // second.
    span.texCoord = {0.25f, 0.5f};
    span.texCoordStep = {0.5f, 0};
    span.color = {1, 1, 1, 1};
    // Alpha falls from 1 to 0.5 at the second pixel: 255 * 0.5 = 127.5, which rounds to 128.
    span.colorStep = {0, 0, 0, -0.5f};
    span.texture = &sampler;
    Color4B out[2];
    span.standard(out);
    EXPECT_EQ(out[0], Color4B(100, 0, 0, 255));
    EXPECT_EQ(out[1], Color4B(200, 0, 0, 128));
    // Without a texture every read is opaque white.
    eng::Sampler none;
    EXPECT_FALSE(none.valid());
    EXPECT_EQ(none.sample(0.3f, 0.3f), Color4B(255, 255, 255, 255));
}

} // namespace
