#include "draw_fixtures.h"
#include "engine/audio_engine.h"
#include "engine/frame_renderer.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "engine/view.h"
#include "engine_fixture.h"
#include "render_fixtures.h"
#include "support/sound_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using drawtest::picture;
using eng::Color4B;
using eng::FrameRenderer;
using eng::RefPtr;

class FrameRendererTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        FrameRenderer::instance().attach(); // the director reset dropped the hook
    }
    static FrameRenderer& frameRenderer() { return FrameRenderer::instance(); }

    // A scene with a 2 x 2 design-point square of the colour at (x, y).
    eng::Scene* sceneWithSquare(Color4B colour, float x, float y) {
        eng::Scene* scene = eng::Scene::create();
        auto t = eng::Texture::create(picture(2, 2, [&](int, int) { return colour; }));
        t->setFilter(eng::TextureFilter::Nearest);
        eng::Sprite* s = eng::Sprite::createWithTexture(t);
        s->setAnchorPoint({0, 0});
        s->setPosition(x, y);
        scene->addChild(s);
        return scene;
    }
};

TEST_F(FrameRendererTest, EveryTickDrawsTheRunningSceneInDevicePixels) {
    // A 20 x 40 frame over a 10 x 24 design area, no border: scale 2, the design
    // area 20 x 48 centred, so 4 pixels are cropped at the top and the bottom (the
    // visible area starts at design y 2).
    director().view().setFrameSize({20, 40});
    director().view().setDesignResolutionSize(10, 24, eng::ResolutionPolicy::NoBorder);
    director().runWithScene(sceneWithSquare({0, 255, 0, 255}, 1, 3));
    const uint64_t before = frameRenderer().framesRendered();
    int heard = 0;
    int id = frameRenderer().addFrameListener([&](const eng::RenderTarget& frame) {
        ++heard;
        EXPECT_EQ(frame.pixelsWide(), 20);
    });
    frames(2);
    frameRenderer().removeFrameListener(id);
    EXPECT_EQ(frameRenderer().framesRendered(), before + 2);
    EXPECT_EQ(heard, 2);

    eng::Image frame = frameRenderer().readFrame();
    ASSERT_EQ(frame.width(), 20);
    ASSERT_EQ(frame.height(), 40);
    // Design (1..3, 3..5) is pixels x 2..6 and, from the bottom, 2..6: rows 34..37.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 34 && y < 38;
            ASSERT_EQ(frame.pixel(x, y), inside ? Color4B(0, 255, 0, 255) : Color4B(0, 0, 0, 255))
                << x << ", " << y;
        }

    // A capture draws the same picture without touching the frame buffer.
    eng::Image shot = frameRenderer().captureScreen();
    EXPECT_TRUE(shot == frame);
}

TEST_F(FrameRendererTest, WithoutAFrameTheDefaultPhoneIsCovered) {
    director().view().setDesignResolutionSize(768, 1363, eng::ResolutionPolicy::NoBorder);
    EXPECT_EQ(frameRenderer().framePixels(), eng::Size(1080, 1920));
    const eng::Projection p = frameRenderer().projectionFor({1080, 1920});
    EXPECT_NEAR(p.scale, 1920.0f / 1363, 1e-5);
    EXPECT_NEAR(p.origin.x, (768 - 1080 / p.scale) / 2, 1e-3);
    director().runWithScene(eng::Scene::create());
    frames(1);
    EXPECT_EQ(frameRenderer().frameBuffer()->pixelsWide(), 1080);
    EXPECT_EQ(frameRenderer().frameBuffer()->pixelsHigh(), 1920);
}

TEST_F(FrameRendererTest, TheFadeDrawsItsColourOverTheScenes) {
    director().view().setFrameSize({4, 4});
    director().view().setDesignResolutionSize(4, 4, eng::ResolutionPolicy::NoBorder);
    director().runWithScene(sceneWithSquare({255, 0, 0, 255}, 0, 0));
    frames(1);
    EXPECT_EQ(frameRenderer().readFrame().pixel(0, 3), Color4B(255, 0, 0, 255));
    director().replaceScene(eng::TransitionFade::create(
        1.0f, sceneWithSquare({0, 0, 255, 255}, 2, 2), {255, 255, 255}));
    frames(31); // half-way: the white is at its strongest
    const Color4B middle = frameRenderer().readFrame().pixel(3, 3);
    EXPECT_GE(middle.r, 245);
    EXPECT_EQ(middle.r, middle.g);
    EXPECT_EQ(middle.a, 255);
    frames(40); // after the hand-over: the new scene alone
    eng::Image end = frameRenderer().readFrame();
    EXPECT_EQ(end.pixel(0, 3), Color4B(0, 0, 0, 255));
    EXPECT_EQ(end.pixel(2, 0), Color4B(0, 0, 255, 255));
}

TEST_F(FrameRendererTest, SoundsCallBackFromTheTickWithoutAnyoneUpdatingThem) {
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::writeSound(dir.file("beep.wav"), 0.1));
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    const int id = audio.play(dir.file("beep.wav"));
    ASSERT_NE(id, eng::AudioEngine::kInvalidId);
    int finished = 0;
    audio.setFinishCallback(id, [&](int, const std::string&) { ++finished; });
    frames(3);
    EXPECT_EQ(audio.state(id), eng::AudioState::Playing);
    frames(10);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(audio.state(id), eng::AudioState::None);
}

} // namespace
