// Render targets: the row order of what they store, reading back, being given pixels.
#include "engine/renderer.h"
#include "render_fixtures.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {
using eng::Color4B;
using eng::Renderer;
using eng::RenderTarget;
using namespace rendertest;

const eng::AffineTransform kIdentity;
const Color4B kRed{255, 0, 0, 255};
const Color4B kNone{0, 0, 0, 0};

// Red over design points (0, 0)-(2, 1): the bottom-left corner, y up.
void drawCorner(Renderer& renderer, RenderTarget* target) {
    auto red = solidTexture(1, 1, kRed);
    render(renderer, target,
           [&](Renderer& r) { r.addQuad(0, kIdentity, quad(0, 0, 2, 1), state(red.get())); });
}

TEST(RenderTarget, RenderTextureIsStoredBottomRowFirstAndReadsBackUpright) {
    Renderer renderer;
    eng::RefPtr<RenderTarget> rt = RenderTarget::create(4, 3);
    ASSERT_TRUE(rt);
    EXPECT_TRUE(rt->storedBottomRowFirst());
    drawCorner(renderer, rt.get());

    eng::Image stored = rt->storedImage();
    EXPECT_EQ(stored.pixel(0, 0), kRed); // the bottom row comes first
    EXPECT_EQ(stored.pixel(1, 0), kRed);
    EXPECT_EQ(stored.pixel(0, 2), kNone);
    EXPECT_EQ(rt->texture()->image(), stored);

    eng::Image upright = rt->readImage();
    EXPECT_EQ(upright.pixel(0, 2), kRed); // the bottom row is last, as in a picture
    EXPECT_EQ(upright.pixel(1, 2), kRed);
    EXPECT_EQ(upright.pixel(2, 2), kNone);
    EXPECT_EQ(upright.pixel(0, 0), kNone);

    eng::Image into(1, 1);
    rt->readImage(into);
    EXPECT_EQ(into, upright);

    // The frame buffer keeps pictures top row first: stored and read back alike.
    eng::RefPtr<RenderTarget> fb = RenderTarget::createFrameBuffer(4, 3);
    EXPECT_FALSE(fb->storedBottomRowFirst());
    drawCorner(renderer, fb.get());
    EXPECT_EQ(fb->readImage(), upright);
    EXPECT_EQ(fb->storedImage(), upright);
}

TEST(RenderTarget, ItsTextureShowsUpsideDownUnlessTheSpriteFlipsIt) {
    Renderer renderer;
    eng::RefPtr<RenderTarget> rt = RenderTarget::create(4, 3);
    drawCorner(renderer, rt.get());
    eng::RefPtr<RenderTarget> fb = RenderTarget::createFrameBuffer(4, 3);
    render(renderer, fb.get(),
           [&](Renderer& r) { r.addQuad(0, kIdentity, quad(0, 0, 4, 3), state(rt->texture())); });
    EXPECT_EQ(fb->readImage().pixel(0, 0), kRed); // the corner landed at the top
    render(renderer, fb.get(), [&](Renderer& r) {
        // Flipped vertically: texture row 0 at the bottom edge.
        r.addQuad(0, kIdentity, quad(0, 0, 4, 3, {255, 255, 255, 255}, 0, 1, 1, 0),
                  state(rt->texture()));
    });
    EXPECT_EQ(fb->readImage(), rt->readImage());
}

TEST(RenderTarget, GivenPixelsFromAnImage) {
    eng::Image picture(3, 2);
    picture.setPixel(0, 0, {1, 2, 3, 4});
    picture.setPixel(2, 1, {5, 6, 7, 8});
    eng::RefPtr<RenderTarget> rt = RenderTarget::create(5, 5);
    const uint64_t before = rt->texture()->version();
    ASSERT_TRUE(rt->setImage(picture));
    EXPECT_GT(rt->texture()->version(), before);
    EXPECT_EQ(rt->pixelsWide(), 3); // takes the picture's size
    EXPECT_EQ(rt->readImage(), picture);
    EXPECT_EQ(rt->storedImage(), picture.flippedVertical());
    ASSERT_TRUE(rt->setStoredImage(picture));
    EXPECT_EQ(rt->readImage(), picture.flippedVertical());

    testsupport::LogCapture log;
    EXPECT_FALSE(rt->setImage(eng::Image()));
    EXPECT_EQ(rt->pixelsWide(), 3);
    EXPECT_FALSE(RenderTarget::create(0, 4));
    EXPECT_TRUE(log.contains("cannot make a 0x4 target"));
}

TEST(RenderTarget, SavesTheUprightPicture) {
    testsupport::TempDir dir;
    Renderer renderer;
    eng::RefPtr<RenderTarget> rt = RenderTarget::create(4, 3);
    drawCorner(renderer, rt.get());
    ASSERT_TRUE(rt->saveToFile(dir.file("shot.png")));
    EXPECT_EQ(eng::Image::loadFile(dir.file("shot.png"), eng::AlphaMode::Straight).pixel(0, 2),
              kRed);
}

TEST(RenderTarget, NoBorderProjection) {
    // A 1536 x 2048 frame: scale 2, 768 x 1024 visible, half the cropped height below.
    eng::Projection p = eng::Projection::noBorder({768, 1363}, {1536, 2048});
    EXPECT_FLOAT_EQ(p.scale, 2.0f);
    EXPECT_FLOAT_EQ(p.visibleSize({1536, 2048}).height, 1024.0f);
    EXPECT_FLOAT_EQ(p.origin.x, 0.0f);
    EXPECT_FLOAT_EQ(p.origin.y, (1363.0f - 1024.0f) / 2);
    // The phone: 1080 x 1920 crops a little of the width.
    eng::Projection phone = eng::Projection::noBorder({768, 1363}, {1080, 1920});
    EXPECT_NEAR(phone.scale, 1920.0 / 1363, 1e-6);
    EXPECT_NEAR(phone.origin.x, (768 - 1080 / phone.scale) / 2, 1e-4);
    EXPECT_FLOAT_EQ(phone.origin.y, 0.0f);

    // Drawing through it: design (1, 1)-(2, 2) at scale 2 from origin (1, 1) is the
    // bottom-left 2 x 2 device pixels.
    Renderer renderer;
    eng::RefPtr<RenderTarget> fb = RenderTarget::createFrameBuffer(4, 4);
    fb->setProjection({2, {1, 1}});
    auto red = solidTexture(1, 1, kRed);
    render(renderer, fb.get(),
           [&](Renderer& r) { r.addQuad(0, kIdentity, quad(1, 1, 1, 1), state(red.get())); });
    eng::Image out = fb->readImage();
    int red4 = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            red4 += out.pixel(x, y) == kRed && x < 2 && y >= 2;
    EXPECT_EQ(red4, 4);
    EXPECT_EQ(out.pixel(2, 2), kNone);
    EXPECT_EQ(out.pixel(0, 1), kNone);
}

TEST(RenderTarget, DrawingATargetIntoItselfReadsThePictureBefore) {
    const Color4B colors[4] = {kRed, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 255}};
    for (bool own : {false, true}) {
        Renderer renderer;
        renderer.backend().setOwnKernelsOnly(own);
        eng::RefPtr<RenderTarget> rt = RenderTarget::create(4, 1);
        eng::Image row(4, 1);
        for (int x = 0; x < 4; ++x)
            row.setPixel(x, 0, colors[x]);
        rt->setImage(row);
        renderer.begin(rt.get());
        // Shifted right by one pixel: each pixel takes its left neighbour as it was
        // before this draw, not as the draw has just written it.
        renderer.addQuad(0, eng::AffineTransform::translation(1, 0), quad(0, 0, 4, 1),
                         state(rt->texture(), eng::BlendFunc::disabled()));
        renderer.end();
        renderer.flush();
        eng::Image out = rt->readImage();
        EXPECT_EQ(out.pixel(0, 0), colors[0]);
        EXPECT_EQ(out.pixel(1, 0), colors[0]);
        EXPECT_EQ(out.pixel(2, 0), colors[1]);
        EXPECT_EQ(out.pixel(3, 0), colors[2]);
    }
}

} // namespace
