// Touches on the skeleton node: the skeleton's box (mirrored too) or its touch-able size as the
// hit area, clicks and drags through KVBase, the grey look, and copies.
#include "engine/program.h"
#include "engine/sprite.h"
#include "framework/kv_skeleton_animation.h"
#include "framework_fixture.h"
#include "skeleton_fixture.h"

namespace {
using frameworktest::Log;

// Builds on the general fixture for its scene and touch helpers, so it has to write the rig and
// clear the skeleton caches itself.
class SkeletonTouchTest : public frameworktest::FrameworkTest {
  protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Skeletons cached by earlier tests must not be counted or shared here.
        frameworktest::clearSkeletonCaches();
        frameworktest::writeRig(dir);
        girl = KVSkeletonAnimation::createWithFile(dir.file("girl.json"), dir.file("girl.atlas"));
        ASSERT_TRUE(girl);
        girl->setPosition(300, 300);
        // girl is a plain pointer; from here on the scene's reference keeps the node alive.
        scene->addChild(girl);
        frames(1);
        // The box in the skeleton's space: x -16..16, y 12..65 or so.
        local = girl->getContentRectInNode();
    }
    // The reverse of SetUp: the base class finishes first, and the caches are emptied after it.
    void TearDown() override {
        FrameworkTest::TearDown();
        frameworktest::clearSkeletonCaches();
    }

    testsupport::TempDir dir;
    KVSkeletonAnimation* girl = nullptr;
    eng::Rect local;
};

TEST_F(SkeletonTouchTest, TapsInsideTheSkeletonsBoxAreClicks) {
    // The taps below are chosen from these edges, so the test stops if the rig's box ever changes.
    ASSERT_NEAR(local.minY(), 12, 1e-3);
    ASSERT_NEAR(local.minX(), -16, 1e-3);
    recordClicks(girl, "girl");
    // (0, 30) from the skeleton's position, well inside the box.
    tap({300, 330});
    EXPECT_EQ(log, (Log{"girl:touchAble", "girl:click", "girl:ended"}));
    log.clear();
    tap({300, 305}); // below the feet of the box
    tap({320, 330}); // right of it
    EXPECT_TRUE(log.empty());

    // Mirrored upside down, the box hangs below the position.
    girl->setScaleY(-1);
    // The box now reaches from about 235 to 288, so the point that was hit before misses, and 250
    // hits.
    tap({300, 330});
    EXPECT_TRUE(log.empty());
    tap({300, 250});
    EXPECT_EQ(log, (Log{"girl:touchAble", "girl:click", "girl:ended"}));

    // Hidden or disabled nodes take nothing.
    log.clear();
    // The point at 250 was a click a moment ago, so nothing but the disabled state can stop it
    // now.
    girl->setEnabled(false);
    tap({300, 250});
    // Enabled again before hiding, so that the second tap tests invisibility alone.
    girl->setEnabled(true);
    girl->setVisible(false);
    tap({300, 250});
    EXPECT_TRUE(log.empty());
}

TEST_F(SkeletonTouchTest, TheTouchAbleSizeReplacesTheBox) {
    recordClicks(girl, "girl");
    // With the anchor still at (0, 0), the size extends right and up from the position.
    girl->setTouchAbleSize({40, 40});
    EXPECT_EQ(girl->getCustomizeTouchRect(), (eng::Rect{0, 0, 40, 40}));
    // (30, 5) from the position: within 40 x 40, but past the box's right edge at 16 and under its
    // lower edge at 12.
    tap({330, 305}); // inside the size, outside the box
    EXPECT_EQ(log, (Log{"girl:touchAble", "girl:click", "girl:ended"}));
    log.clear();
    // (0, 60) from the position: within the box, which reaches to about 65, but above the size's
    // 40.
    tap({300, 360}); // inside the box, outside the size
    EXPECT_TRUE(log.empty());

    girl->setAnchorPoint({0.5f, 0.5f});
    // Set again after the anchor has changed. The rectangle starts at -0.5 * 40 = -20 both ways.
    girl->setTouchAbleSize({40, 40});
    EXPECT_EQ(girl->getCustomizeTouchRect(), (eng::Rect{-20, -20, 40, 40}));
    // (-15, -15) from the position, a point the earlier rectangle from 0 to 40 did not cover.
    tap({285, 285});
    EXPECT_EQ(log, (Log{"girl:touchAble", "girl:click", "girl:ended"}));
}

TEST_F(SkeletonTouchTest, DraggingMovesTheSkeletonAndWhatRidesOnIt) {
    recordMoves(girl, "girl");
    eng::Node* badge = eng::Node::create();
    scene->addChild(badge);
    // The badge is a child of the scene and not of the skeleton, so just the binding can carry it
    // along.
    ASSERT_TRUE(girl->bindNodeToBone(badge, "z"));
    down(1, {300, 330});
    move(1, {340, 330});
    move(1, {360, 340});
    up(1, {360, 340});
    // The finger went (60, 10) in all, and the skeleton by as much from (300, 300).
    EXPECT_EQ(girl->position(), (eng::Vec2{360, 310}));
    EXPECT_EQ(log, (Log{"girl:willMove", "girl:moving", "girl:willMove", "girl:moving",
                        "girl:moveEnded"}));
    frames(1); // the binding follows on the next update
    // Bone z is 50 above the skeleton's position, and nothing here is scaled or turned.
    EXPECT_NEAR(badge->positionX(), 360, 1e-3);
    EXPECT_NEAR(badge->positionY(), 310 + 50, 1e-3);
}

TEST_F(SkeletonTouchTest, PressedAndGreyLooksReachTheSkeleton) {
    girl->defaultClickMoveEffect();
    recordClicks(girl, "girl");
    down(1, {300, 330});
    EXPECT_EQ(girl->color(), (eng::Color3B{166, 166, 166}));
    EXPECT_EQ(girl->opacity(), 180);
    // Letting go must restore the full colour and opacity, not just end the touch.
    up(1, {300, 330});
    EXPECT_EQ(girl->color(), eng::Color3B::white());
    EXPECT_EQ(girl->opacity(), 255);

    girl->setGrayEnabled(true);
    EXPECT_EQ(girl->program(), eng::ProgramCache::instance().gray());
    girl->setGrayEnabled(false);
    // Turning grey off leaves no program set on the node, rather than some other one.
    EXPECT_EQ(girl->program(), nullptr);
}

TEST_F(SkeletonTouchTest, CopiesShareTheDataAndTakeTheTouchesAlong) {
    recordClicks(girl, "girl");
    girl->setScale(2);
    girl->setOpacity(100);
    girl->setColor({10, 20, 30});
    girl->addChild(eng::Sprite::create());
    // The badge, the replaced picture and the running animation are state of this one node, which
    // its copy must not take over.
    eng::Node* badge = eng::Node::create();
    scene->addChild(badge);
    girl->bindNodeToBone(badge, "z");
    girl->setSlotTexture("body", dir.file("shirt.png"));
    girl->playAnimation("walk", true);

    // clone returns a more general type, so the cast is needed to ask for the skeleton's own
    // state.
    auto* copy = static_cast<KVSkeletonAnimation*>(girl->clone(true, true));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getSharedData(), girl->getSharedData());
    EXPECT_EQ(copy->scaleX(), 2);
    EXPECT_EQ(copy->position(), girl->position());
    EXPECT_EQ(copy->opacity(), 100);
    EXPECT_EQ(copy->color(), (eng::Color3B{10, 20, 30}));
    EXPECT_EQ(copy->childrenCount(), 1u);
    // Two skeletons bound to the same badge would both write its position on each update.
    EXPECT_EQ(copy->bindNodeCount(), 0u);
    // The setup picture is back; the replacement would be called "kvattachment".
    EXPECT_EQ(copy->findSlot("body")->attachment()->name(), "body");
    EXPECT_EQ(copy->getPlayingAnimationName(), "");
    EXPECT_TRUE(copy->isClickAble());

    KVSkeletonAnimation* bare = girl->cloneWithSkeletonData(false, false);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->skeletonData(), girl->skeletonData());
    // This copy uses the bare skeleton data and does not go through a cache entry, so there is
    // none to report.
    EXPECT_EQ(bare->getSharedData(), nullptr);
    // With both flags false neither scale nor touch handling is copied; with both true, below,
    // both are.
    EXPECT_EQ(bare->scaleX(), 1);
    EXPECT_FALSE(bare->isClickAble());
    KVSkeletonAnimation* dressed = girl->cloneWithSkeletonData(true, true);
    EXPECT_EQ(dressed->scaleX(), 2);
    EXPECT_EQ(dressed->opacity(), 100);
    EXPECT_TRUE(dressed->isClickAble());

    // A node that read its own files copies through the cache, with the names.
    KVSkeletonAnimation* own =
        KVSkeletonAnimation::createWithOwnData(dir.file("girl.json"), dir.file("girl.atlas"));
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->isOwnsSkeletonData());
    EXPECT_EQ(own->getSkeletonDataFile(), dir.file("girl.json"));
    auto* ownCopy = static_cast<KVSkeletonAnimation*>(own->clone(false, false));
    // The copy looks its files up in the cache and finds the entry that girl's loading made, so it
    // shares data although its source owns its own.
    EXPECT_EQ(ownCopy->getSharedData(), girl->getSharedData());
    EXPECT_EQ(ownCopy->getAtlasFile(), dir.file("girl.atlas"));
}

} // namespace
