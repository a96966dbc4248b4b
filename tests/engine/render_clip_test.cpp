// Scissor boxes and clip masks, set by custom draws as a clipping node would.
#include "engine/render_context.h"
#include "engine/renderer.h"
#include "render_fixtures.h"

#include <gtest/gtest.h>

namespace {
using eng::Color4B;
using eng::Kernel;
using eng::RenderContext;
using eng::Renderer;
using eng::RenderTarget;
using eng::ScissorBox;
using namespace rendertest;

const eng::AffineTransform kIdentity;
const Color4B kRed{255, 0, 0, 255};
const Color4B kNone{0, 0, 0, 0};

// Which pixels of the upright picture are red: one text row per picture row.
std::string redMap(const eng::Image& image) {
    // Only exact red is marked; a blended or half covered red would read as a dot and fail the
    // comparison.
    std::string map;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            map += image.pixel(x, y) == kRed ? '#' : '.';
        map += '\n';
    }
    return map;
}

// A scissor box in design points, its restore after the subtree, and a draw
// between, the way a clipping layer brackets its children.
TEST(RenderClip, ScissorBoxLimitsDrawsBetweenTheCustomCommands) {
    auto red = solidTexture(2, 2, kRed);
    for (bool frameBuffer : {true, false}) {
        for (bool own : {false, true}) {
            Renderer renderer;
            // The same picture is expected whether or not the backend is held to its own kernels,
            // so both have to respect the box.
            renderer.backend().setOwnKernelsOnly(own);
            eng::RefPtr<RenderTarget> target =
                frameBuffer ? RenderTarget::createFrameBuffer(6, 4) : RenderTarget::create(6, 4);
            // Starts as true, so finding false afterwards proves that the callback ran and saw the
            // scissor off.
            bool wasEnabled = true;
            render(renderer, target.get(), [&](Renderer& r) {
                // Scissor changes are made inside custom commands so that they take their place in
                // drawing order between the quads.
                r.addCustom(0, [&](RenderContext& ctx) {
                    wasEnabled = ctx.isScissorEnabled();
                    ctx.setScissorEnabled(true);
                    // x 1..4, y 1..3 in design points (y up), one pixel per point.
                    ctx.setScissorBox(ctx.scissorBoxForPoints({1, 1, 3, 2}));
                });
                r.addQuad(0, kIdentity, quad(0, 0, 6, 4), state(red.get()));
                // Without this the small quad at x 5 would lie outside the box and vanish.
                r.addCustom(0, [](RenderContext& ctx) { ctx.setScissorEnabled(false); });
                r.addQuad(0, kIdentity, quad(5, 0, 1, 1), state(red.get())); // not clipped
            });
            EXPECT_FALSE(wasEnabled);
            // Rows run from the top, so design y 1..3 lands on the two middle rows and the
            // unclipped quad at y 0 on the last one.
            EXPECT_EQ(redMap(target->readImage()), "......\n"
                                                   ".###..\n"
                                                   ".###..\n"
                                                   ".....#\n")
                << (frameBuffer ? "frame buffer" : "render texture") << (own ? " own" : "");
        }
    }
}

TEST(RenderClip, ScissorAlsoClipsRotatedQuadsAndOtherBlends) {
    auto red = solidTexture(4, 4, kRed);
    // Turned about the middle of the 8 by 8 frame, so the quad reaches into both halves and the
    // box has something to cut away.
    const eng::AffineTransform turned =
        eng::AffineTransform::translation(4, 4) * eng::AffineTransform::rotation(0.5f);
    // Both blends leave opaque red on an empty target, so one comparison serves for the two.
    for (eng::BlendFunc f : {eng::BlendFunc::premultipliedAlpha(), eng::BlendFunc::additive()}) {
        Renderer renderer;
        eng::RefPtr<RenderTarget> fb = RenderTarget::createFrameBuffer(8, 8);
        render(renderer, fb.get(), [&](Renderer& r) {
            r.addCustom(0, [](RenderContext& ctx) {
                ctx.setScissorEnabled(true);
                // Given directly as a box, without the conversion from design points that the test
                // above uses.
                ctx.setScissorBox({4, 0, 4, 8}); // the right half
            });
            r.addQuad(0, turned, quad(-3, -3, 6, 6), state(red.get(), f));
        });
        eng::Image out = fb->readImage();
        int redRight = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                if (x < 4)
                    EXPECT_EQ(out.pixel(x, y), kNone) << x << "," << y;
                else
                    redRight += out.pixel(x, y) == kRed;
            }
        // The quad's area is 36 and half of it, about 18 pixels, lies on the right. Asking for
        // more than 10 leaves room for the slanted edges.
        EXPECT_GT(redRight, 10);
    }
}

// Records a mask by drawing a quad, fills the whole frame through it, and reads the mask's shape
// off the red pixels.
TEST(RenderClip, ClipMaskFromADrawnShapeWithThresholdAndInversion) {
    // The stencil picture: opaque on the left half, 40% alpha on the right half.
    auto stencil = texture(4, 2, [](int x, int) -> Color4B {
        return x < 2 ? Color4B{255, 255, 255, 255} : Color4B{100, 100, 100, 100};
    });
    auto red = solidTexture(2, 2, kRed);
    struct Case {
        float threshold;
        bool inverted;
        const char* expected;
    };
    // The faint half has alpha 100 / 255, about 0.39, so a threshold of 0.5 drops it and 0.2 keeps
    // it. Inversion also opens the area that the stencil quad never touched. Four texels stretched
    // over six pixels give 1.5 pixels each, which is why the opaque half is three pixels wide.
    const Case cases[] = {
        {1.0f, false, "........\n.######.\n.######.\n........\n"}, // every covered pixel
        {0.5f, false, "........\n.###....\n.###....\n........\n"}, // only alpha above half
        {0.2f, false, "........\n.######.\n.######.\n........\n"},
        {0.5f, true, "########\n#...####\n#...####\n########\n"},
    };
    for (const Case& c : cases) {
        Renderer renderer;
        eng::RefPtr<RenderTarget> fb = RenderTarget::createFrameBuffer(8, 4);
        // -1 is no possible depth, so a callback that did not run is noticed.
        int depthInside = -1, depthAfter = -1;
        render(renderer, fb.get(), [&](Renderer& r) {
            r.addCustom(0, [&](RenderContext& ctx) { ctx.beginClipMask(c.threshold, c.inverted); });
            // x 1..7, y 1..3; the stencil texture stretched over it, nearest.
            r.addQuad(0, kIdentity, quad(1, 1, 6, 2), state(stencil.get()));
            r.addCustom(0, [&](RenderContext& ctx) {
                // Ends the recording. From here on the mask clips what is drawn, and it counts as
                // one level until it is popped.
                ctx.endClipMask();
                depthInside = ctx.clipMaskDepth();
            });
            // Covers the whole frame, so whatever is not red was held back by the mask.
            r.addQuad(0, kIdentity, quad(0, 0, 8, 4), state(red.get()));
            r.addCustom(0, [&](RenderContext& ctx) {
                // Brings the depth back to 0, so draws after it would no longer be clipped by this
                // mask.
                ctx.popClipMask();
                depthAfter = ctx.clipMaskDepth();
            });
        });
        EXPECT_EQ(depthInside, 1);
        EXPECT_EQ(depthAfter, 0);
        // The stencil itself painted nothing.
        EXPECT_EQ(redMap(fb->readImage()), c.expected)
            << c.threshold << (c.inverted ? " inverted" : "");
    }
}

// The first mask covers x 0..4 and the second x 2..6. One pass checks the refused begin and the
// clear, the other the overlap.
TEST(RenderClip, NestedMasksNarrowAndClearIgnoresThem) {
    auto white = solidTexture(1, 1, {255, 255, 255, 255});
    auto red = solidTexture(1, 1, kRed);
    Renderer renderer;
    eng::RefPtr<RenderTarget> fb = RenderTarget::createFrameBuffer(6, 1);
    bool nestedRecordingRefused = false;
    render(renderer, fb.get(), [&](Renderer& r) {
        r.addCustom(0, [](RenderContext& ctx) { ctx.beginClipMask(); });
        r.addQuad(0, kIdentity, quad(0, 0, 4, 1), state(white.get()));
        r.addCustom(0, [&](RenderContext& ctx) {
            // A begin during a recording answers false and changes nothing: the one endClipMask
            // that follows still closes the first mask, and the next begin opens the second.
            nestedRecordingRefused = !ctx.beginClipMask();
            ctx.endClipMask();
            ctx.beginClipMask();
        });
        r.addQuad(0, kIdentity, quad(2, 0, 4, 1), state(white.get()));
        r.addCustom(0, [](RenderContext& ctx) { ctx.endClipMask(); });
        r.addQuad(0, kIdentity, quad(0, 0, 6, 1), state(red.get()));
        r.addCustom(0, [](RenderContext& ctx) {
            // Removes the second mask only. The first, x 0..4, is still in force at the clear, so
            // blue in pixels 4 and 5 shows that the clear passed it by.
            ctx.popClipMask();
            ctx.clear({0, 0, 255, 255}); // a clear is not clipped by masks
            ctx.popClipMask();
        });
    });
    EXPECT_TRUE(nestedRecordingRefused);
    eng::Image out = fb->readImage();
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(out.pixel(x, 0), Color4B(0, 0, 255, 255)) << x;

    // Without the clear: only the overlap of both masks (x 2..4) turned red.
    render(renderer, fb.get(), [&](Renderer& r) {
        r.addCustom(0, [](RenderContext& ctx) { ctx.beginClipMask(); });
        r.addQuad(0, kIdentity, quad(0, 0, 4, 1), state(white.get()));
        r.addCustom(0, [](RenderContext& ctx) {
            ctx.endClipMask();
            ctx.beginClipMask();
        });
        r.addQuad(0, kIdentity, quad(2, 0, 4, 1), state(white.get()));
        r.addCustom(0, [](RenderContext& ctx) { ctx.endClipMask(); });
        r.addQuad(0, kIdentity, quad(0, 0, 6, 1), state(red.get()));
    });
    // The frame buffer was blue from the pass before, but redMap marks nothing except exact red,
    // so other colours left outside the overlap cannot disturb the map.
    EXPECT_EQ(redMap(fb->readImage()), "..##..\n");
}

} // namespace
