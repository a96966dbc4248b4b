/*
 * Plays with one skeleton built from the shared rig and checks which attachment its slots show
 * after changes of skin, resets to the setup pose, direct assignment and replacement of a picture.
 * Skeletons hold their own pose and slot state over common skeleton data, so several checks make
 * sure that a change stays in one skeleton. Bounds are computed from the attachments shown and the
 * current world transforms, which have to be updated first.
 */
#include "skeleton/animation.h"
#include "skeleton/skeleton.h"
#include "skeleton_fixtures.h"

#include <gtest/gtest.h>

namespace {
using skel::Skeleton;
using skeltest::FakeTexture;

class SkeletonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The loader ignores the path and hands out the one fake page. Its size of 128 x 128 is
        // what turns region pixels into texture coordinates.
        atlas_ = skel::Atlas::parse(skeltest::kRigAtlas, "", [&](const std::string&) {
            return skel::PageTexture{page_.get(), 128, 128};
        });
        data_ = skeltest::readSkeleton(skeltest::kRig, atlas_.get());
        ASSERT_TRUE(data_);
        skeleton_ = Skeleton::create(data_);
    }
    // The slot name must exist in the rig, as the result of findSlot() is used unchecked. Null
    // means that the slot shows nothing.
    const skel::Attachment* shown(const char* slot) {
        return skeleton_->findSlot(slot)->attachment();
    }
    const std::string name(const char* slot) {
        const skel::Attachment* a = shown(slot);
        return a ? a->name() : "";
    }

    eng::RefPtr<FakeTexture> page_ = eng::RefPtr<FakeTexture>::adopt(new FakeTexture(128, 128));
    std::unique_ptr<skel::Atlas> atlas_;
    std::shared_ptr<skel::SkeletonData> data_;
    // Declared last and so destroyed first, before the data and the atlas it was built from.
    std::unique_ptr<Skeleton> skeleton_;
};

TEST_F(SkeletonTest, SkinsFallBackToTheDefaultSkin) {
    EXPECT_EQ(Skeleton::create(nullptr), nullptr);
    EXPECT_EQ(name("head"), "head");
    EXPECT_EQ(shown("head"), data_->defaultSkin()->getAttachment(3, "head"));
    EXPECT_EQ(shown("hat"), nullptr);

    ASSERT_TRUE(skeleton_->setSkin("red"));
    const skel::Skin* red = data_->findSkin("red");
    EXPECT_EQ(skeleton_->skin(), red);
    EXPECT_EQ(shown("head"), red->getAttachment(3, "head")); // its setup attachment, red's one
    // Red has no entry for the body, so the lookup goes on to the default skin. The same order
    // holds for the direct lookups below: the current skin first, then the default.
    EXPECT_EQ(shown("body"), data_->defaultSkin()->getAttachment(0, "body"));
    EXPECT_EQ(skeleton_->getAttachment("hat", "hat"), red->getAttachment(4, "hat"));
    EXPECT_EQ(skeleton_->getAttachment("hat", "box"),
              data_->defaultSkin()->getAttachment(4, "box"));
    EXPECT_EQ(skeleton_->getAttachment("hat", "nothing"), nullptr);
    EXPECT_EQ(skeleton_->getAttachment("nowhere", "hat"), nullptr);

    // An unknown name is refused and red stays in use, whereas an empty name is a valid request
    // for no skin.
    EXPECT_FALSE(skeleton_->setSkin("blue"));
    EXPECT_EQ(skeleton_->skin(), red);
    ASSERT_TRUE(skeleton_->setSkin(""));
    EXPECT_EQ(skeleton_->skin(), nullptr);
    // The setup attachment names are looked up again here, now without red, which brings back the
    // default head.
    skeleton_->setSlotsToSetupPose();
    EXPECT_EQ(shown("head"), data_->defaultSkin()->getAttachment(3, "head"));
}

TEST_F(SkeletonTest, SetupPoseOfBonesSlotsOrBoth) {
    skel::Bone* arm = skeleton_->findBone("arm");
    skel::Slot* head = skeleton_->findSlot("head");
    // Touches bone values, slot values and the draw order, so that each reset can be seen to
    // restore its own share and leave the rest.
    auto change = [&] {
        arm->setRotation(33);
        arm->setScaleY(2);
        head->color() = {0, 1, 0, 1};
        head->setAttachment(nullptr);
        std::swap(skeleton_->drawOrder()[0], skeleton_->drawOrder()[4]);
    };
    change();
    skeleton_->setBonesToSetupPose();
    EXPECT_FLOAT_EQ(arm->rotation(), -90);
    EXPECT_FLOAT_EQ(arm->scaleY(), 1);
    // The bone reset does not reach slots or draw order: the head stays hidden and hat is still
    // drawn first.
    EXPECT_EQ(head->attachment(), nullptr);
    EXPECT_EQ(skeleton_->drawOrder()[0]->name(), "hat");

    change();
    skeleton_->setSlotsToSetupPose();
    // The slot reset in turn leaves the arm at the changed 33 degrees.
    EXPECT_FLOAT_EQ(arm->rotation(), 33);
    EXPECT_EQ(name("head"), "head");
    EXPECT_NEAR(head->color().a, 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(head->color().g, 0);
    EXPECT_EQ(skeleton_->drawOrder()[0]->name(), "body");

    change();
    skeleton_->setToSetupPose();
    EXPECT_FLOAT_EQ(arm->rotation(), -90);
    EXPECT_EQ(name("head"), "head");
}

TEST_F(SkeletonTest, FindAndShowAttachments) {
    EXPECT_EQ(skeleton_->rootBone()->name(), "root");
    EXPECT_EQ(skeleton_->findSlot("arm")->bone().name(), "arm");
    // Names are matched with upper and lower case kept apart.
    EXPECT_EQ(skeleton_->findSlot("ARM"), nullptr);
    EXPECT_EQ(skeleton_->findSlotIndex("hat"), 4);
    EXPECT_TRUE(skeleton_->setAttachment("head", "head2"));
    EXPECT_EQ(name("head"), "head2");
    // A failed call leaves the slot as it was. An empty name succeeds and hides the attachment.
    EXPECT_FALSE(skeleton_->setAttachment("head", "missing"));
    EXPECT_EQ(name("head"), "head2");
    EXPECT_FALSE(skeleton_->setAttachment("missing", "head"));
    EXPECT_TRUE(skeleton_->setAttachment("head", ""));
    EXPECT_EQ(shown("head"), nullptr);
}

TEST_F(SkeletonTest, ReplacedRegionBelongsToOneSlotOfOneSkeleton) {
    // A second skeleton on the same data shows whether the replacement leaks into anything shared.
    Skeleton other(data_);
    auto picture = eng::RefPtr<FakeTexture>::adopt(new FakeTexture(64, 32));
    skel::Slot* head = skeleton_->findSlot("head");
    const skel::Attachment* original = head->attachment();
    ASSERT_TRUE(
        skeleton_->replaceSlotRegion(*head, skel::TextureRegion::whole(picture.get(), 64, 32)));
    auto* copy = static_cast<const skel::RegionAttachment*>(head->attachment());
    // The slot gets a copy with the new picture. The original belongs to the skin data and keeps
    // its page, so the other skeleton is unaffected.
    ASSERT_NE(copy, original);
    EXPECT_TRUE(head->hasReplacement());
    EXPECT_EQ(head->replacedAttachment(), original);
    EXPECT_EQ(copy->region().rendererObject.get(), picture.get());
    // The uvs are u, v pairs, so index 4 is the u of the third corner.
    EXPECT_FLOAT_EQ(copy->uvs()[4], 1); // top-right corner: u2 of the whole picture
    EXPECT_FLOAT_EQ(copy->width(), 10); // placed where the old picture was
    EXPECT_EQ(other.findSlot("head")->attachment(), original);
    EXPECT_EQ(static_cast<const skel::RegionAttachment*>(original)->region().rendererObject.get(),
              page_.get());

    // A key naming the attachment it stands for keeps it; another attachment ends it.
    head->setKeyedAttachment(original);
    EXPECT_EQ(head->attachment(), copy);
    // At time 0 this animation shows head2, which is not the attachment the copy stands for, so
    // the replacement is dropped.
    data_->findAnimation("wave")->apply(*skeleton_, 0, false);
    EXPECT_EQ(name("head"), "head2");
    EXPECT_FALSE(head->hasReplacement());

    // The setup pose ends a replacement too.
    ASSERT_TRUE(
        skeleton_->replaceSlotRegion(*head, skel::TextureRegion::whole(picture.get(), 8, 8)));
    skeleton_->setSlotsToSetupPose();
    EXPECT_EQ(head->attachment(), original);

    // A replaced mesh keeps following its deform keys.
    skel::Slot* arm = skeleton_->findSlot("arm");
    ASSERT_TRUE(
        skeleton_->replaceSlotRegion(*arm, skel::TextureRegion::whole(picture.get(), 64, 32)));
    data_->findAnimation("wave")->apply(*skeleton_, 0.5f, false);
    ASSERT_EQ(arm->deform().size(), 8u);
    // The deform holds complete positions, not offsets: index 2 is the x of the second vertex, 16
    // in the setup pose plus 4 from the key.
    EXPECT_FLOAT_EQ(arm->deform()[2], 16 + 4);
    EXPECT_FALSE(skeleton_->replaceSlotRegion(*skeleton_->findSlot("hat"), {}));
}

TEST_F(SkeletonTest, BoundsCoverRegionsAndMeshes) {
    // Bounds use the world transforms of the bones, so they have to be worked out before the first
    // call.
    skeleton_->updateWorldTransform();
    // Body quad x -10..10 y 10..50, head quad y 45..55, the arm mesh turned down to y -6 and
    // out to x 13; the bounding box of the hat slot does not count.
    eng::Rect b = skeleton_->bounds();
    EXPECT_NEAR(b.minX(), -10, 1e-4);
    EXPECT_NEAR(b.maxX(), 13, 1e-4);
    EXPECT_NEAR(b.minY(), -6, 1e-4);
    EXPECT_NEAR(b.maxY(), 55, 1e-4);
    // With arm and head hidden, the body quad alone is left: x up to 10, y from 10 to 50.
    skeleton_->setAttachment("arm", "");
    skeleton_->setAttachment("head", "");
    b = skeleton_->bounds();
    EXPECT_NEAR(b.maxX(), 10, 1e-4);
    EXPECT_NEAR(b.minY(), 10, 1e-4);
    EXPECT_NEAR(b.maxY(), 50, 1e-4);
    for (skel::Slot& s : skeleton_->slots())
        s.setAttachment(nullptr);
    // With nothing visible the result is a plain empty rectangle, not the start values of a
    // minimum and maximum search.
    EXPECT_EQ(skeleton_->bounds(), eng::Rect());
}

} // namespace
