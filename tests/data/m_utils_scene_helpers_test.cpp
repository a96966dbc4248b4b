#include "data/common_sound.h"
#include "data/m_utils.h"
#include "data/sound_template.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/touch.h"
#include "platform/kv_utils_sound.h"
#include "support/log_capture.h"
#include "support/sound_stage.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using eng::Vec2;

// A running scene on the fixed clock; nodes added to it step their actions.
class SceneHelpers : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Director::instance().reset();
        scene = eng::Scene::create();
        eng::Director::instance().runWithScene(scene);
        frames(1);
    }
    void TearDown() override {
        MUtils::resetAllData();
        eng::Director::instance().reset();
    }
    static void frames(int n) { eng::Director::instance().advanceFixedFrames(n); }
    static void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    eng::Node* addNode(Vec2 position, eng::Node* parent = nullptr) {
        eng::Node* node = eng::Node::create();
        node->setPosition(position);
        (parent ? parent : scene)->addChild(node);
        return node;
    }

    eng::Scene* scene = nullptr;
};

// ---- actions ------------------------------------------------------------------------------

TEST_F(SceneHelpers, VisibilityChangesAtOnceOrAfterTheDelay) {
    eng::Node* node = addNode({0, 0});
    MUtils::runActionVisible(node, false, 0);
    EXPECT_FALSE(node->isVisible());

    MUtils::runActionVisible(node, true, 0.5f);
    EXPECT_FALSE(node->isVisible());
    seconds(0.4);
    EXPECT_FALSE(node->isVisible());
    seconds(0.2);
    EXPECT_TRUE(node->isVisible());

    MUtils::runActionVisible(node, false, 0.25f);
    seconds(0.3);
    EXPECT_FALSE(node->isVisible());
    MUtils::runActionVisible(nullptr, true, 0); // nothing to do
}

TEST_F(SceneHelpers, AFallingNodeHopsDropsFadesAndIsRemoved) {
    eng::RefPtr<eng::Node> node(addNode({50, 200}));
    MUtils::runActionFalling(node);
    seconds(0.2);
    EXPECT_NEAR(node->positionY(), 230, 0.01);
    EXPECT_EQ(node->opacity(), 255);
    seconds(0.25);
    EXPECT_NEAR(node->positionY(), 180, 1.0);
    EXPECT_GT(node->opacity(), 0);
    EXPECT_LT(node->opacity(), 255);
    EXPECT_EQ(node->parent(), scene);
    seconds(0.3);
    EXPECT_NEAR(node->positionY(), 130, 0.01);
    EXPECT_NEAR(node->positionX(), 50, 0.01);
    EXPECT_EQ(node->opacity(), 0);
    EXPECT_EQ(node->parent(), nullptr);
}

// ---- positions and labels
// ------------------------------------------------------------------------

TEST_F(SceneHelpers, PositionsAreConvertedThroughTheParents) {
    eng::Node* parent = addNode({100, 50});
    parent->setScale(2);
    eng::Node* child = addNode({10, 10}, parent);
    eng::Node* other = addNode({20, 20});

    const Vec2 world = MUtils::getWorldPosition(child);
    EXPECT_FLOAT_EQ(world.x, 120);
    EXPECT_FLOAT_EQ(world.y, 70);
    const Vec2 inOther = MUtils::getNodePosition(child, other);
    EXPECT_FLOAT_EQ(inOther.x, 100);
    EXPECT_FLOAT_EQ(inOther.y, 50);
    const Vec2 inParent = MUtils::getNodePosition(child);
    EXPECT_FLOAT_EQ(inParent.x, 10);
    EXPECT_FLOAT_EQ(inParent.y, 10);

    eng::RefPtr<eng::Node> loose(eng::Node::create());
    loose->setPosition(7, 8);
    EXPECT_EQ(MUtils::getWorldPosition(loose), Vec2(7, 8));
    EXPECT_EQ(MUtils::getNodePosition(loose), Vec2(7, 8));
    EXPECT_EQ(MUtils::getWorldPosition(nullptr), Vec2(0, 0));
    EXPECT_EQ(MUtils::getNodePosition(nullptr, other), Vec2(0, 0));
}

TEST_F(SceneHelpers, LabelsAreOnlyEverScaledDownToFitTheirBox) {
    struct Case {
        eng::Size size;
        float scale;
        float maxWidth, maxHeight;
        float expected;
    };
    const Case cases[] = {
        {{200, 50}, 1, 100, 0, 0.5f},   // too wide; no height limit
        {{100, 100}, 1, 50, 20, 0.2f},  // the larger reduction wins
        {{100, 40}, 1, 100, 40, 1},     // exactly fits
        {{80, 20}, 1, 100, 100, 1},     // smaller: never enlarged
        {{100, 10}, 2, 150, 0, 1.5f},   // the scale counts
        {{500, 500}, 1, 0, 0, 1},       // no limits
        {{200, 10}, -1, 100, 0, -0.5f}, // a flipped label keeps its flip
    };
    for (const Case& c : cases) {
        eng::Node* label = addNode({0, 0});
        label->setContentSize(c.size);
        label->setScale(c.scale);
        MUtils::setLabelLimit(label, c.maxWidth, c.maxHeight);
        EXPECT_FLOAT_EQ(label->scaleX(), c.expected) << c.size.width << "x" << c.size.height;
        EXPECT_FLOAT_EQ(label->scaleY(), c.expected) << c.size.width << "x" << c.size.height;
    }
}

// ---- pixel tests
// -----------------------------------------------------------------------------------

class PixelTests : public SceneHelpers {
  protected:
    void SetUp() override {
        SceneHelpers::SetUp();
        eng::FileUtils::instance().setSearchPaths({});
        eng::FileUtils::instance().setAssetRoot(assets.str());
        // 4 x 4: the top row and the right column are opaque; (1, 2) has alpha
        // 50 and (2, 2) alpha 51 (x right, y down as stored).
        eng::Image corner(4, 4, false);
        for (int i = 0; i < 4; ++i) {
            corner.setPixel(i, 0, {255, 0, 0, 255});
            corner.setPixel(3, i, {255, 0, 0, 255});
        }
        corner.setPixel(1, 2, {9, 9, 9, 50});
        corner.setPixel(2, 2, {9, 9, 9, 51});
        save(corner, "corner.png");
        // The same size, only the bottom-left pixel opaque.
        eng::Image dot(4, 4, false);
        dot.setPixel(0, 3, {0, 0, 0, 255});
        save(dot, "dot.png");
        // 8 x 8: opaque columns 2 to 5, and one lone pixel picture.
        eng::Image band(8, 8, false);
        for (int y = 0; y < 8; ++y)
            for (int x = 2; x <= 5; ++x)
                band.setPixel(x, y, {0, 0, 0, 255});
        save(band, "band.png");
        eng::Image lone(8, 8, false);
        lone.setPixel(4, 3, {0, 0, 0, 255});
        save(lone, "lone.png");
    }
    void TearDown() override {
        eng::FileUtils::instance().setAssetRoot("");
        SceneHelpers::TearDown();
    }
    void save(const eng::Image& image, const std::string& name) {
        ASSERT_TRUE(image.saveToFile(assets.file(name))) << name;
    }
    eng::Node* spriteAt(Vec2 position, eng::Size size) {
        eng::Node* node = addNode(position);
        node->setContentSize(size);
        return node;
    }
    static eng::Touch touchAt(Vec2 world) { return eng::Touch(0, world, world); }

    testsupport::TempDir assets;
};

TEST_F(PixelTests, ATouchHitsOnlyPixelsAboveAlphaFiftyWithRowsCountedFromTheTop) {
    eng::Node* sprite = spriteAt({100, 100}, {4, 4});
    struct Case {
        Vec2 world;
        bool hit;
    };
    const Case cases[] = {
        {{100.5f, 103.5f}, true},  // node (0, 3): the picture's top row
        {{100.5f, 100.5f}, false}, // node (0, 0): bottom-left, transparent
        {{103.5f, 100.5f}, true},  // the right column
        {{101.5f, 101.5f}, false}, // alpha 50 is not enough
        {{102.5f, 101.5f}, true},  // alpha 51 is
        {{104.0f, 101.5f}, false}, // on the right edge: inside the rectangle, off the picture
        {{100.5f, 104.0f}, false}, // on the top edge
        {{99.5f, 103.5f}, false},  // outside the rectangle
        {{100.5f, 99.5f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MUtils::isTouchInPixel(sprite, "corner.png", touchAt(c.world)), c.hit)
            << c.world.x << ", " << c.world.y;
    EXPECT_FALSE(MUtils::isTouchInPixel(nullptr, "corner.png", touchAt({100.5f, 103.5f})));

    // The sprite's transform applies: scaled by 2, node (0.5, 3.5) is world (101, 107).
    sprite->setScale(2);
    EXPECT_TRUE(MUtils::isTouchInPixel(sprite, "corner.png", touchAt({101, 107})));
    EXPECT_FALSE(MUtils::isTouchInPixel(sprite, "corner.png", touchAt({101, 101})));
}

TEST_F(PixelTests, ThePictureIsDecodedOncePerSpriteAndPictureFile) {
    eng::Node* sprite = spriteAt({0, 0}, {4, 4});
    const eng::Touch topLeft = touchAt({0.5f, 3.5f});
    const eng::Touch bottomLeft = touchAt({0.5f, 0.5f});
    EXPECT_TRUE(MUtils::isTouchInPixel(sprite, "corner.png", topLeft));

    // Kept: the file is read once for repeated tests of the same sprite.
    std::filesystem::remove(assets.file("corner.png"));
    EXPECT_TRUE(MUtils::isTouchInPixel(sprite, "corner.png", topLeft));
    EXPECT_FALSE(MUtils::isTouchInPixel(sprite, "corner.png", bottomLeft));

    // The same sprite given another picture is tested against the new one.
    EXPECT_FALSE(MUtils::isTouchInPixel(sprite, "dot.png", topLeft));
    EXPECT_TRUE(MUtils::isTouchInPixel(sprite, "dot.png", bottomLeft));

    // Another sprite decodes its own picture (corner.png is gone now).
    eng::Node* other = spriteAt({0, 0}, {4, 4});
    testsupport::LogCapture log;
    EXPECT_FALSE(MUtils::isTouchInPixel(other, "corner.png", topLeft));
    EXPECT_FALSE(MUtils::isTouchInPixel(other, "corner.png", topLeft));
    EXPECT_EQ(log.count("corner.png"), 1u); // a missing picture is reported once
}

TEST_F(PixelTests, ADeadSpritesPictureIsNotTakenForANewOne) {
    {
        eng::RefPtr<eng::Node> first(spriteAt({0, 0}, {4, 4}));
        EXPECT_TRUE(MUtils::isTouchInPixel(first, "corner.png", touchAt({0.5f, 3.5f})));
        first->removeFromParent();
    }
    std::filesystem::remove(assets.file("corner.png"));
    // Whatever address the new sprite gets, the old entry is not its own.
    eng::Node* second = spriteAt({0, 0}, {4, 4});
    EXPECT_FALSE(MUtils::isTouchInPixel(second, "corner.png", touchAt({0.5f, 3.5f})));
}

TEST_F(PixelTests, APointInASpriteNeedsItsMarginsAndAnOpaqueNeighbour) {
    eng::Node* sprite = spriteAt({0, 0}, {8, 8});
    struct Case {
        const char* file;
        Vec2 point;
        float dx, dy;
        bool inside;
    };
    const Case cases[] = {
        {"band.png", {3.5f, 3.5f}, 2, 2, true},  // neighbour at x + 2 is opaque
        {"band.png", {2.5f, 4.0f}, 2, 2, true},  // x - 2 is not, x + 2 is
        {"band.png", {1.5f, 3.5f}, 2, 2, false}, // within dx of the left edge
        {"band.png", {6.5f, 3.5f}, 2, 2, false}, // within dx of the right edge
        {"band.png", {3.5f, 1.5f}, 2, 2, false}, // within dy of the bottom
        {"band.png", {3.5f, 6.5f}, 2, 2, false}, // within dy of the top
        {"band.png", {0.5f, 3.5f}, 0, 0, false}, // a transparent pixel
        {"band.png", {5.5f, 8.0f}, 0, 0, false}, // the top edge: off the picture
        {"band.png", {8.0f, 8.0f}, 0, 0, false}, // the far corner
        {"band.png", {5.0f, 4.0f}, 3, 3, true},  // x + 3 is off the picture; x - 3 is opaque
        {"lone.png", {4.5f, 4.5f}, 2, 2, false}, // opaque, but no neighbour is
        {"lone.png", {4.5f, 4.5f}, 0, 0, true},  // with no distance it is its own neighbour
    };
    for (const Case& c : cases)
        EXPECT_EQ(MUtils::isSpriteInSpriteByPixel(c.point, sprite, c.file, c.dx, c.dy), c.inside)
            << c.file << " " << c.point.x << ", " << c.point.y << " d " << c.dx;
    EXPECT_FALSE(MUtils::isSpriteInSpriteByPixel({4, 4}, nullptr, "band.png", 0, 0));
}

// ---- sounds with a callback
// -------------------------------------------------------------------------

class EffectCallbacks : public testsupport::SoundStage {
  protected:
    void SetUp() override {
        SoundStage::SetUp();
        Common::sound.clearAllExcept();
        const SoundTemplate* row = ConfigDataTemplate<SoundTemplate>::Tem("Cloth:002");
        ASSERT_NE(row, nullptr);
        for (const std::string& file : SoundTemplate::splitFiles(row->files))
            writeClip(file, 1.5);
        scene = eng::Scene::create();
        eng::Director::instance().runWithScene(scene);
        frames(1);
        node = eng::Node::create();
        scene->addChild(node);
    }
    void TearDown() override {
        Common::sound.clearAllExcept();
        SoundStage::TearDown();
    }

    eng::Scene* scene = nullptr;
    eng::Node* node = nullptr;
    int calls = 0;
};

TEST_F(EffectCallbacks, AVoiceCallsBackAtItsNaturalEndAndLogsTheWait) {
    testsupport::LogCapture log;
    const int id = MUtils::playEffectWithCallback(
        node, "Cloth:002", [this] { ++calls; }, 4);
    ASSERT_GE(id, 0);
    EXPECT_TRUE(log.contains("KVUtils: playEffectWithCallback: [Cloth:002] duration -> [4.00]"));
    seconds(1.3);
    EXPECT_EQ(calls, 0);
    seconds(0.5); // the 1.5 s voice is over, well before the 4 s minimum
    EXPECT_EQ(calls, 1);
    seconds(5);
    EXPECT_EQ(calls, 1);

    // The wait reported is the longer of the minimum and the length + 1 s.
    log.clear();
    MUtils::playEffectWithCallback(node, "Cloth:002", nullptr, 1);
    EXPECT_TRUE(log.contains("[Cloth:002] duration -> [2.50]"));
}

TEST_F(EffectCallbacks, AStoppedVoiceNeverCallsBack) {
    const int id = MUtils::playEffectWithCallback(
        node, "Cloth:002", [this] { ++calls; }, 4);
    ASSERT_GE(id, 0);
    seconds(0.5);
    KVUtils::stopEffect(id);
    seconds(6);
    EXPECT_EQ(calls, 0);
}

TEST_F(EffectCallbacks, WithoutAVoiceTheNodeWaitsTheMinimumInstead) {
    testsupport::LogCapture log;
    EXPECT_EQ(MUtils::playEffectWithCallback(
                  node, "Nothing:001", [this] { ++calls; }, 2),
              -1);
    EXPECT_TRUE(log.contains("[Nothing:001] duration -> [2.00]"));
    seconds(1.9);
    EXPECT_EQ(calls, 0);
    seconds(0.2);
    EXPECT_EQ(calls, 1);

    // A row whose file is missing cannot play either.
    MUtils::playEffectWithCallback(
        node, "Match:005", [this] { ++calls; }, 0.5f);
    seconds(0.6);
    EXPECT_EQ(calls, 2);
}

TEST_F(EffectCallbacks, NothingRunsForANodeThatIsGone) {
    MUtils::playEffectWithCallback(
        node, "Cloth:002", [this] { ++calls; }, 0);
    MUtils::playEffectWithCallback(
        node, "Nothing:001", [this] { ++calls; }, 0.5f);
    node->removeFromParent(); // the scene let go of its node
    seconds(3);
    EXPECT_EQ(calls, 0);
}

} // namespace
