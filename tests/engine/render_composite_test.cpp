// Pixels drawn by the CPU backend, checked against values computed here, and the
// two ways of computing a composite (the library, our kernels) against each other.
#include "engine/render_context.h"
#include "engine/renderer.h"
#include "render_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {
using eng::BlendEquation;
using eng::BlendFunc;
using eng::Color4B;
using eng::Kernel;
using eng::Renderer;
using eng::RenderTarget;
using namespace rendertest;
namespace gl = eng::gl;

const eng::AffineTransform kIdentity;

// Premultiplied pixels with every kind of alpha: opaque, clear, partial, and colour
// brighter than alpha (additive glow), which must saturate rather than wrap.
Color4B brushTexel(int x, int y) {
    // The sums wrap at 256, which spreads alphas over the range in a fixed pattern. The tests call
    // this function again to get the expected source pixel.
    uint8_t a = uint8_t((x * 37 + y * 91) % 256);
    if ((x + y) % 7 == 0) a = 255;
    // Comes after the opaque case, so zero wins where both apply. Texel (1, 3) has x * y = 3 and
    // ends up fully clear, colour included.
    if ((x * y) % 11 == 3) a = 0;
    // Colour is capped at alpha, the rule for premultiplied pixels. It reads a when called, so
    // alpha has to be settled first.
    auto ch = [&](int k) { return uint8_t(std::min<int>(a, (x * k + y * 13) % 256)); };
    Color4B c{ch(29), ch(53), ch(71), a};
    // Last on purpose, as it overrides the cap. Texel (0, 0) is first made opaque and then becomes
    // (200, 180, 40, 60).
    if ((x + 2 * y) % 13 == 0) c = {200, 180, 40, 60}; // colour above alpha
    return c;
}

// A premultiplied picture for the target, different from the brush.
Color4B canvasTexel(int x, int y) {
    uint8_t a = uint8_t((x * 53 + y * 17 + 40) % 256);
    // The same cap as for the brush, here without exceptions, so no target colour exceeds its
    // alpha. Texel (1, 0) has alpha 93 and a red of 7.
    auto ch = [&](int k) { return uint8_t(std::min<int>(a, (x * 7 + y * k) % 256)); };
    return {ch(3), ch(11), ch(19), a};
}

eng::RefPtr<RenderTarget> canvas(int w, int h) {
    // A target with known pixels gives blends that read the destination something to work on, with
    // a value that can be computed for any position.
    eng::RefPtr<RenderTarget> t = RenderTarget::create(w, h);
    eng::Image image(w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, canvasTexel(x, y));
    t->setImage(image);
    return t;
}

TEST(RenderComposite, OverlappingQuadsWithOpacityAndTint) {
    Renderer renderer;
    eng::RefPtr<RenderTarget> fb = RenderTarget::createFrameBuffer(8, 6);
    auto red = solidTexture(4, 4, {255, 0, 0, 255});
    auto glass = solidTexture(4, 4, {0, 100, 200, 200}); // premultiplied, translucent
    // Opacity 128 on a premultiplied sprite multiplies all four channels.
    const Color4B half{128, 128, 128, 128};
    const Color4B tint{255, 128, 64, 255};
    render(renderer, fb.get(),
           [&](Renderer& r) {
               // Order matters: the glass quad comes second and overlaps the red one in x 2..4, y
               // 2..4, where its translucent pixels let some red through.
               r.addQuad(0, kIdentity, quad(0, 0, 4, 4, half), state(red.get()));
               r.addQuad(0, kIdentity, quad(2, 2, 4, 4), state(glass.get()));
               r.addQuad(0, kIdentity, quad(4, 0, 4, 2, tint), state(glass.get()));
           },
           {0.0f, 0.0f, 0.0f, 1.0f});
    // The frame is cleared to opaque black, so this is the destination under the first layer.
    const Color4B black{0, 0, 0, 255};
    const Color4B redHalf =
        blendReference(modulate({255, 0, 0, 255}, half), black, BlendFunc::premultipliedAlpha());
    const Color4B glassOnBlack = blendReference({0, 100, 200, 200}, black, BlendFunc());
    // Built on the result of the red layer, not on black. Glass alpha 200 lets 55 / 255 of the 128
    // red through, about 28.
    const Color4B glassOnRed = blendReference({0, 100, 200, 200}, redHalf, BlendFunc());
    const Color4B tinted = blendReference(modulate({0, 100, 200, 200}, tint), black, BlendFunc());
    // Pins the reference itself to a number: red 255 * 128 / 255 = 128, and alpha 128 plus 127 of
    // the black's 255 is 255 again.
    EXPECT_EQ(redHalf, Color4B(128, 0, 0, 255));
    eng::Image out = fb->readImage();
    // Rows top first: design y 0..2 are the bottom two rows (4, 5).
    EXPECT_EQ(show(out.pixel(0, 5)), show(redHalf));
    // Row 2 from the top is design y 3..4, which is inside the red quad, with x 1 still left of
    // the glass.
    EXPECT_EQ(show(out.pixel(1, 2)), show(redHalf));
    EXPECT_EQ(show(out.pixel(2, 2)), show(glassOnRed));
    EXPECT_EQ(show(out.pixel(3, 3)), show(glassOnRed));
    EXPECT_EQ(show(out.pixel(4, 1)), show(glassOnBlack));
    EXPECT_EQ(show(out.pixel(5, 5)), show(tinted));
    EXPECT_EQ(show(out.pixel(7, 0)), show(black));
    // Three quads, three library composites: neither opacity nor tint makes the backend fall back
    // to its own rasteriser.
    EXPECT_EQ(renderer.stats().count(Kernel::PixmanComposite), 3u);
}

// Every blend of the painting code, on real premultiplied pixels, through both ways.
TEST(RenderComposite, PaintingBlendFunctionsOnPremultipliedPixels) {
    struct Case {
        const char* name;
        BlendFunc func;
    };
    const Case cases[] = {
        {"normal", {gl::kOne, gl::kOneMinusSrcAlpha}},
        {"erase", {gl::kZero, gl::kOneMinusSrcAlpha}},
        {"mask", {gl::kZero, gl::kSrcAlpha}},
        {"opaque copy", {gl::kOne, gl::kZero}},
    };
    // 23 is no multiple of four or eight, so code handling several pixels at once also has to deal
    // with the end of a row.
    const int w = 23, h = 17;
    auto brush = texture(w, h, brushTexel);
    for (const Case& c : cases) {
        for (bool own : {false, true}) {
            Renderer renderer;
            renderer.backend().setOwnKernelsOnly(own);
            // A fresh canvas for each run, because the draw changes the pixels that the expected
            // values start from.
            eng::RefPtr<RenderTarget> target = canvas(w, h);
            // The frame is driven by hand with no clear colour given: the quad has to blend onto
            // the canvas pixels. Statistics and image are read after the flush.
            renderer.begin(target.get());
            renderer.addQuad(0, kIdentity, quad(0, 0, w, h), state(brush.get(), c.func));
            renderer.end();
            renderer.flush();
            // Checks which path did the work. Without it, a silent fallback would compare the same
            // kernel twice and still pass.
            EXPECT_EQ(renderer.stats().count(own ? Kernel::OwnRaster : Kernel::PixmanComposite), 1u)
                << c.name;
            eng::Image out = target->readImage();
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    Color4B expected = blendReference(brushTexel(x, y), canvasTexel(x, y), c.func);
                    // wrong goes up on a mismatch only, and the && lets the first three through to
                    // the report, so a broken blend does not flood the log.
                    if (out.pixel(x, y) != expected && wrong++ < 3)
                        ADD_FAILURE()
                            << c.name << (own ? " own" : " library") << " at " << x << "," << y
                            << ": " << show(out.pixel(x, y)) << " not " << show(expected);
                }
        }
    }
}

TEST(RenderComposite, OtherFactorsAndEquationsUseOurBlend) {
    struct Case {
        BlendFunc func;
        BlendEquation equation;
    };
    // The pairs or equations here go beyond the four cases of the test above. Several factors read
    // the target's colour or alpha, so a wrong destination value shows too.
    const Case cases[] = {
        {{gl::kSrcAlpha, gl::kOne}, BlendEquation::Add},
        {{gl::kSrcAlpha, gl::kOneMinusSrcAlpha}, BlendEquation::Add},
        {{gl::kDstColor, gl::kOneMinusSrcAlpha}, BlendEquation::Add},
        {{gl::kOneMinusDstColor, gl::kSrcColor}, BlendEquation::Add},
        {{gl::kOne, gl::kOne}, BlendEquation::Subtract},
        {{gl::kOne, gl::kOne}, BlendEquation::ReverseSubtract},
        {{gl::kOne, gl::kOneMinusSrcAlpha}, BlendEquation::Min},
        {{gl::kOne, gl::kOneMinusSrcAlpha}, BlendEquation::Max},
        {{gl::kDstAlpha, gl::kOneMinusSrcAlpha}, BlendEquation::Add}, // atop, tinted below
    };
    const int w = 19, h = 13;
    auto brush = texture(w, h, brushTexel);
    const Color4B tint{200, 255, 90, 230};
    for (const Case& c : cases) {
        for (bool own : {false, true}) {
            Renderer renderer;
            renderer.backend().setOwnKernelsOnly(own);
            eng::RefPtr<RenderTarget> target = canvas(w, h);
            renderer.begin(target.get());
            // The equation is state of the render context, not part of the draw state, so a custom
            // command sets it ahead of the quad.
            renderer.addCustom(0,
                               [&](eng::RenderContext& ctx) { ctx.setBlendEquation(c.equation); });
            renderer.addQuad(0, kIdentity, quad(0, 0, w, h, tint), state(brush.get(), c.func));
            renderer.end();
            renderer.flush();
            // The library still samples the quad; only the blend is ours.
            EXPECT_EQ(renderer.backend().lastKernel(),
                      own ? Kernel::OwnRaster : Kernel::PixmanSampleOwnBlend)
                << c.func.src << " " << c.func.dst;
            eng::Image out = target->readImage();
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The tint is multiplied in before the blend, so source factors see the tinted
                    // pixel: an opaque texel enters with alpha 230, not 255.
                    Color4B s = modulate(brushTexel(x, y), tint);
                    Color4B expected = blendReference(s, canvasTexel(x, y), c.func, c.equation);
                    if (out.pixel(x, y) != expected && wrong++ < 3)
                        ADD_FAILURE() << std::hex << c.func.src << "/" << c.func.dst << "/"
                                      << unsigned(c.equation) << std::dec
                                      << (own ? " own" : " library") << " at " << x << "," << y
                                      << ": " << show(out.pixel(x, y)) << " not " << show(expected);
                }
        }
    }
}

eng::AffineTransform rotatedAbout(float cx, float cy, float degrees, float scale) {
    // Applied from right to left: scale, then turn, then move. The quad's own origin therefore
    // ends up at (cx, cy). In another order the offset would be scaled or turned as well.
    return eng::AffineTransform::translation(cx, cy) *
           eng::AffineTransform::rotation(eng::degreesToRadians(degrees)) *
           eng::AffineTransform::scaling(scale, scale);
}

// The centre of pixel (x, y) of a top-first frame of height h lies inside the quad.
bool centreInside(const eng::Quad& q, const eng::AffineTransform& t, int x, int y, int h) {
    // The corners are taken in order around the outline, so consecutive ones form its edges. The
    // test holds for convex shapes, which a transformed rectangle is.
    eng::Vec2 p[4] = {t.apply(q.tl.position), t.apply(q.tr.position), t.apply(q.br.position),
                      t.apply(q.bl.position)};
    // Image rows run down while design y runs up. In a frame 32 high, row 0 has its centre at y
    // 31.5.
    eng::Vec2 c{x + 0.5f, h - (y + 0.5f)};
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        float cr = (p[(i + 1) % 4] - p[i]).cross(c - p[i]);
        // The sign tells on which side of the edge the centre lies; inside, all four agree. A zero
        // counts as negative, so for a quad running clockwise, as here, a centre exactly on an
        // edge is inside.
        int s = cr > 0 ? 1 : -1;
        if (sign && s != sign) return false;
        sign = s;
    }
    return true;
}

TEST(RenderComposite, RotatedBilinearQuadMatchesGoldenAndItsOutline) {
    const int size = 32;
    auto picture = texture(
        8, 8,
        [](int x, int y) -> Color4B {
            if ((x + y) % 2 == 0) return {240, 200, 10, 255};
            // Colours stay within the alpha of 128: red reaches 7 * 16 = 112 and blue starts at
            // 128, so these are valid premultiplied texels.
            return {uint8_t(x * 16), 0, uint8_t(128 - y * 16), 128};
        },
        eng::TextureFilter::Bilinear);
    // The quad becomes 20 pixels wide with a diagonal of about 28, so it fits the frame of 32 at
    // any angle.
    const eng::AffineTransform t = rotatedAbout(16, 16, 30, 2.5f);
    const eng::Quad q = quad(-4, -4, 8, 8);

    Renderer renderer;
    eng::RefPtr<RenderTarget> fb = RenderTarget::createFrameBuffer(size, size);
    render(renderer, fb.get(), [&](Renderer& r) { r.addQuad(0, t, q, state(picture.get())); });
    EXPECT_EQ(renderer.backend().lastKernel(), Kernel::PixmanComposite);
    eng::Image out = fb->readImage();

    const std::string golden =
        std::string(KV_SOURCE_DIR) + "/tests/engine/golden/rotated_bilinear.png";
    // With this variable set the golden picture is rewritten from the current output, and the
    // comparison below then reads back what was just saved. Such a run proves nothing about the
    // drawing.
    if (std::getenv("KV_UPDATE_GOLDEN")) {
        ASSERT_TRUE(out.saveToFile(golden));
    }
    // Read as straight so that the colours are not multiplied by alpha a second time, which would
    // turn a blue of 128 at alpha 128 into 64.
    eng::Image expected = eng::Image::loadFile(golden, eng::AlphaMode::Straight);
    ASSERT_FALSE(expected.empty());
    expected.setPremultiplied(true); // the file holds the premultiplied bytes as drawn
    EXPECT_TRUE(out == expected) << "differs from " << golden;

    // An opaque texture through the same transform covers exactly the pixels whose
    // centres lie inside the quad, whichever kernel draws it.
    auto opaque = solidTexture(8, 8, {10, 20, 30, 255});
    opaque->setFilter(eng::TextureFilter::Bilinear);
    for (bool own : {false, true}) {
        Renderer r2;
        r2.backend().setOwnKernelsOnly(own);
        render(r2, fb.get(), [&](Renderer& r) { r.addQuad(0, t, q, state(opaque.get())); });
        eng::Image cover = fb->readImage();
        int inside = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const bool in = centreInside(q, t, x, y, size);
                inside += in;
                // An exact comparison: a pixel is covered fully or not at all, so softened edges
                // in either kernel would fail.
                ASSERT_EQ(cover.pixel(x, y), in ? Color4B(10, 20, 30, 255) : Color4B(0, 0, 0, 0))
                    << (own ? "own" : "library") << " at " << x << "," << y;
            }
        // Guards the outline helper: 8 * 2.5 is 20 a side, about 400 centres, with a little slack
        // for the slanted edges.
        EXPECT_NEAR(inside, 20 * 20, 12); // the quad's area in pixels
    }
}

TEST(RenderComposite, UprightScaledQuadAgreesBetweenKernels) {
    // Scaled by whole factors with nearest sampling, both ways read the same texels.
    auto picture = texture(6, 5, brushTexel);
    for (float scale : {1.0f, 2.0f, 3.0f}) {
        eng::Image results[2];
        for (int own = 0; own < 2; ++own) {
            Renderer renderer;
            renderer.backend().setOwnKernelsOnly(own);
            eng::RefPtr<RenderTarget> target = canvas(20, 17);
            render(renderer, target.get(), [&](Renderer& r) {
                // A whole offset and whole factors put texel borders on pixel borders. At scale 3
                // the quad is 18 by 15 and fits the 20 by 17 canvas with a one-pixel margin.
                r.addQuad(0, eng::AffineTransform::translation(1, 1).scaled(scale, scale),
                          quad(0, 0, 6, 5, {250, 240, 230, 220}), state(picture.get()));
            });
            results[own] = target->readImage();
        }
        // The two results are compared with each other and not with the reference, so this shows
        // agreement between the kernels.
        EXPECT_TRUE(results[0] == results[1]) << "scale " << scale;
    }
}

TEST(RenderComposite, SolidColourQuadAndGradientMesh) {
    Renderer renderer;
    eng::RefPtr<RenderTarget> fb = RenderTarget::createFrameBuffer(4, 4);
    const Color4B blue{0, 0, 128, 128}; // premultiplied half blue
    // With no texture the vertex colour alone is the source. Over white, half blue gives 127 for
    // red and green and 255 for blue.
    render(renderer, fb.get(),
           [&](Renderer& r) { r.addQuad(0, kIdentity, quad(0, 0, 4, 4, blue), state(nullptr)); },
           {1, 1, 1, 1});
    EXPECT_EQ(renderer.backend().lastKernel(), Kernel::PixmanComposite);
    EXPECT_EQ(show(fb->readImage().pixel(1, 1)),
              show(blendReference(blue, {255, 255, 255, 255}, BlendFunc())));

    // Colours differ per vertex: our rasteriser interpolates them across each triangle.
    eng::Quad g = quad(0, 0, 4, 4);
    g.tl.color = g.tr.color = {255, 0, 0, 255};
    g.bl.color = g.br.color = {0, 0, 255, 255};
    render(renderer, fb.get(), [&](Renderer& r) { r.addQuad(0, kIdentity, g, state(nullptr)); });
    // The preceding quad, with one colour at all corners, went to the library; differing corner
    // colours are what sends this one to the rasteriser.
    EXPECT_EQ(renderer.backend().lastKernel(), Kernel::OwnRaster);
    eng::Image out = fb->readImage();
    for (int y = 0; y < 4; ++y) {
        // Row centres at 1/8, 3/8, 5/8, 7/8 of the way from the top (red) to the bottom (blue).
        const double t = (y + 0.5) / 4;
        // In the top row t is 0.125, so red should be about 223. The bottom row has t at 0.875 and
        // the same amount of blue.
        EXPECT_NEAR(out.pixel(0, y).r, 255 * (1 - t), 1) << y;
        EXPECT_NEAR(out.pixel(3, y).b, 255 * t, 1) << y;
        EXPECT_EQ(out.pixel(2, y).a, 255);
    }
}

} // namespace

namespace {

// Mappings the library's 16.16 fixed point cannot hold (a quad squeezed to
// almost nothing, a picture shrunk far from the origin) are drawn by our
// rasteriser, the same as when it draws everything.
TEST(RenderComposite, MappingsBeyondFixedPointGoToOurRasteriser) {
    auto picture = texture(64, 64, brushTexel);
    struct Case {
        eng::AffineTransform transform;
        const char* what;
    };
    // Signed 16.16 holds whole parts below 32768. Shrinking by 1e-4 makes one pixel step 10000
    // texels, and 1/32 at x 1000 needs an offset of 32000 texels.
    const Case cases[] = {
        {eng::AffineTransform::translation(3, 3).scaled(1e-4f, 1e-4f), "squeezed"},
        {eng::AffineTransform::translation(1000, 2).scaled(1.0f / 32, 1.0f / 32), "far"},
    };
    for (const Case& c : cases) {
        eng::Image results[2];
        for (int own = 0; own < 2; ++own) {
            Renderer renderer;
            renderer.backend().setOwnKernelsOnly(own);
            // Wide enough to contain the far quad, which covers x 1000..1002 and y 2..4.
            eng::RefPtr<RenderTarget> target = canvas(1100, 8);
            render(renderer, target.get(), [&](Renderer& r) {
                r.addQuad(0, c.transform, quad(0, 0, 64, 64), state(picture.get()));
            });
            // Expected in both passes, so the backend has to choose the rasteriser by itself even
            // when it is not told to.
            EXPECT_EQ(renderer.backend().lastKernel(), Kernel::OwnRaster) << c.what;
            results[own] = target->readImage();
        }
        // The squeezed quad is 0.0064 pixels wide and holds no pixel centre, so there equality
        // means that both runs leave the canvas alike.
        EXPECT_TRUE(results[0] == results[1]) << c.what;
    }
}

} // namespace
