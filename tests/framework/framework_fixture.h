#pragma once
// Shared set-up of the framework tests: a fresh director on the fixed clock with
// one design point per frame pixel, a running scene, framework sprites made from
// plain textures, fingers driven through the view as the host sends them, and a
// recorder that writes every callback of a node into one log.
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/render_target.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "engine/view.h"
#include "framework/kv_base.h"
#include "framework/kv_sprite.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace frameworktest {

class FrameworkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Clock::instance().reset();
        director().reset();
        KVBase::globalMovingTouchId = -1;
        director().view().setFrameSize({768, 1024});
        director().view().setDesignResolutionSize(768, 1024, eng::ResolutionPolicy::ShowAll);
        scene = eng::Scene::create();
        director().runWithScene(scene);
        frames(1);
    }
    void TearDown() override {
        director().reset();
        KVBase::globalMovingTouchId = -1;
    }

    static eng::Director& director() { return eng::Director::instance(); }
    static void frames(int n = 1) { director().advanceFixedFrames(n); }
    static void advanceMs(int64_t ms) { eng::Clock::instance().advanceMicros(ms * 1000); }

    // A framework sprite showing a plain picture of the given size, centred on `at`.
    static KVSprite* box(eng::Node* parent, eng::Vec2 at, eng::Size size = {100, 50}) {
        eng::Texture* texture = eng::Texture::create(int(size.width), int(size.height));
        KVSprite* sprite = KVSprite::createWithTexture(texture);
        sprite->setPosition(at);
        if (parent) parent->addChild(sprite);
        return sprite;
    }

    // Fingers in design points (y up), through the view like host input.
    void down(intptr_t finger, eng::Vec2 p) {
        eng::Vec2 px = director().view().designToFrame(p);
        director().view().touchBegin(finger, px.x, px.y);
    }
    void move(intptr_t finger, eng::Vec2 p) {
        eng::Vec2 px = director().view().designToFrame(p);
        director().view().touchMove(finger, px.x, px.y);
    }
    void up(intptr_t finger, eng::Vec2 p) {
        eng::Vec2 px = director().view().designToFrame(p);
        director().view().touchEnd(finger, px.x, px.y);
    }
    void cancel(intptr_t finger, eng::Vec2 p) {
        eng::Vec2 px = director().view().designToFrame(p);
        director().view().touchCancel(finger, px.x, px.y);
    }
    void tap(eng::Vec2 p, intptr_t finger = 1) {
        down(finger, p);
        up(finger, p);
    }

    // Logs the touch-able, click, double click, touch-ended and cancelled callbacks
    // (which makes the node clickable).
    void recordClicks(KVBase* node, const std::string& label, bool doubleClick = false) {
        node->setOnTouchAble([this, label](eng::Node*, KVTouchEvent*) {
            log.push_back(label + ":touchAble");
            return true;
        });
        node->setOnClick(
            [this, label](eng::Node*, KVTouchEvent*) { log.push_back(label + ":click"); });
        if (doubleClick)
            node->setOnDoubleClick(
                [this, label](eng::Node*, KVTouchEvent*) { log.push_back(label + ":dblClick"); });
        node->setOnTouchEnded(
            [this, label](eng::Node*, KVTouchEvent*) { log.push_back(label + ":ended"); });
        node->setOnTouchCancelled(
            [this, label](eng::Node*, KVTouchEvent*) { log.push_back(label + ":cancelled"); });
    }
    // Logs will-move-to, moving and move-ended (which makes the node movable).
    void recordMoves(KVBase* node, const std::string& label) {
        node->setOnWillMoveTo([this, label](eng::Node*, KVTouchEvent*) {
            log.push_back(label + ":willMove");
            return true;
        });
        node->setOnMoving(
            [this, label](eng::Node*, KVTouchEvent*) { log.push_back(label + ":moving"); });
        node->setOnMoveEnded(
            [this, label](eng::Node*, KVTouchEvent*) { log.push_back(label + ":moveEnded"); });
    }

    eng::Scene* scene = nullptr;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Picture files for the tests, in a fresh folder that is the asset root, and a
// texture cache emptied before and after.
class PictureTest : public FrameworkTest {
  protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        eng::FileUtils::instance().setSearchPaths({});
        eng::FileUtils::instance().setAssetRoot(assets.str());
        eng::TextureCache::instance().removeAllTextures();
    }
    void TearDown() override {
        eng::TextureCache::instance().waitForAsyncLoads();
        frames(1);
        eng::TextureCache::instance().removeAllTextures();
        eng::FileUtils::instance().setAssetRoot("");
        FrameworkTest::TearDown();
    }
    // A one-colour picture of that size under the asset root.
    void writePicture(const std::string& name, int w, int h,
                      eng::Color4B colour = {255, 255, 255, 255}) const {
        eng::Image image(w, h);
        image.fill(colour);
        std::filesystem::create_directories(std::filesystem::path(assets.file(name)).parent_path());
        ASSERT_TRUE(image.saveToFile(assets.file(name)));
    }
    // Lets the background loads finish and their answers arrive.
    static void settleLoads() {
        eng::TextureCache::instance().waitForAsyncLoads();
        frames(1);
    }

    testsupport::TempDir assets;
};

// Draws a tree into a w x h frame buffer, one pixel per point, upright.
inline eng::Image renderTree(eng::Node* root, int w, int h) {
    eng::Renderer renderer;
    eng::RefPtr<eng::RenderTarget> fb = eng::RenderTarget::createFrameBuffer(w, h);
    renderer.beginWithClear(fb.get(), {0, 0, 0, 0});
    root->visit(renderer, eng::AffineTransform::identity(), eng::kFlagTransformDirty);
    renderer.end();
    renderer.flush();
    return fb->readImage();
}

} // namespace frameworktest
