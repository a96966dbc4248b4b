// The scene helpers that work on framework nodes, particle effects, progress
// timers and render textures.
#include "data/m_utils.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/particle_system.h"
#include "engine/progress_timer.h"
#include "engine/render_texture.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "engine/touch.h"
#include "framework/kv_sprite.h"
#include "framework/kv_touch_event.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using eng::Vec2;

// Runs each test in a new scene, with a temporary asset folder that SetUp fills with a small white
// picture and a short particle effect. Time moves only when a test calls frames() or seconds(), so
// the positions and scales expected at a given moment are exact and do not depend on the speed of
// the machine. TearDown empties the data kept by MUtils and the director before it drops unused
// textures.
class FrameworkHelpers : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Director::instance().reset();
        // With no search paths left, plain names such as "dot.png" are looked up under the
        // temporary asset root.
        eng::FileUtils::instance().setSearchPaths({});
        eng::FileUtils::instance().setAssetRoot(assets.str());
        eng::Image dot(4, 4, false);
        dot.fill({255, 255, 255, 255});
        // The effect written next names this picture as its texture, so it has to exist before an
        // effect is loaded.
        ASSERT_TRUE(dot.saveToFile(assets.file("dot.png")));
        // A burst of 0.2 s whose particles live 0.3 s.
        std::ofstream(assets.file("burst.plist"))
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
               "<key>maxParticles</key><integer>20</integer>"
               "<key>duration</key><real>0.2</real>"
               "<key>particleLifespan</key><real>0.3</real>"
               "<key>speed</key><real>10</real>"
               "<key>startParticleSize</key><real>4</real>"
               "<key>startColorAlpha</key><real>1</real>"
               "<key>textureFileName</key><string>dot.png</string>"
               "</dict></plist>";
        scene = eng::Scene::create();
        // The director keeps the scene from here on; the raw pointer in the fixture is good until
        // TearDown resets the director.
        eng::Director::instance().runWithScene(scene);
        frames(1);
    }
    void TearDown() override {
        // Order matters: the kept data and the scenes let go of their textures first, so the cache
        // then finds those unused and can drop them.
        MUtils::resetAllData();
        eng::Director::instance().reset();
        eng::TextureCache::instance().removeUnusedTextures();
        eng::FileUtils::instance().setAssetRoot("");
    }
    static void frames(int n) { eng::Director::instance().advanceFixedFrames(n); }
    // Turns seconds into frames of 1/60 s. Adding 0.5 rounds to the nearest frame: 0.15 s is 9
    // frames even if the product comes out slightly below 9.
    static void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    // A picture that cannot be loaded is recorded as a failure and gives null. That does not stop
    // the test, so a caller that goes on to use the sprite should check it. The scene owns the
    // sprite; the pointer is only borrowed.
    KVSprite* addSprite(const std::string& file, Vec2 position) {
        KVSprite* sprite = KVSprite::create(file);
        EXPECT_NE(sprite, nullptr) << file;
        if (!sprite) return nullptr;
        sprite->setPosition(position);
        scene->addChild(sprite);
        return sprite;
    }

    testsupport::TempDir assets;
    eng::Scene* scene = nullptr;
};

// ---- jumps and breathing
// ---------------------------------------------------------------------------

TEST_F(FrameworkHelpers, AJumpStartsFromTheSavedPlaceAndHidesTheShadowInTheAir) {
    KVSprite* brush = addSprite("dot.png", {50, 50});
    ASSERT_TRUE(brush);
    // Differs from the current place, so the position after the call shows which of the two the
    // jump starts from.
    brush->setSavedPosition({10, 10});
    eng::Node* shadow = eng::Node::create();
    // The helper finds the shadow among the children by this name.
    brush->addChild(shadow, 0, "shadow");

    MUtils::runActionJump(brush, 2, 0.1f);
    EXPECT_EQ(brush->position(), Vec2(10, 10));
    // A jump rises 20 in 0.2 s and falls in another 0.2 s, then waits the 0.1 s passed in.
    // Starting at y 10, it is at 20 after 0.1 s, at 30 after 0.2 s and back at 10 after 0.4 s.
    seconds(0.1);
    EXPECT_NEAR(brush->positionY(), 20, 0.5);
    EXPECT_FALSE(shadow->isVisible());
    seconds(0.1);
    EXPECT_NEAR(brush->positionY(), 30, 0.01);
    seconds(0.2);
    EXPECT_NEAR(brush->positionY(), 10, 0.01);
    EXPECT_TRUE(shadow->isVisible()); // landed, waiting before the second jump
    seconds(0.15);
    EXPECT_FALSE(shadow->isVisible()); // in the air again
    seconds(0.45);
    // The steps add up to 1.0 s, which is two jumps of 0.4 s with a wait of 0.1 s after each, so
    // the action has just ended.
    EXPECT_EQ(brush->numberOfRunningActions(), 0u);
    EXPECT_NEAR(brush->positionY(), 10, 0.01);
    EXPECT_NEAR(brush->positionX(), 10, 0.01);
    EXPECT_TRUE(shadow->isVisible());
}

TEST_F(FrameworkHelpers, JumpCountsForeverNoneAndPlainNodes) {
    KVSprite* forever = addSprite("dot.png", {0, 0});
    MUtils::runActionJump(forever, -1, 0);
    // This is 1200 frames, far longer than a single jump, and the action must still be running.
    seconds(20);
    EXPECT_EQ(forever->numberOfRunningActions(), 1u);

    KVSprite* none = addSprite("dot.png", {40, 40});
    none->setSavedPosition({5, 5});
    // Only -1 means forever; 0 and -2 start no jump. The node is put back at its saved place all
    // the same.
    for (int count : {0, -2}) {
        MUtils::runActionJump(none, count, 0);
        EXPECT_EQ(none->position(), Vec2(5, 5));
        EXPECT_EQ(none->numberOfRunningActions(), 0u) << count;
    }

    // Without saved properties a node jumps from where it is.
    eng::Node* plain = eng::Node::create();
    plain->setPosition(70, 80);
    scene->addChild(plain);
    MUtils::runActionJump(plain, 1, 0);
    seconds(0.2);
    // The top of the jump is 20 above the node's own place: 80 + 20.
    EXPECT_NEAR(plain->positionY(), 100, 0.01);
    seconds(0.3);
    EXPECT_EQ(plain->position(), Vec2(70, 80));
    MUtils::runActionJump(nullptr, 1, 0);
}

TEST_F(FrameworkHelpers, BreathingScalesAroundTheSavedScaleUntilStopped) {
    KVSprite* item = addSprite("dot.png", {0, 0});
    // The saved scale and the current one differ, so the results show which of them breathing is
    // based on.
    item->setSavedScale(2);
    item->setScale(1);
    MUtils::runActionBreathing(item, 0.5f, 1.1f);
    EXPECT_EQ(item->numberOfRunningActionsByTag(MUtils::kBreathingTag), 1u);
    // The time given is half a breath: 0.5 s up to 2 * 1.1 = 2.2, then 0.5 s back down to 2.0.
    seconds(0.5);
    EXPECT_NEAR(item->scaleX(), 2.2, 1e-3);
    EXPECT_NEAR(item->scaleY(), 2.2, 1e-3);
    seconds(0.5);
    EXPECT_NEAR(item->scaleX(), 2.0, 1e-3);
    // 2.25 s have passed in all: two breaths of 1 s and a quarter second, which is half of the way
    // from 2.0 to 2.2.
    seconds(1.25);
    EXPECT_NEAR(item->scaleX(), 2.1, 1e-3); // forever: half way up the third breath
    // A second call replaces the first.
    MUtils::runActionBreathing(item, 0.2f, 0.5f);
    EXPECT_EQ(item->numberOfRunningActionsByTag(MUtils::kBreathingTag), 1u);
    seconds(0.2);
    // The target is the saved scale 2 times 0.5. Had the new breath been based on the 2.1 reached
    // when it began, this would be 1.05.
    EXPECT_NEAR(item->scaleX(), 1.0, 1e-3);

    // Stops in the middle of a breath, when the scale is on its way from 1.0 to 2, so the 2
    // checked below must have been put back by the stop call.
    seconds(0.1);
    MUtils::stopActionBreathing(item);
    EXPECT_EQ(item->numberOfRunningActionsByTag(MUtils::kBreathingTag), 0u);
    EXPECT_EQ(item->scaleX(), 2);
    EXPECT_EQ(item->scaleY(), 2);

    eng::Node* plain = eng::Node::create();
    scene->addChild(plain);
    MUtils::runActionBreathing(plain, 0.5f, 1.1f);
    // Without a saved scale nothing starts. A jump, in contrast, falls back on where the node is.
    EXPECT_EQ(plain->numberOfRunningActions(), 0u);
}

// ---- particles
// -----------------------------------------------------------------------------------

TEST_F(FrameworkHelpers, AFollowParticlePlaysInALayerThatFollowsTheTarget) {
    eng::Node* target = eng::Node::create();
    target->setPosition(100, 200);
    scene->addChild(target);
    eng::ParticleSystem* particle =
        MUtils::createFollowParticle(scene, "burst.plist", 9999, target);
    ASSERT_NE(particle, nullptr);
    // The layer carries the name of the effect file, and this is how it is found again.
    eng::Node* layer = scene->childByName("burst.plist");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(particle->parent(), layer);
    EXPECT_EQ(layer->localZOrder(), 9999);
    EXPECT_TRUE(particle->isActive());
    target->setPosition(150, 260);
    // The target was moved after the effect began, so the layer has to take up the new place while
    // frames run.
    frames(2);
    EXPECT_EQ(layer->position(), Vec2(150, 260));

    // Counted before the failing call, to show that a file that cannot be loaded leaves no empty
    // layer behind.
    const size_t children = scene->childrenCount();
    EXPECT_EQ(MUtils::createFollowParticle(scene, "missing.plist", 1, target), nullptr);
    EXPECT_EQ(scene->childrenCount(), children);
}

TEST_F(FrameworkHelpers, AParticleAtAPointIsRestartedInItsHolderOrMadeAgain) {
    eng::Node* room = eng::Node::create();
    scene->addChild(room);
    eng::ParticleSystem* first = MUtils::runActionParticle(room, "burst.plist", {30, 40}, 7);
    ASSERT_NE(first, nullptr);
    eng::Node* holder = room->childByName("burst.plist");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->localZOrder(), 7);
    // The point is given to the holder while the particle stays at the holder's origin, so moving
    // the effect means moving the holder.
    EXPECT_EQ(holder->position(), Vec2(30, 40));
    EXPECT_EQ(first->parent(), holder);
    EXPECT_EQ(first->name(), "burst.plist");
    EXPECT_EQ(first->position(), Vec2(0, 0));
    EXPECT_TRUE(first->isAutoRemoveOnFinish());

    // Emission stops at 0.2 s and the last particles live 0.3 s longer, until about 0.5 s. At 0.3
    // s the system is therefore inactive but not yet removed, and can be started again.
    seconds(0.3); // emitting is over, particles still live
    EXPECT_FALSE(first->isActive());
    EXPECT_EQ(MUtils::runActionParticle(room, "burst.plist", {50, 60}, 7), first);
    EXPECT_TRUE(first->isActive());
    EXPECT_EQ(holder->position(), Vec2(50, 60));
    EXPECT_EQ(room->childrenCount(), 1u);

    // After this wait the pointer to the first system must no longer be used.
    seconds(2); // over and removed: the next call makes a new one in the same holder
    EXPECT_EQ(holder->childrenCount(), 0u);
    eng::ParticleSystem* again = MUtils::runActionParticle(room, "burst.plist", {1, 2}, 7);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->parent(), holder);
    EXPECT_EQ(room->childrenCount(), 1u);

    EXPECT_EQ(MUtils::runActionParticle(room, "missing.plist", {0, 0}, 1), nullptr);
    // A failed load must not leave an empty holder in the room either.
    EXPECT_EQ(room->childByName("missing.plist"), nullptr);
}

// ---- progress bars -----------------------------------------------------------------------------

TEST_F(FrameworkHelpers, AProgressBarTakesTheSpritesPlaceAndLook) {
    // The midpoint is the edge the bar grows from and the rate is the axis it grows along. For
    // "LR" these are {0, 0.5} and {1, 0}: from the left edge, in width only.
    struct Case {
        const char* type;
        eng::ProgressTimer::Type kind;
        Vec2 midpoint, rate;
    };
    using T = eng::ProgressTimer::Type;
    // The last row shows the default: an empty type gives the same bar as "TB".
    const Case cases[] = {
        {"LR", T::Bar, {0, 0.5f}, {1, 0}}, {"RL", T::Bar, {1, 0.5f}, {1, 0}},
        {"BT", T::Bar, {0.5f, 0}, {0, 1}}, {"TB", T::Bar, {0.5f, 1}, {0, 1}},
        {"", T::Bar, {0.5f, 1}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        eng::Node* layout = eng::Node::create();
        scene->addChild(layout);
        eng::Node* before = eng::Node::create();
        layout->addChild(before, 3);
        eng::RefPtr<eng::Sprite> sprite(eng::Sprite::create("dot.png"));
        ASSERT_TRUE(sprite);
        // Values unlike those of a new node, so a property the bar failed to take over would show.
        sprite->setAnchorPoint({0.2f, 0.8f});
        sprite->setScale(2, 3);
        sprite->setPosition(40, 50);
        sprite->setRotation(30);
        sprite->setOpacity(100);
        sprite->setColor({10, 20, 30});
        sprite->setName("loveprogress");
        layout->addChild(sprite, 4, 77);

        eng::ProgressTimer* bar = MUtils::createProgressBar(sprite, c.type);
        ASSERT_NE(bar, nullptr);
        // The sprite leaves the layout, and the bar takes over its name, order and tag, so code
        // that looks up "loveprogress" now gets the bar.
        EXPECT_EQ(sprite->parent(), nullptr);
        EXPECT_EQ(layout->childByName("loveprogress"), bar);
        EXPECT_EQ(bar->parent(), layout);
        EXPECT_EQ(bar->localZOrder(), 4);
        EXPECT_EQ(bar->tag(), 77);
        EXPECT_EQ(bar->sprite(), sprite.get());
        EXPECT_EQ(bar->type(), c.kind);
        EXPECT_EQ(bar->midpoint(), c.midpoint);
        EXPECT_EQ(bar->barChangeRate(), c.rate);
        EXPECT_EQ(bar->anchorPoint(), Vec2(0.2f, 0.8f));
        EXPECT_FALSE(bar->isIgnoreAnchorPointForPosition());
        EXPECT_EQ(bar->scaleX(), 2);
        EXPECT_EQ(bar->scaleY(), 3);
        EXPECT_EQ(bar->position(), Vec2(40, 50));
        EXPECT_EQ(bar->rotation(), 30);
        EXPECT_EQ(bar->opacity(), 100);
        EXPECT_EQ(bar->color(), eng::Color3B(10, 20, 30));
    }

    eng::Sprite* pie = eng::Sprite::create("dot.png");
    scene->addChild(pie);
    eng::ProgressTimer* radial = MUtils::createProgressBar(pie, "O");
    ASSERT_NE(radial, nullptr);
    EXPECT_EQ(radial->type(), eng::ProgressTimer::Type::Radial);
    EXPECT_EQ(radial->sprite(), pie); // held by the timer though its parent let go

    EXPECT_EQ(MUtils::createProgressBar(nullptr, "LR"), nullptr);
    eng::RefPtr<eng::Sprite> loose(eng::Sprite::create("dot.png"));
    // A sprite without a parent still gives a bar, but nothing adopts it, so the test holds the
    // bar itself.
    eng::RefPtr<eng::ProgressTimer> alone(MUtils::createProgressBar(loose, "LR"));
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->parent(), nullptr);
}

// ---- kept renders and framework pixel tests
// ---------------------------------------------------------

TEST_F(FrameworkHelpers, TheFirstRenderKeptForAKeyStays) {
    eng::RefPtr<eng::RenderTexture> first(eng::RenderTexture::create(8, 8));
    eng::RefPtr<eng::RenderTexture> second(eng::RenderTexture::create(8, 8));
    // Taken before anything is stored, so the counts below show exactly which render got an extra
    // reference.
    const int refs = first->referenceCount();
    EXPECT_EQ(MUtils::getRenderData("face"), nullptr);
    MUtils::addRenderData("face", first);
    MUtils::addRenderData("face", second);
    // A null render is not stored and does not take the key, which is why "legs" can still be
    // filled at the end.
    MUtils::addRenderData("legs", nullptr);
    EXPECT_EQ(MUtils::getRenderData("face"), first.get());
    EXPECT_EQ(MUtils::getRenderData("legs"), nullptr);
    EXPECT_EQ(first->referenceCount(), refs + 1);
    // The refused render gained no reference.
    EXPECT_EQ(second->referenceCount(), refs);
    MUtils::addRenderData("legs", second);
    EXPECT_EQ(MUtils::getRenderData("legs"), second.get());
}

TEST_F(FrameworkHelpers, AFrameworkSpriteIsTestedAgainstItsOwnPictureFile) {
    eng::Image half(4, 4, false); // the left half opaque
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            half.setPixel(x, y, {0, 0, 0, 255});
    ASSERT_TRUE(half.saveToFile(assets.file("half.png")));
    KVSprite* sprite = addSprite("half.png", {100, 100});
    ASSERT_TRUE(sprite);
    // With the anchor at the lower left corner the 4 by 4 picture covers 100 to 104 on both axes.
    // The touch at x 100.5 falls in the opaque first column and the one at 103.5 in the clear last
    // column.
    sprite->setAnchorPoint({0, 0});
    const eng::Touch left(0, {100.5f, 101}, {}), right(0, {103.5f, 101}, {});
    EXPECT_TRUE(MUtils::isTouchInPixel(sprite, left));
    EXPECT_FALSE(MUtils::isTouchInPixel(sprite, right));

    KVTouchEvent event;
    EXPECT_FALSE(MUtils::isTouchInPixel(sprite, &event)); // no touch in it
    // The event only points at the touch, which must outlive it.
    event.touch = &left;
    EXPECT_TRUE(MUtils::isTouchInPixel(sprite, &event));
    EXPECT_FALSE(MUtils::isTouchInPixel(sprite, static_cast<const KVTouchEvent*>(nullptr)));
    EXPECT_FALSE(MUtils::isTouchInPixel(static_cast<const KVSprite*>(nullptr), left));

    // The points here count from the picture's own corner and not from the scene: x 1 lies in the
    // opaque half, x 2.5 in the clear one.
    EXPECT_TRUE(MUtils::isSpriteInSpriteByPixel({1, 2}, sprite, 1, 1));
    EXPECT_FALSE(MUtils::isSpriteInSpriteByPixel({2.5f, 2}, sprite, 1, 1));

    // Another picture on the same sprite: the test follows it at once.
    sprite->loadSpriteTexture("dot.png", false);
    // The same touch missed on the old picture. The new one is opaque everywhere, so an answer
    // still drawn from half.png would be false here.
    EXPECT_TRUE(MUtils::isTouchInPixel(sprite, right));
}

} // namespace
