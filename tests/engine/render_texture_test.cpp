/*
 * Draws sprites into render textures and compares the pixels that come back, exactly except for
 * JPEG. Drawing goes between begin (or beginWithClear) and end. Results are read either through
 * the texture itself, which finishes queued drawing and gives the picture upright, or through its
 * target, whose stored rows run bottom first and show what has been drawn so far. Blend results
 * are checked against a reference computed separately from the two input pictures. The last test
 * uses the engine's own renderer and a running scene instead of the fixture's renderer, to check
 * the order of work within one frame.
 */
#include "draw_fixtures.h"
#include "engine/file_utils.h"
#include "engine/frame_renderer.h"
#include "engine/render_texture.h"
#include "engine/sprite.h"
#include "engine/view.h"
#include "engine_fixture.h"
#include "render_fixtures.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using drawtest::picture;
using drawtest::renderTree;
using eng::Color4B;
using eng::RefPtr;
using eng::RenderTexture;
using rendertest::blendReference;

const Color4B kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kNone(0, 0, 0, 0);

// A picture whose top half is red and bottom half blue.
eng::Image redOverBlue(int w, int h) {
    // Row 0 is the top. The halving is integer division, so an odd height gives the extra row to
    // blue: with h = 5, rows 0 and 1 are red and rows 2 to 4 blue.
    return picture(w, h, [h](int, int y) { return y < h / 2 ? kRed : kBlue; });
}

// The fixture has a renderer of its own, so a test can count and flush pending commands without
// touching the engine's renderer.
class RenderTextureTest : public enginetest::EngineTest {
  protected:
    RefPtr<RenderTexture> make(int w, int h) {
        // The result is used without a null check, so sizes must be valid; the test of refused
        // sizes calls create directly.
        RefPtr<RenderTexture> rt = RenderTexture::create(w, h);
        rt->setRenderer(&renderer);
        return rt;
    }
    eng::Sprite* spriteOf(const eng::Image& image) {
        auto t = eng::Texture::create(image);
        // Nearest filtering copies texels unmixed, which the exact comparisons rely on. With the
        // anchor at (0, 0), the sprite's position is its bottom-left corner.
        t->setFilter(eng::TextureFilter::Nearest);
        eng::Sprite* s = eng::Sprite::createWithTexture(t);
        s->setAnchorPoint({0, 0});
        return s;
    }
    eng::Renderer renderer;
};

TEST_F(RenderTextureTest, ReadBackIsUprightWhileThePixelsAreStoredBottomFirst) {
    RefPtr<RenderTexture> rt = make(4, 6);
    RefPtr<eng::Sprite> s = spriteOf(redOverBlue(4, 6));
    rt->beginWithClear(0, 0, 0, 0);
    rt->renderNode(s.get());
    rt->end();
    eng::Image upright = rt->newImage();
    eng::Image stored = rt->target()->storedImage();
    EXPECT_EQ(upright.pixel(0, 0), kRed);
    EXPECT_EQ(upright.pixel(0, 5), kBlue);
    EXPECT_EQ(stored.pixel(0, 0), kBlue); // the bottom row first
    EXPECT_TRUE(upright == redOverBlue(4, 6));

    // Into an existing picture of another size: it takes the texture's size.
    eng::Image into(1, 1, true);
    rt->readImage(into);
    EXPECT_TRUE(into == upright);

    // Its sprite shows it upright: flipped, as the engine does.
    EXPECT_TRUE(rt->sprite()->isFlippedY());
    RefPtr<eng::Node> root = eng::Node::create();
    root->addChild(rt.get());
    rt->setPosition(2, 3); // the sprite is centred on the node's origin
    EXPECT_TRUE(renderTree(root.get(), 4, 6) == upright);

    // A sprite made from the texture directly shows the stored order.
    RefPtr<eng::Sprite> raw = eng::Sprite::createWithTexture(rt->texture());
    raw->setAnchorPoint({0, 0});
    EXPECT_TRUE(renderTree(raw.get(), 4, 6) == stored);
}

TEST_F(RenderTextureTest, ThePaintingBlendsComputeExactly) {
    // The picture painted on, and a brush with every alpha it needs.
    const eng::Image under = picture(16, 4, [](int x, int y) {
        // Alpha falls by row: 255, 195, 135, 75. Colours are multiplied by it here because the
        // blends below expect premultiplied pixels.
        const uint8_t a = uint8_t(255 - y * 60);
        return Color4B(eng::mulUn8(200, a), eng::mulUn8(uint8_t(x * 16), a), eng::mulUn8(40, a), a);
    });
    const eng::Image brush = picture(16, 4, [](int x, int y) {
        // x * 17 runs from 0 to exactly 255 over the 16 columns, so both the fully clear and the
        // fully opaque brush are covered.
        const uint8_t a = uint8_t(x * 17);
        return Color4B(eng::mulUn8(uint8_t(60 + y * 40), a), eng::mulUn8(90, a),
                       eng::mulUn8(250, a), a);
    });
    struct Case {
        const char* name;
        eng::BlendFunc blend;
    };
    // Normal adds the brush to what its alpha leaves of the picture, erase keeps just that
    // remainder, and mask keeps the part under the brush. For column 5 (alpha 85) on row 0 (alpha
    // 255), the resulting alphas are 85 + 170 = 255, 170 and 85.
    for (Case c : {Case{"normal", {eng::gl::kOne, eng::gl::kOneMinusSrcAlpha}},
                   Case{"erase", {eng::gl::kZero, eng::gl::kOneMinusSrcAlpha}},
                   Case{"mask", {eng::gl::kZero, eng::gl::kSrcAlpha}}}) {
        RefPtr<RenderTexture> rt = make(16, 4);
        ASSERT_TRUE(rt->setImage(under));
        EXPECT_TRUE(rt->newImage() == under); // given its pixels from a picture
        eng::Sprite* s = spriteOf(brush);
        s->setBlendFunc(c.blend);
        // Plain begin keeps the pixels from setImage as the blend destination; beginWithClear
        // would wipe them first.
        rt->begin();
        rt->renderNode(s);
        rt->end();
        eng::Image out = rt->newImage();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(out.pixel(x, y),
                          blendReference(brush.pixel(x, y), under.pixel(x, y), c.blend))
                    << c.name << " at " << x << ", " << y;
    }
}

TEST_F(RenderTextureTest, ARenderTextureDrawnIntoAnotherWithEachBlend) {
    // As the masked drawing layer does: the canvas (a render texture) drawn through its
    // sprite onto the picture with the erase, the mask and the normal blend.
    RefPtr<RenderTexture> canvas = make(8, 8);
    canvas->setImage(picture(8, 8, [](int x, int) {
        // The largest alpha is 7 * 36 = 252, which fits the byte. Equal channels make a
        // premultiplied white of varying strength.
        const uint8_t a = uint8_t(x * 36);
        return Color4B(a, a, a, a);
    }));
    const eng::Image under = redOverBlue(8, 8);
    for (eng::BlendFunc blend : {eng::BlendFunc{eng::gl::kZero, eng::gl::kOneMinusSrcAlpha},
                                 eng::BlendFunc{eng::gl::kZero, eng::gl::kSrcAlpha},
                                 eng::BlendFunc{eng::gl::kOne, eng::gl::kOneMinusSrcAlpha}}) {
        RefPtr<RenderTexture> target = make(8, 8);
        target->setImage(under);
        // The canvas draws through its sprite, so the blend has to be set there and not on the
        // node.
        canvas->sprite()->setBlendFunc(blend);
        // The sprite is centred on the node's origin, so (4, 4) lays the 8 x 8 canvas exactly over
        // the target.
        canvas->setPosition(4, 4);
        target->begin();
        target->renderNode(canvas.get());
        target->end();
        eng::Image out = target->newImage();
        const eng::Image stroke = canvas->newImage();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(out.pixel(x, y),
                          blendReference(stroke.pixel(x, y), under.pixel(x, y), blend))
                    << blend.src << "/" << blend.dst << " at " << x << ", " << y;
    }
}

TEST_F(RenderTextureTest, QueuedDrawingWaitsForTheFlushAndKeepsItsOrder) {
    RefPtr<RenderTexture> rt = make(2, 2);
    // From here on, end leaves the commands waiting in the renderer.
    rt->setQueued(true);
    eng::Sprite* red = spriteOf(picture(2, 2, [](int, int) { return kRed; }));
    eng::Sprite* blue = spriteOf(picture(1, 1, [](int, int) { return kBlue; }));
    rt->beginWithClear(0, 0, 0, 0);
    rt->renderNode(red);
    rt->end();
    rt->begin();
    rt->renderNode(blue);
    rt->end();
    EXPECT_EQ(rt->target()->storedImage().pixel(0, 0), kNone); // nothing yet
    EXPECT_EQ(renderer.pendingCommands(), 2u);
    rt->flush();
    eng::Image out = rt->target()->readImage();
    // The 1 x 1 blue sprite sits in the bottom-left corner, which is row 1 of the upright 2 x 2
    // picture. Red survives beside and above it.
    EXPECT_EQ(out.pixel(0, 1), kBlue); // the second drawing over the first
    EXPECT_EQ(out.pixel(1, 0), kRed);

    rt->clear(0, 1, 0, 1);
    // Reading the target directly does not run the queued clear, so the corner is still blue;
    // newImage on the next line does run it.
    EXPECT_EQ(rt->target()->storedImage().pixel(0, 0), kBlue);
    EXPECT_EQ(rt->newImage().pixel(0, 0), Color4B(0, 255, 0, 255)); // reading finishes it
    rt->setQueued(false);
    // With queueing off the clear takes effect at once, and even the direct read sees it.
    rt->clear(0, 0, 0, 0);
    EXPECT_EQ(rt->target()->storedImage().pixel(0, 0), kNone);
}

TEST_F(RenderTextureTest, NodesKeepTheirOwnTransformAndMisuseIsLogged) {
    RefPtr<RenderTexture> rt = make(6, 6);
    RefPtr<eng::Sprite> s = spriteOf(picture(2, 2, [](int, int) { return kRed; }));
    s->setPosition(3, 1);
    rt->beginWithClear(0, 0, 1, 1);
    rt->renderNode(s.get());
    rt->end();
    eng::Image out = rt->newImage();
    EXPECT_EQ(out.pixel(3, 4), kRed); // (3..5, 1..3) in points, y up: rows 3 and 4
    EXPECT_EQ(out.pixel(3, 3), kRed);
    // The left, lower and upper neighbours must keep the clear colour, which catches a sprite
    // placed one pixel off.
    EXPECT_EQ(out.pixel(2, 4), kBlue);
    EXPECT_EQ(out.pixel(3, 5), kBlue);
    EXPECT_EQ(out.pixel(3, 2), kBlue);

    testsupport::LogCapture log;
    // No begin is open at this point, so both this call and the end below are misuse that must be
    // logged.
    rt->renderNode(s.get());
    EXPECT_TRUE(log.contains("outside begin and end"));
    rt->end();
    EXPECT_TRUE(log.contains("end without its begin"));
    EXPECT_EQ(RenderTexture::create(0, 4), nullptr);
    EXPECT_EQ(RenderTexture::create(100000, 100000), nullptr);
    EXPECT_TRUE(log.contains("too large"));
}

TEST_F(RenderTextureTest, SavesPngAndJpegPictures) {
    testsupport::TempDir dir;
    RefPtr<RenderTexture> rt = make(8, 6);
    rt->setImage(redOverBlue(8, 6));
    ASSERT_TRUE(rt->saveToFile(dir.file("shot.png")));
    EXPECT_TRUE(eng::Image::loadFile(dir.file("shot.png")) == redOverBlue(8, 6));
    ASSERT_TRUE(rt->saveToFile(dir.file("shot.jpg"), false));
    eng::Image jpeg = eng::Image::loadFile(dir.file("shot.jpg"));
    ASSERT_EQ(jpeg.width(), 8);
    // JPEG is lossy, so these check just the dominant channel, on the outermost rows, away from
    // the colour change between rows 2 and 3.
    EXPECT_GT(jpeg.pixel(4, 0).r, 200);
    EXPECT_GT(jpeg.pixel(4, 5).b, 200);
    EXPECT_EQ(
        eng::Image::detectFormat(eng::FileUtils::instance().getDataFromFile(dir.file("shot.jpg"))),
        eng::ImageFormat::Jpeg);
    // A relative name goes into the writable folder.
    ASSERT_TRUE(rt->saveToFile("render-texture-test.png"));
    // This file lies outside the temporary folder, so the test has to remove it itself.
    const std::string written = eng::FileUtils::instance().writePathFor("render-texture-test.png");
    EXPECT_FALSE(eng::Image::loadFile(written).empty());
    eng::FileUtils::instance().removeFile(written);
    testsupport::LogCapture log;
    EXPECT_FALSE(rt->saveToFile(dir.file("shot.gif")));
}

TEST_F(RenderTextureTest, DrawingDuringAFrameIsFinishedBeforeTheFrameShowsIt) {
    // A node paints into a render texture from its update; the same frame shows it.
    eng::FrameRenderer::instance().attach();
    // Frame and design sizes are equal, so one point is one pixel.
    director().view().setFrameSize({4, 4});
    director().view().setDesignResolutionSize(4, 4, eng::ResolutionPolicy::NoBorder);
    eng::Scene* scene = runScene();
    RefPtr<RenderTexture> rt = RenderTexture::create(4, 4); // on the engine renderer
    rt->setPosition(2, 2);
    scene->addChild(rt.get());
    // Queued drawing is still pending when the callback returns, so the frame has to run it before
    // drawing the node that shows the texture.
    rt->setQueued(true);
    eng::Sprite* red = spriteOf(picture(4, 4, [](int, int) { return kRed; }));
    // The callback captures rt and red by reference, so both locals must outlive the frame run
    // below.
    rt->schedule(
        [&](float) {
            rt->beginWithClear(0, 0, 0, 0);
            rt->renderNode(red);
            rt->end();
        },
        "paint");
    // A single frame is run on purpose: a picture that arrived one frame late would fail the
    // check.
    frames(1);
    EXPECT_EQ(eng::FrameRenderer::instance().readFrame().pixel(1, 1), kRed);
}

} // namespace
