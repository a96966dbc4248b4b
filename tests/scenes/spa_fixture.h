#pragma once
// The spa on the fixed clock, built from the sample pack as the loading screen
// builds it, in a phone-sized frame (or a tablet's): the player's store in a
// folder of the test's own, sounds written down instead of played, the Java
// side recording what it is asked. Fingers go through the view in design
// points, one move per frame, as the headless player sends them.
#include "data/common_sound.h"
#include "data/config_language_setting.h"
#include "data/m_utils.h"
#include "data/sound_template.h"
#include "engine/audio_engine.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/recording_audio_output.h"
#include "engine/render_texture.h"
#include "engine/scene.h"
#include "engine/texture_cache.h"
#include "engine/transition.h"
#include "engine/user_defaults.h"
#include "engine/view.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_base.h"
#include "platform/kv_utils.h"
#include "scenes/spa/p002.h"
#include "shell/loading.h"
#include "shell/praise_counter.h"
#include "shell/screen_scale.h"
#include "support/game_world_test.h"
#include "support/recording_java_side.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace spatest {

using eng::Vec2;

// Where things are on the phone's screen with the face zoomed in (design points).
inline const Vec2 kPimples[] = {{344, 805}, {424, 810}, {289, 635},
                                {479, 640}, {419, 620}, {379, 512}};
inline const Vec2 kHairs[] = {{286, 770}, {352, 772}, {416, 772}, {482, 770}};
// The strip spots of the legs (design points, the face not zoomed).
inline const Vec2 kSpots[] = {{326, 560}, {326, 410}, {442, 560}, {442, 410}};

class SpaTest : public testsupport::GameWorldTest {
  protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        setFrame(540, 960);
    }
    void TearDown() override {
        GameWorldTest::TearDown();
        setFrame(768, 1363);
    }

    static void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            eng::TextureCache::instance().waitForAsyncLoads();
            director().advanceFixedFrames(1);
        }
    }
    static void seconds(double s) { frames(static_cast<int>(std::lround(s * 60))); }
    static void setFrame(float width, float height) {
        director().view().setFrameSize({width, height});
        director().view().setDesignResolutionSize(768, 1363, eng::ResolutionPolicy::NoBorder);
        updateScreenScale();
    }

    // The spa as the loading screen makes it, running and past its entering
    // transition (the story has begun).
    P002* open() {
        eng::RefPtr<eng::Node> node = Loading::createNextSceneNode(kGameSpa, nullptr);
        room = dynamic_cast<P002*>(node.get());
        EXPECT_NE(room, nullptr);
        if (!room) return nullptr;
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(room);
        director().runWithScene(scene);
        frames(1);
        return room;
    }
    // Until the story has been told (its voice ends, or it is tapped away).
    void skipStory() {
        seconds(1.6);
        KVLayerJson* story = room->getStoryLayer();
        if (story && story->isEnabled()) tapAt(centreOf(story));
        seconds(0.3);
    }
    // The spa with the face zoomed in and the dish of cleansers in.
    void openFace() {
        open();
        skipStory();
        tap(room->layoutNode("circle001"));
        seconds(1);
    }
    void openLegs() {
        open();
        skipStory();
        tap(room->layoutNode("circle002"));
        seconds(0.5);
    }

    // ---- fingers, in design points ----
    void down(Vec2 p) {
        const Vec2 px = director().view().designToFrame(p);
        director().view().touchBegin(1, px.x, px.y);
    }
    void moveTo(Vec2 p) {
        const Vec2 px = director().view().designToFrame(p);
        director().view().touchMove(1, px.x, px.y);
    }
    void up(Vec2 p) {
        const Vec2 px = director().view().designToFrame(p);
        director().view().touchEnd(1, px.x, px.y);
    }
    void tapAt(Vec2 p) {
        down(p);
        frames(6);
        up(p);
        frames(1);
    }
    // Down at `from`, one move a frame to `to` for `n` frames, up there.
    void drag(Vec2 from, Vec2 to, int n = 30) {
        down(from);
        frames(1);
        for (int i = 1; i <= n; ++i) {
            moveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(n)));
            frames(1);
        }
        up(to);
        frames(1);
    }
    // Down at `from`, moves through every point, up at the last.
    void stroke(Vec2 from, const std::vector<Vec2>& through, int framesEach = 20) {
        down(from);
        frames(1);
        Vec2 at = from;
        for (const Vec2& next : through) {
            for (int i = 1; i <= framesEach; ++i) {
                moveTo(at + (next - at) * (static_cast<float>(i) / static_cast<float>(framesEach)));
                frames(1);
            }
            at = next;
        }
        up(at);
        frames(1);
    }
    static Vec2 worldOf(const eng::Node* node) { return MUtils::getWorldPosition(node); }
    void tap(const eng::Node* node) {
        ASSERT_NE(node, nullptr);
        tapAt(centreOf(node));
    }
    // Drags a tool from where it lies to a point.
    void dragTool(const std::string& name, Vec2 to, int n = 60) {
        eng::Node* tool = room->layoutNode(name);
        ASSERT_NE(tool, nullptr) << name;
        drag(centreOf(tool), to, n);
    }

    int collected() const { return room->stars().collected(); }

    // The painted mask's pixel (premultiplied) under a world point.
    eng::Color4B maskPixel(Vec2 world) const {
        MDrawing* drawing = room->getMaskDrawing();
        if (!drawing || !drawing->getRender() || !room->getModel()) return {};
        const eng::Image picture = drawing->getRender()->newImage();
        const Vec2 p =
            room->getModel()->convertToNodeSpace(world) - drawing->getDrawingRect().origin;
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return {};
        return picture.pixel(x, picture.height() - 1 - y);
    }
    // Ticks until the face step is `step`, at most `limit` seconds.
    bool waitForFaceStep(int step, double limit = 6) {
        for (int i = 0; i < limit * 60 && room->getFaceStep() != step; ++i)
            frames(1);
        return room->getFaceStep() == step;
    }
    // Step 1 done with foam rubbed on and rinsed off, the pimple tray in.
    void cleanFace() {
        tap(room->dishItem("cleanser001"));
        seconds(0.3);
        drag({260, 560}, {500, 560}, 60);
        seconds(0.5);
        drag(centreOf(room->layoutNode("shower")), {240, 760}, 120);
        seconds(0.5);
    }
    // Step 2 done: every pimple marked with the pimple tool.
    void markPimples() {
        for (const Vec2& at : kPimples) {
            dragTool("trasing", at, 90);
            seconds(0.3);
        }
        seconds(0.3);
    }

    P002* room = nullptr;
};

} // namespace spatest
