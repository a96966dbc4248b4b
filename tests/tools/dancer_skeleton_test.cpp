// The dancer of the sample pack through the game's skeleton node: every operation the node
// offers finds what it needs in it.
#include "engine/director.h"
#include "engine/render_target.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/texture_cache.h"
#include "framework/kv_skeleton_animation.h"
#include "framework/kv_skeleton_data_cache.h"
#include "pack/area_registry.h"
#include "pack/pack.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {
using namespace assetgen;

// Gives each test its own copy of the dancer: SetUp produces the area into a temp folder and loads
// the node from there, so a test may swap attachments or paint into pages without changing what
// the next one sees.
class DancerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Director::instance().reset();
        Pack pack;
        describeAreas(pack, "showcase_dancer");
        ASSERT_TRUE(pack.produce([&](const std::string& path, const Bytes& bytes) {
            // The produced paths contain folders, and ofstream does not create them.
            std::filesystem::create_directories(
                std::filesystem::path(dir.file(path)).parent_path());
            std::ofstream(dir.file(path), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }));
        // Installed only now, so lines logged while the pack is produced do not count; those
        // logged while the node loads each become a failure.
        testsupport::LogCapture log;
        node = KVSkeletonAnimation::createWithFile(file("dancer"));
        ASSERT_TRUE(node);
        // Read without a complaint.
        for (const std::string& line : log.lines())
            ADD_FAILURE() << line;
    }
    void TearDown() override {
        // The node goes first, so the fixture no longer holds skeleton data or textures when the
        // caches are emptied.
        node = nullptr;
        KVSkeletonDataCache::getInstance()->removeAllSkeletonData();
        eng::TextureCache::instance().removeAllTextures();
        eng::Director::instance().reset();
    }
    std::string file(const std::string& name) const { return dir.file("showcase/dancer/" + name); }

    testsupport::TempDir dir;
    eng::RefPtr<KVSkeletonAnimation> node;
};

TEST_F(DancerTest, TracksMixesQueuesAndBackwardsPlay) {
    for (const char* name : {"aniIdle", "aniIdle2", "aniAction", "aniWalk", "aniBlink", "aniOpen"})
        EXPECT_TRUE(node->getAnimation(name)) << name;
    node->setAnimationMix({"aniIdle", "aniIdle2"}, 0.5f);
    node->playAnimation("aniIdle", true);
    // Played on track 1, so the blink does not replace the idle started just before; 0.15 s in,
    // the eye must be shut.
    node->playAnimation("aniBlink", false, 1);
    node->update(0.15f);
    EXPECT_EQ(node->findSlot("eye")->attachment()->name(), "eye_closed");
    node->playAnimation("aniIdle2", false);
    node->addAnimation("aniIdle", true);
    // Half of the 0.5 s mix set above, so the blend from aniIdle to aniIdle2 is still running when
    // its duration is read.
    node->update(0.25f);
    EXPECT_FLOAT_EQ(node->getCurrent()->mixDuration(), 0.5f);
    // At 1.25 s in total the unlooped aniIdle2 must have ended and given way to the queued
    // aniIdle.
    node->update(1.0f);
    EXPECT_EQ(node->getPlayingAnimationName(), "aniIdle");

    EXPECT_FLOAT_EQ(node->getAnimationEventTime("aniAction", "sparkle", "tiara"), 0.4f);
    EXPECT_FLOAT_EQ(node->getAnimationEventTime("aniWalk", "step", "right"), 0.4f);
    EXPECT_FLOAT_EQ(node->getAnimationEventTime("aniOpen", "open"), 0.5f);

    // Wrapping the gift up: from fully open back to nothing.
    node->stopAllAnimation();
    // Clears what the earlier animations left on the bones, so the scale of "z" below comes from
    // aniOpen alone.
    node->setToSetupPose();
    node->playAnimationReverse("aniOpen", false);
    // Read before any update: starting the reverse play must itself apply the open end of the
    // animation.
    EXPECT_GT(node->findBone("z")->scaleX(), 0.9f);
    node->update(1.0f);
    EXPECT_NEAR(node->findBone("z")->scaleX(), 0, 1e-4);
}

TEST_F(DancerTest, SlotsTakePicturesSkinsAndFades) {
    for (const char* slot : {"skirt", "tiara", "shoeL", "shoeR"}) {
        // Four letters are enough to send shoeL and shoeR to the one shoe02.png, while "skirt"
        // gives skirt02.png.
        const std::string picture = file(
            std::string(slot).substr(0, 4) == "shoe" ? "shoe02.png" : std::string(slot) + "02.png");
        EXPECT_TRUE(node->setSlotTexture(slot, picture)) << slot;
        // The picture arrives as an attachment with this one name, whichever slot it is set on.
        EXPECT_EQ(node->findSlot(slot)->attachment()->name(), "kvattachment") << slot;
    }
    // Into the page: a region and a mesh.
    eng::Image patch = eng::Image::loadFile(file("patch.png"));
    EXPECT_TRUE(node->setSlotAttachmentTexture("sash", "", &patch));
    EXPECT_TRUE(node->setSlotAttachmentTexture("body", "", &patch));

    auto hairPicture = [&](const char* slot) {
        // The cast is unchecked, so pass only slots that hold a region attachment or nothing; a
        // null stays null and gives "none".
        auto* a = static_cast<const skel::RegionAttachment*>(node->findSlot(slot)->attachment());
        return a ? a->path() : std::string("none");
    };
    EXPECT_EQ(hairPicture("hairFront"), "hair01_front");
    ASSERT_TRUE(node->setSkin("hair02"));
    EXPECT_EQ(hairPicture("hairFront"), "hair02_front");
    EXPECT_EQ(hairPicture("hairBack"), "hair02_back");

    node->slotFadeOut("glow", 0.5f);
    // Covers the whole fade in one step, so the opacity must be exactly 0.
    node->update(0.5f);
    EXPECT_EQ(node->getSlotOpacity("glow"), 0);
}

TEST_F(DancerTest, NodesRideOnTheBonesAndTheDancerIsDrawn) {
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    scene->addChild(node.get());
    node->setPosition(100, 20);
    eng::Node* sparkle = eng::Node::create();
    eng::Node* purse = eng::Node::create();
    scene->addChild(sparkle);
    scene->addChild(purse);
    // Both riders are children of the scene, not of the dancer, so their positions compare
    // directly with a bone's world position. Nothing here places them by hand: the match below
    // must come from the binding.
    ASSERT_TRUE(node->bindNodeToBone(sparkle, "z"));
    ASSERT_TRUE(node->bindNodeToSlotAttachment(purse, "bag", true, true));
    node->playAnimation("aniAction", false);
    node->update(0.3f);
    const eng::Vec2 z = node->getBoneWorldPosition("z");
    EXPECT_NEAR(sparkle->positionX(), z.x, 1e-3);
    EXPECT_NEAR(sparkle->positionY(), z.y, 1e-3);
    EXPECT_GT(sparkle->positionY(), 200); // over the head

    const eng::Rect box = node->getBoundingBox();
    EXPECT_GT(box.size.width, 80);
    EXPECT_GT(box.size.height, 200);
    eng::RefPtr<eng::RenderTarget> target = eng::RenderTarget::create(200, 300);
    eng::Renderer renderer;
    // Cleared to full transparency, so any alpha found later was drawn.
    renderer.beginWithClear(target.get(), {0, 0, 0, 0});
    scene->visit(renderer, eng::AffineTransform::identity(), eng::kFlagTransformDirty);
    renderer.end();
    renderer.flush();
    const eng::Image out = target->readImage();
    // Something is drawn inside the box, nothing far outside it.
    EXPECT_GT(out.pixel(int(box.midX()), out.height() - 1 - int(box.midY())).a, 0);
    // Column 2, row 297 is scene point (2, 2), in the lower left corner.
    EXPECT_EQ(out.pixel(2, out.height() - 3).a, 0);
}

} // namespace
