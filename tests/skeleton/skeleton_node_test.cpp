// The engine-side skeleton node: atlases on engine textures, drawing through the renderer with
// slot colours and blend modes, frame updates while on stage, bounds.
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/render_target.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "skeleton/engine_atlas.h"
#include "skeleton/skeleton_drawer.h"
#include "skeleton/skeleton_node.h"
#include "skeleton/texture_registry.h"
#include "skeleton_fixtures.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
using eng::Color4B;

// A 16 x 8 page: red on the left half, green on the right.
constexpr const char* kAtlas = R"(
page.png
size: 16, 8
format: RGBA8888
filter: Nearest,Nearest
repeat: none
red
  xy: 0, 0
  size: 8, 8
green
  xy: 8, 0
  size: 8, 8
)";

// Two 8 x 8 squares on one bone: "base" normal at the origin, "glow" additive, at half alpha,
// 4 to the right; "ghost" shows a picture that is no engine texture.
constexpr const char* kJson = R"({
"bones": [{"name": "root"}, {"name": "b", "parent": "root"}],
"slots": [
  {"name": "base", "bone": "b", "attachment": "red"},
  {"name": "glow", "bone": "b", "attachment": "green", "blend": "additive", "color": "ffffff80"}
],
"skins": {"default": {
  "base": {"red": {"x": 4, "y": 4, "width": 8, "height": 8}},
  "glow": {"green": {"x": 8, "y": 4, "width": 8, "height": 8}}
}},
"animations": {"slide": {"bones": {"b": {"translate": [{"time": 0, "x": 0, "y": 0},
                                                      {"time": 1, "x": 10, "y": 0}]}}}}
})";

// Gives each test a small page texture, the atlas cut from it and the skeleton data that uses the
// atlas. The clock, director, texture registry and texture cache are process-wide, so they are
// reset or emptied around the tests to keep one from affecting another.
class SkeletonNodeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Clock::instance().reset();
        eng::Director::instance().reset();
        eng::Image image(16, 8, true);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                image.setPixel(x, y, x < 8 ? Color4B{255, 0, 0, 255} : Color4B{0, 255, 0, 255});
        {
            // The pool releases the reference held by create() when this block closes. Without the
            // block that reference would outlive the test's own, and the check that the texture
            // dies with its last user would fail.
            eng::AutoreleasePool pool; // then only this test holds the page
            page = eng::Texture::create(std::move(image));
        }
        // Nearest sampling keeps red and green from mixing at the border of the two regions, so
        // pixels can be compared exactly.
        page->setFilter(eng::TextureFilter::Nearest);
        // The page must be registered before the atlas is parsed, because the atlas finds its
        // picture by this name. The data comes last, as its attachments need the atlas regions.
        skel::TextureRegistry::instance().add("page.png", page.get());
        std::string error;
        atlas = skel::parseEngineAtlas(kAtlas, "", &error);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // atlas and data unchecked.
        ASSERT_TRUE(atlas) << error;
        data = skeltest::readSkeleton(kJson, atlas.get(), &error);
        ASSERT_TRUE(data) << error;
    }
    void TearDown() override {
        skel::TextureRegistry::instance().clear();
        eng::TextureCache::instance().removeAllTextures();
        eng::Director::instance().reset();
    }
    // Draws one node without a scene, onto a transparent target so that alpha can be checked too.
    // The drawing commands are queued, so flush() has to come before the picture is read back.
    eng::Image draw(skel::SkeletonNode* node) {
        eng::RefPtr<eng::RenderTarget> target = eng::RenderTarget::create(32, 16);
        renderer.beginWithClear(target.get(), {0, 0, 0, 0});
        node->visit(renderer, eng::AffineTransform::identity(), eng::kFlagTransformDirty);
        renderer.end();
        renderer.flush();
        return target->readImage(); // upright: row 0 is the top
    }
    // (x, y) with y up from the bottom edge of a 16-high picture.
    static Color4B at(const eng::Image& image, int x, int y) {
        // Image rows count from the top: y 6 in a picture 16 high is row 16 - 1 - 6 = 9.
        return image.pixel(x, image.height() - 1 - y);
    }

    eng::RefPtr<eng::Texture> page;
    std::unique_ptr<skel::Atlas> atlas;
    std::shared_ptr<skel::SkeletonData> data;
    eng::Renderer renderer;
};

TEST_F(SkeletonNodeTest, AtlasPagesAreEngineTextures) {
    ASSERT_EQ(atlas->pages().size(), 1u);
    EXPECT_EQ(atlas->pages()[0].rendererObject.get(), page.get());
    EXPECT_EQ(atlas->findRegion("green")->texture.rendererObject.get(), page.get());
    // The atlas holds its own reference: the registry may forget the name.
    eng::WeakPtr<eng::Texture> weak(page.get());
    skel::TextureRegistry::instance().clear();
    // The owners are let go one after another: registry and test first, then the atlas, then the
    // data. The weak pointer shows after which of them the texture is destroyed.
    page = nullptr;
    EXPECT_TRUE(weak);
    atlas.reset();
    EXPECT_TRUE(weak); // the skeleton data's attachments still show it
    data.reset();
    EXPECT_FALSE(weak);
}

TEST_F(SkeletonNodeTest, SlotsDrawInOrderWithTheirColoursAndBlendModes) {
    eng::RefPtr<skel::SkeletonNode> node = skel::SkeletonNode::createWithData(data);
    ASSERT_TRUE(node);
    // Attachment positions are centres, so with this offset base covers x 2 to 10 and glow x 6 to
    // 14, both y 4 to 12. The points below lie in base alone, in the overlap, in glow alone and
    // outside.
    node->setPosition(2, 4);
    eng::Image out = draw(node.get());
    EXPECT_EQ(at(out, 3, 6), (Color4B{255, 0, 0, 255}));   // base only
    // Additive blending leaves the red of base and adds green 255 * 128 / 255 = 128. The alpha sum
    // 255 + 128 is capped at 255.
    EXPECT_EQ(at(out, 7, 6), (Color4B{255, 128, 0, 255})); // glow added over it at half alpha
    EXPECT_EQ(at(out, 12, 6), (Color4B{0, 128, 0, 128}));  // glow over nothing
    EXPECT_EQ(at(out, 15, 6), (Color4B{0, 0, 0, 0}));      // beyond
    EXPECT_EQ(at(out, 3, 2), (Color4B{0, 0, 0, 0}));       // below the node

    // The node's colour and opacity tint every slot.
    node->setColor({255, 0, 255});
    // Opacity scales colour and alpha together, so base becomes 128, 0, 0, 128. The tint has no
    // green, which leaves glow black, and its own half alpha is halved again: 128 * 128 / 255 is
    // about 64.
    node->setOpacity(128);
    out = draw(node.get());
    EXPECT_EQ(at(out, 3, 6), (Color4B{128, 0, 0, 128}));
    EXPECT_EQ(at(out, 12, 6), (Color4B{0, 0, 0, 64}));

    // A transparent slot draws nothing.
    node->findSlot("base")->color().a = 0;
    // Tint and opacity go back to neutral, so the empty pixel can come from the slot's alpha
    // alone.
    node->setColor({255, 255, 255});
    node->setOpacity(255);
    out = draw(node.get());
    EXPECT_EQ(at(out, 3, 6), (Color4B{0, 0, 0, 0}));
}

TEST_F(SkeletonNodeTest, RunsOfOneTextureAndBlendBecomeOneMesh) {
    skel::Skeleton skeleton(data);
    skel::DrawBatch batch;
    batch.build(skeleton);
    // Both slots use the same page, but their blend modes differ, which is enough to split the
    // runs.
    ASSERT_EQ(batch.runs.size(), 2u);
    skel::SkeletonDrawer drawer;
    eng::RefPtr<eng::RenderTarget> target = eng::RenderTarget::create(4, 4);
    renderer.begin(target.get());
    EXPECT_EQ(drawer.draw(renderer, 0, {}, batch), 2); // normal, then additive
    // The batch still has two runs after this change. It is the drawer that joins neighbours of
    // equal texture and blend, and draw() returns the number of meshes it submitted.
    batch.runs[1].blend = skel::BlendMode::Normal;
    EXPECT_EQ(drawer.draw(renderer, 0, {}, batch), 1);
    // A page that is no engine texture draws nothing.
    auto fake = eng::RefPtr<skeltest::FakeTexture>::adopt(new skeltest::FakeTexture(16, 8));
    // The drawer accepts engine textures only, so runs that point at another kind of object are
    // left out and the count is 0.
    for (auto& run : batch.runs)
        run.rendererObject = fake.get();
    EXPECT_EQ(drawer.draw(renderer, 0, {}, batch), 0);
    renderer.end();
    renderer.flush();
}

TEST(SkeletonBlend, BlendFunctionsOfTheSlotModes) {
    using namespace eng::gl;
    // Premultiplied colours already contain their alpha, so the source factor of Normal and
    // Additive is one; otherwise the source has to be multiplied by its alpha during blending.
    struct Case {
        skel::BlendMode mode;
        bool premultiplied;
        eng::BlendFunc func;
    } cases[] = {
        {skel::BlendMode::Normal, true, {kOne, kOneMinusSrcAlpha}},
        {skel::BlendMode::Normal, false, {kSrcAlpha, kOneMinusSrcAlpha}},
        {skel::BlendMode::Additive, true, {kOne, kOne}},
        {skel::BlendMode::Additive, false, {kSrcAlpha, kOne}},
        {skel::BlendMode::Multiply, true, {kDstColor, kOneMinusSrcAlpha}},
        {skel::BlendMode::Screen, true, {kOne, kOneMinusSrcColor}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skel::blendFuncFor(c.mode, c.premultiplied), c.func) << int(c.mode);
}

// Nothing here calls an update on the node: its time moves because it is in the running scene.
TEST_F(SkeletonNodeTest, OnStageTheNodeAdvancesEveryFrame) {
    eng::Scene* scene = eng::Scene::create();
    eng::Director::instance().runWithScene(scene);
    eng::Director::instance().advanceFixedFrames(1);
    skel::SkeletonNode* node = skel::SkeletonNode::createWithData(data);
    scene->addChild(node);
    skel::TrackEntry* slide = node->setAnimation(0, "slide", true);
    ASSERT_TRUE(slide);
    eng::Director::instance().advanceFixedFrames(6);
    EXPECT_GT(slide->trackTime(), 0);
    // The animation moves b from x 0 to 10 in one second, so x is ten times the track time. This
    // holds while the time is below the loop length of 1, which six frames do not reach.
    EXPECT_NEAR(node->findBone("b")->x(), 10 * slide->trackTime(), 1e-3);
    // The parent is an unmoved root, so world and local x agree, provided the world transform was
    // updated after the animation was applied.
    EXPECT_NEAR(node->findBone("b")->worldX(), node->findBone("b")->x(), 1e-5);

    node->setTimeScale(0);
    const double paused = slide->trackTime();
    eng::Director::instance().advanceFixedFrames(3);
    // A time scale of 0 adds exactly nothing, so the doubles can be compared without a tolerance.
    EXPECT_EQ(slide->trackTime(), paused);
    node->setTimeScale(1);

    // The scene's reference goes away with removeFromParent(). This one keeps the node, and with
    // it the track entry behind slide, alive for the checks that follow.
    eng::RefPtr<skel::SkeletonNode> keep(node);
    node->removeFromParent();
    const double left = slide->trackTime();
    eng::Director::instance().advanceFixedFrames(3);
    EXPECT_EQ(slide->trackTime(), left);
}

TEST_F(SkeletonNodeTest, FilesAreReadThroughTheFileUtilities) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("s.json")) << kJson;
    std::ofstream(dir.file("s.atlas")) << kAtlas;
    // The page is found in the registry before any file.
    skel::TextureRegistry::instance().add(dir.file("page.png"), page.get());
    // The file on disk is blue while the registered texture has red on its left half, so the red
    // pixel below proves which of the two was used.
    eng::Image blue(16, 8, true);
    blue.fill({0, 0, 255, 255});
    ASSERT_TRUE(blue.saveToFile(dir.file("page.png")));
    skel::SkeletonNode* node =
        skel::SkeletonNode::createWithFile(dir.file("s.json"), dir.file("s.atlas"));
    ASSERT_TRUE(node);
    // A node made from files owns the data it read; one made from shared data does not, as the
    // last check shows.
    EXPECT_TRUE(node->ownsSkeletonData());
    EXPECT_TRUE(node->findSlot("glow"));
    // Row 12 from the top is y 3 from the bottom, inside base and left of glow, which starts at x
    // 4.
    EXPECT_EQ(draw(node).pixel(3, 12), (Color4B{255, 0, 0, 255}));

    testsupport::LogCapture log;
    // Either file missing gives no node at all, with a log message that says which kind could not
    // be read.
    EXPECT_EQ(skel::SkeletonNode::createWithFile(dir.file("s.json"), dir.file("no.atlas")),
              nullptr);
    EXPECT_EQ(skel::SkeletonNode::createWithFile(dir.file("no.json"), dir.file("s.atlas")),
              nullptr);
    EXPECT_TRUE(log.contains("cannot read atlas file"));
    EXPECT_TRUE(log.contains("cannot read skeleton file"));
    EXPECT_EQ(skel::SkeletonNode::createWithData(nullptr), nullptr);
    EXPECT_FALSE(skel::SkeletonNode::createWithData(data)->ownsSkeletonData());
}

TEST_F(SkeletonNodeTest, TheBoundingBoxHasPositionAndScaleButNoRotation) {
    skel::SkeletonNode* node = skel::SkeletonNode::createWithData(data);
    const eng::Rect local = node->skeletonBounds();
    // Base spans x 0 to 8 and glow 4 to 12, so together they are 12 wide and 8 high.
    EXPECT_EQ(local, (eng::Rect{0, 0, 12, 8}));
    node->setPosition(100, 10);
    node->setScale(-2, 0.5f);
    node->setRotation(45);
    // The width is 12 * 2 = 24 and the height 8 * 0.5 = 4. The negative scale mirrors the box to
    // the left of the node, so its origin moves to 100 - 24 = 76 and the width stays positive. The
    // 45 degree rotation has no effect.
    EXPECT_EQ(node->skeletonBoundingBox(), (eng::Rect{100 - 24, 10, 24, 4}));
}

} // namespace
