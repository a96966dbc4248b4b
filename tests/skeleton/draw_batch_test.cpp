/*
 * Checks how DrawBatch turns a posed skeleton into shared vertex and index arrays plus a list of
 * runs in draw order. The fixture parses the rig's atlas, reads the skeleton against it and
 * computes world transforms; the tests then alter the pose or colours and call build. Expected
 * positions and texture coordinates are worked out by hand from the numbers in kRig and kRigAtlas.
 * World transforms have to be recomputed between applying an animation and building, since the
 * expected vertices are in world space.
 */
#include "skeleton/animation.h"
#include "skeleton/draw_batch.h"
#include "skeleton/skeleton.h"
#include "skeleton_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
using skel::BlendMode;
using skel::DrawBatch;
using skel::Skeleton;
using skeltest::FakeTexture;

// GoogleTest makes a new fixture object for each test, so colours, draw order and pictures changed
// by one test don't reach the next.
class DrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The loader hands back the same texture whatever path is asked for, which is enough
        // because kRigAtlas has a single page.
        atlas_ = skel::Atlas::parse(skeltest::kRigAtlas, "", [&](const std::string&) {
            return skel::PageTexture{page_.get(), 128, 128};
        });
        data_ = skeltest::readSkeleton(skeltest::kRig, atlas_.get());
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use skeleton_
        // without checking it.
        ASSERT_TRUE(data_);
        skeleton_ = Skeleton::create(data_);
        skeleton_->updateWorldTransform();
    }
    // Finds a slot's run by slot index, or gives null when the slot drew nothing. The pointer
    // leads into batch_.runs, so fetch it again after another build.
    const skel::DrawRun* runOf(const char* slot) {
        int index = skeleton_->findSlotIndex(slot);
        for (const auto& r : batch_.runs)
            if (r.slotIndex == index) return &r;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the batch goes first and this reference to the
    // page last.
    eng::RefPtr<FakeTexture> page_ = eng::RefPtr<FakeTexture>::adopt(new FakeTexture(128, 128));
    std::unique_ptr<skel::Atlas> atlas_;
    std::shared_ptr<skel::SkeletonData> data_;
    std::unique_ptr<Skeleton> skeleton_;
    DrawBatch batch_;
};

TEST_F(DrawTest, SlotsInDrawOrderWithTheirTrianglesColoursAndBlendModes) {
    skeleton_->setColor({1, 0.5f, 1, 0.5f});
    batch_.build(*skeleton_);
    // The hat slot shows nothing; every other slot is one run, back to front.
    ASSERT_EQ(batch_.runs.size(), 4u);
    const char* order[] = {"body", "cape", "arm", "head"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(batch_.runs[i].slotIndex, skeleton_->findSlotIndex(order[i])) << i;

    const skel::DrawRun& body = batch_.runs[0];
    EXPECT_EQ(body.rendererObject, page_.get());
    EXPECT_EQ(body.blend, BlendMode::Normal);
    EXPECT_EQ(body.vertexCount, 4u);
    EXPECT_EQ(body.indexCount, 6u);
    // The region is 20 x 40, centred 20 above a bone at y 10, so its centre is (0, 30) and y runs
    // from 10 to 50. The corners go bottom-left, top-left, top-right, bottom-right, and v grows
    // downwards, so the bottom edge has v = 40 / 128.
    const skel::DrawVertex expected[4] = {{-10, 10, 0, 40 / 128.0f},
                                          {-10, 50, 0, 0},
                                          {10, 50, 20 / 128.0f, 0},
                                          {10, 10, 20 / 128.0f, 40 / 128.0f}};
    for (size_t i = 0; i < 4; ++i) {
        const skel::DrawVertex& v = batch_.vertices[body.firstVertex + i];
        EXPECT_NEAR(v.x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(v.y, expected[i].y, 1e-4) << i;
        EXPECT_NEAR(v.u, expected[i].u, 1e-6) << i;
        EXPECT_NEAR(v.v, expected[i].v, 1e-6) << i;
    }
    // Skeleton colour times slot colour, premultiplied.
    EXPECT_FLOAT_EQ(body.color.a, 0.5f);
    // Colour channels are multiplied by the final alpha: red is 1 * 0.5, green is 0.5 * 0.5 =
    // 0.25.
    EXPECT_FLOAT_EQ(body.color.r, 0.5f);
    EXPECT_FLOAT_EQ(body.color.g, 0.25f);
    const skel::DrawRun* head = runOf("head");
    // The head slot's colour ff000080 has alpha 0x80 = 128 of 255, halved by the skeleton's alpha.
    // Its red is full, so premultiplied red equals alpha.
    float alpha = 0.5f * 128 / 255.0f;
    EXPECT_FLOAT_EQ(head->color.a, alpha);
    EXPECT_FLOAT_EQ(head->color.r, alpha);
    EXPECT_FLOAT_EQ(head->color.g, 0);

    const skel::DrawRun* arm = runOf("arm");
    EXPECT_EQ(arm->blend, BlendMode::Additive);
    EXPECT_EQ(arm->vertexCount, 4u);
    ASSERT_EQ(arm->indexCount, 6u);
    // Seven vertices (body 4, cape 3) come before the arm's, yet its indices start at 0: they
    // count from the run's firstVertex, not from the start of the shared array.
    const uint16_t triangles[6] = {0, 1, 2, 2, 3, 0}; // as the mesh lists them
    for (uint32_t i = 0; i < arm->indexCount; ++i)
        EXPECT_EQ(batch_.indices[arm->firstIndex + i], triangles[i]) << i;
    // The weighted cape follows both of its bones.
    const skel::DrawRun* cape = runOf("cape");
    ASSERT_EQ(cape->vertexCount, 3u);
    const skel::DrawVertex& middle = batch_.vertices[cape->firstVertex + 1];
    // Half of (10, 0) from the body bone at (0, 10) gives (5, 5), and half of the arm bone's
    // origin (5, 10) gives (2.5, 5); together (7.5, 10).
    EXPECT_NEAR(middle.x, 7.5f, 1e-4);
    EXPECT_NEAR(middle.y, 10, 1e-4);
}

TEST_F(DrawTest, FollowsDeformDrawOrderTransparencyAndReplacedPictures) {
    data_->findAnimation("wave")->apply(*skeleton_, 0.5f, false);
    skeleton_->updateWorldTransform();
    // The order body, cape, arm, head, hat becomes head, cape, arm, body, hat. Only the drawing
    // order changes; slot indices stay as they were, so lookups by index still work.
    std::swap(skeleton_->drawOrder()[0], skeleton_->drawOrder()[3]);
    // A fully transparent slot gets no run, which leaves head, arm and body.
    skeleton_->findSlot("cape")->color().a = 0;
    auto picture = eng::RefPtr<FakeTexture>::adopt(new FakeTexture(8, 8));
    skeleton_->replaceSlotRegion(*skeleton_->findSlot("body"),
                                 skel::TextureRegion::whole(picture.get(), 8, 8));
    batch_.build(*skeleton_);
    batch_.build(*skeleton_); // reused: refilled, not appended to
    ASSERT_EQ(batch_.runs.size(), 3u);
    EXPECT_EQ(batch_.runs[0].slotIndex, skeleton_->findSlotIndex("head")); // head drawn first now
    EXPECT_EQ(batch_.runs.back().slotIndex, skeleton_->findSlotIndex("body"));
    EXPECT_EQ(runOf("cape"), nullptr);
    EXPECT_EQ(runOf("body")->rendererObject, picture.get());
    // Three quads of 4 vertices; the hidden cape adds none of its 3, and the first build leaves
    // nothing behind.
    EXPECT_EQ(batch_.vertices.size(), 4u + 4u + 4u);
    // The arm's second vertex moved 4 along the arm (16 -> 20), which the same key turned to
    // -90 + 40 degrees.
    const skel::DrawVertex& moved = batch_.vertices[runOf("arm")->firstVertex + 1];
    // The deformed local point (20, -8) is turned by -50 degrees about the arm bone's origin (5,
    // 10). The two terms with 8 come from the local y of -8, hence their signs.
    float r = -50 * 3.14159265f / 180;
    EXPECT_NEAR(moved.x, 5 + 20 * std::cos(r) + 8 * std::sin(r), 1e-4);
    EXPECT_NEAR(moved.y, 10 + 20 * std::sin(r) - 8 * std::cos(r), 1e-4);
}

} // namespace
