// One-shot particle effects played on a node: where they sit, how they are
// named, scaled and turned, and what a missing file or parent gives.
#include "engine/file_utils.h"
#include "engine/particle_system.h"
#include "framework/kv_layer.h"
#include "framework/kv_utils_particle.h"
#include "framework_fixture.h"
#include "support/log_capture.h"

#include <fstream>

namespace {

class PlayParticle : public frameworktest::FrameworkTest {
  protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        eng::FileUtils::instance().setSearchPaths({});
        eng::FileUtils::instance().setAssetRoot(assets.str());
        // A burst of 0.1 s whose particles live 0.2 s.
        std::ofstream(assets.file("burst.plist"))
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
               "<key>maxParticles</key><integer>10</integer>"
               "<key>duration</key><real>0.1</real>"
               "<key>particleLifespan</key><real>0.2</real>"
               "<key>startParticleSize</key><real>4</real>"
               "</dict></plist>";
    }
    void TearDown() override {
        FrameworkTest::TearDown();
        eng::FileUtils::instance().setAssetRoot("");
    }
    testsupport::TempDir assets;
};

TEST_F(PlayParticle, SitsAtTheCentreOrAtThePointWithItsNameScaleAndTurn) {
    // A plain node: half its content size.
    eng::Node* plain = eng::Node::create();
    plain->setContentSize({200, 80});
    scene->addChild(plain);
    eng::ParticleSystem* p = KVUtils::playParticle("burst.plist", plain, 7, true, true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->parent(), plain);
    EXPECT_EQ(p->name(), "burst.plist");
    EXPECT_EQ(p->localZOrder(), 7);
    EXPECT_EQ(p->position(), (eng::Vec2{100, 40}));
    EXPECT_TRUE(p->isAutoRemoveOnFinish());

    // An interactive layer: the middle of its own rectangle, which is its
    // child's picture, not its content size.
    KVLayer* layer = KVLayer::create();
    scene->addChild(layer);
    box(layer, {300, 200}, {100, 50});
    eng::ParticleSystem* q = KVUtils::playParticle("burst.plist", layer, 0, false, true);
    ASSERT_NE(q, nullptr);
    EXPECT_NEAR(q->positionX(), 300, 0.01);
    EXPECT_NEAR(q->positionY(), 200, 0.01);
    EXPECT_FALSE(q->isAutoRemoveOnFinish());

    // Not centred: the point given, scaled and turned.
    eng::ParticleSystem* r =
        KVUtils::playParticle("burst.plist", plain, -1, true, false, {12, 34}, 0.8f, 30.0f);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->position(), (eng::Vec2{12, 34}));
    EXPECT_FLOAT_EQ(r->scaleX(), 0.8f);
    EXPECT_FLOAT_EQ(r->scaleY(), 0.8f);
    EXPECT_FLOAT_EQ(r->rotation(), 30.0f);
}

TEST_F(PlayParticle, RemovesItselfWhenFinishedOnlyWhenAsked) {
    eng::Node* holder = eng::Node::create();
    scene->addChild(holder);
    KVUtils::playParticle("burst.plist", holder, 0, true, false);
    eng::WeakPtr<eng::ParticleSystem> kept(
        KVUtils::playParticle("burst.plist", holder, 0, false, false));
    ASSERT_EQ(holder->children().size(), 2u);
    frames(60);
    ASSERT_EQ(holder->children().size(), 1u);
    EXPECT_EQ(holder->children().front().get(), kept.get());
}

TEST_F(PlayParticle, NoParentOrAnUnreadableFileGivesNullAndALogLine) {
    testsupport::LogCapture log;
    eng::Node* holder = eng::Node::create();
    scene->addChild(holder);
    EXPECT_EQ(KVUtils::playParticle("burst.plist", nullptr, 0, true, true), nullptr);
    EXPECT_EQ(KVUtils::playParticle("missing.plist", holder, 0, true, true), nullptr);
    EXPECT_TRUE(holder->children().empty());
    EXPECT_TRUE(log.contains("missing.plist"));
}

} // namespace
