// The draw list: global z order, targets that nest, flushing, custom draws.
#include "engine/render_context.h"
#include "engine/renderer.h"
#include "render_fixtures.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using eng::Color4B;
using eng::RenderContext;
using eng::Renderer;
using eng::RenderTarget;
using namespace rendertest;

// The identity transform leaves quad coordinates as target coordinates, so the expected pixels can
// be read straight off each quad.
const eng::AffineTransform kIdentity;

TEST(Renderer, CommandsRunSortedByGlobalZKeepingVisitOrderForEqualZ) {
    Renderer renderer;
    eng::RefPtr<RenderTarget> fb = RenderTarget::createFrameBuffer(2, 1);
    std::string order;
    // The command keeps its own copy of the letter because it runs at the flush, long after the
    // argument of mark() is gone. The string is captured by reference and has to outlive the
    // flush.
    auto mark = [&](char c) { return [&order, c](RenderContext&) { order += c; }; };
    renderer.begin(fb.get());
    renderer.addCustom(0, mark('a'));
    renderer.addCustom(-1, mark('b'));
    renderer.addCustom(0, mark('c'));
    renderer.addCustom(2.5f, mark('d'));
    renderer.addCustom(-1, mark('e'));
    renderer.addCustom(std::nanf(""), mark('f')); // treated as 0
    renderer.end();
    EXPECT_EQ(order, ""); // nothing runs before the flush
    EXPECT_EQ(renderer.pendingCommands(), 6u);
    renderer.flush();
    // Lowest z first, and equal z in the order added: b and e at -1, then a, c and f at 0, then d
    // at 2.5. An unstable sort could swap letters within a group.
    EXPECT_EQ(order, "beacfd");
    EXPECT_EQ(renderer.pendingCommands(), 0u);
    EXPECT_EQ(renderer.stats().customDraws, 6u);

    // Draws obey the same order: the later z is painted on top.
    auto red = solidTexture(1, 1, {255, 0, 0, 255});
    auto blue = solidTexture(1, 1, {0, 0, 255, 255});
    render(renderer, fb.get(), [&](Renderer& r) {
        // Column 0 gets blue at z 1, then red at z 5, and ends red. Column 1 also gets the second
        // blue quad, which shares z 5 with red but was added later, so it ends blue.
        r.addQuad(5, kIdentity, quad(0, 0, 2, 1), state(red.get()));
        r.addQuad(1, kIdentity, quad(0, 0, 2, 1), state(blue.get()));
        r.addQuad(5, kIdentity, quad(1, 0, 1, 1), state(blue.get()));
    });
    eng::Image out = fb->readImage();
    EXPECT_EQ(out.pixel(0, 0), Color4B(255, 0, 0, 255));
    EXPECT_EQ(out.pixel(1, 0), Color4B(0, 0, 255, 255));
}

TEST(Renderer, NestedTargetsRunInTheOrderTheyEnded) {
    Renderer renderer;
    eng::RefPtr<RenderTarget> fb = RenderTarget::createFrameBuffer(1, 1);
    eng::RefPtr<RenderTarget> a = RenderTarget::create(1, 1);
    eng::RefPtr<RenderTarget> b = RenderTarget::create(1, 1);
    std::vector<std::string> log;
    // The suffix is worked out when the command runs, from the target the context is bound to at
    // that moment. It therefore shows where a command really landed, not where it was recorded.
    auto note = [&](std::string what) {
        return [&log, what](RenderContext& ctx) {
            log.push_back(what + (ctx.target().storedBottomRowFirst() ? "@rt" : "@fb"));
        };
    };
    renderer.begin(fb.get());
    renderer.addCustom(0, note("frame"));
    EXPECT_EQ(renderer.currentTarget(), fb.get());
    renderer.begin(a.get());
    renderer.addCustom(0, note("a"));
    renderer.begin(b.get());
    renderer.addCustom(0, note("b"));
    // Open targets stack up: the frame, a and b. Each end() closes the innermost one, so after two
    // of them the frame is current again.
    EXPECT_EQ(renderer.openTargets(), 3);
    renderer.end(); // b
    renderer.end(); // a
    EXPECT_EQ(renderer.currentTarget(), fb.get());
    renderer.flush(); // the frame is still open: only b and a run
    // b ended before a, so it runs first. A target nested in another is thus finished by the time
    // the outer one could draw its picture.
    EXPECT_EQ(log, (std::vector<std::string>{"b@rt", "a@rt"}));
    renderer.end();
    renderer.flush();
    EXPECT_EQ(log.back(), "frame@fb");
    EXPECT_EQ(renderer.openTargets(), 0);
    EXPECT_EQ(renderer.currentTarget(), nullptr);
}

TEST(Renderer, ClearIsQueuedAndBeginWithClearFillsFirst) {
    Renderer renderer;
    eng::RefPtr<RenderTarget> rt = RenderTarget::create(2, 2);
    renderer.clear(rt.get(), {1, 0, 0, 1});
    // The clear needs no begin/end pair, but it waits for the flush like any command, so the new
    // target still reads as transparent here.
    EXPECT_EQ(rt->readImage().pixel(0, 0), Color4B(0, 0, 0, 0));
    renderer.flush();
    EXPECT_EQ(rt->readImage().pixel(1, 1), Color4B(255, 0, 0, 255));

    // begin without clear keeps the picture; with clear, the clear comes before
    // every command, whatever its z.
    auto green = solidTexture(1, 1, {0, 255, 0, 255});
    renderer.begin(rt.get());
    // Quads have y pointing up while image rows count from the top, so this unit quad at the
    // origin covers pixel (0, 1) of the 2 x 2 target.
    renderer.addQuad(0, kIdentity, quad(0, 0, 1, 1), state(green.get()));
    renderer.end();
    renderer.flush();
    eng::Image out = rt->readImage();
    EXPECT_EQ(out.pixel(0, 1), Color4B(0, 255, 0, 255));
    EXPECT_EQ(out.pixel(1, 1), Color4B(255, 0, 0, 255));
    // Clear colours are fractions: 0.5 becomes 128 of 255. The green quad at z -100 would be wiped
    // out if the clear were sorted among the commands by z.
    renderer.beginWithClear(rt.get(), {0, 0, 0.5f, 0.5f});
    renderer.addQuad(-100, kIdentity, quad(0, 0, 1, 1), state(green.get()));
    renderer.end();
    renderer.flush();
    out = rt->readImage();
    EXPECT_EQ(out.pixel(0, 1), Color4B(0, 255, 0, 255));
    EXPECT_EQ(out.pixel(1, 0), Color4B(0, 0, 128, 128));
}

TEST(Renderer, CustomDrawsChangeStateForLaterCommandsAndMayDrawAtOnce) {
    Renderer renderer;
    eng::RefPtr<RenderTarget> rt = RenderTarget::create(3, 1);
    rt->fill({100, 100, 100, 200});
    auto grey = solidTexture(1, 1, {40, 40, 40, 80});
    renderer.begin(rt.get());
    // All commands here share z 0, so they run as added and the equation set now is in force for
    // the queued quad after it. With factors one and one that gives 100 - 40 = 60 and 200 - 80 =
    // 120.
    renderer.addCustom(
        0, [](RenderContext& ctx) { ctx.setBlendEquation(eng::BlendEquation::ReverseSubtract); });
    renderer.addQuad(0, kIdentity, quad(0, 0, 1, 1),
                     state(grey.get(), {eng::gl::kOne, eng::gl::kOne}));
    renderer.addCustom(0, [&](RenderContext& ctx) {
        // The equation stays set until something changes it, so without this line the quad drawn
        // next would be subtracted too.
        ctx.setBlendEquation(eng::BlendEquation::Add);
        // A node drawing with its own function, straight into the target.
        ctx.drawQuad(kIdentity, quad(1, 0, 1, 1), state(grey.get()));
        // This writes the pixel itself with no blending, hence the exact 1, 2, 3, 4 expected below
        // over the grey fill.
        ctx.pixels().setPixel(2, 0, {1, 2, 3, 4});
    });
    renderer.end();
    renderer.flush();
    eng::Image out = rt->readImage();
    EXPECT_EQ(out.pixel(0, 0), Color4B(60, 60, 60, 120)); // destination minus source
    EXPECT_EQ(out.pixel(1, 0),
              blendReference({40, 40, 40, 80}, {100, 100, 100, 200}, eng::BlendFunc()));
    EXPECT_EQ(out.pixel(2, 0), Color4B(1, 2, 3, 4));
}

TEST(Renderer, TargetsBegunDuringAFlushRunInTheSameFlush) {
    Renderer renderer;
    eng::RefPtr<RenderTarget> fb = RenderTarget::createFrameBuffer(1, 1);
    eng::RefPtr<RenderTarget> rt = RenderTarget::create(1, 1);
    auto red = solidTexture(1, 1, {255, 0, 0, 255});
    renderer.begin(fb.get());
    renderer.addCustom(0, [&](RenderContext&) {
        // The running flush has to notice work that is added while it walks its list. The new
        // target ends inside the callback, so the single outer flush must draw it and leave
        // nothing pending.
        renderer.begin(rt.get());
        renderer.addQuad(0, kIdentity, quad(0, 0, 1, 1), state(red.get()));
        renderer.end();
        renderer.flush(); // inside a flush: left to the running one
    });
    renderer.end();
    renderer.flush();
    EXPECT_EQ(rt->readImage().pixel(0, 0), Color4B(255, 0, 0, 255));
    EXPECT_EQ(renderer.pendingCommands(), 0u);
}

TEST(Renderer, BadInputIsDroppedWithALogLine) {
    testsupport::LogCapture log;
    Renderer renderer;
    auto red = solidTexture(1, 1, {255, 0, 0, 255});
    // No target is open, so there is no list to put the quad in, and the pending count stays at
    // zero.
    renderer.addQuad(0, kIdentity, quad(0, 0, 1, 1), state(red.get()));
    EXPECT_TRUE(log.contains("a quad outside begin/end: dropped"));
    EXPECT_EQ(renderer.pendingCommands(), 0u);
    renderer.end();
    EXPECT_TRUE(log.contains("end without begin"));
    // A null target opens nothing, so it needs no matching end().
    renderer.begin(nullptr);
    EXPECT_EQ(renderer.openTargets(), 0);

    eng::RefPtr<RenderTarget> rt = RenderTarget::create(2, 2);
    render(renderer, rt.get(), [&](Renderer& r) {
        r.addQuad(0, kIdentity, quad(0, 0, 2, 2), state(red.get(), {0x1234, eng::gl::kZero}));
        eng::Quad broken = quad(0, 0, 1, 1);
        // One NaN coordinate is enough to trigger the log line. This quad and the triangle below
        // lie in the bottom-left corner, away from pixel (0, 0), so the final check sees only the
        // red quad.
        broken.tl.position.x = std::nanf("");
        r.addQuad(0, kIdentity, broken, state(red.get()));
        const eng::Vertex v[3] = {{{0, 0}, {}, {}}, {{1, 0}, {}, {}}, {{0, 1}, {}, {}}};
        const uint16_t bad[3] = {0, 1, 7}; // an index past the vertices is skipped
        r.addTriangles(0, kIdentity, v, bad, state(nullptr));
    });
    EXPECT_TRUE(log.contains("unknown blend function (0x1234, 0x0)"));
    EXPECT_TRUE(log.contains("not a number"));
    // The unknown blend was drawn as premultiplied alpha.
    EXPECT_EQ(rt->readImage().pixel(0, 0), Color4B(255, 0, 0, 255));
}

} // namespace
