// Slot pictures: replacing a slot's picture from a file or a texture, drawing into the shared
// atlas page, slot opacity and fades.
#include "engine/texture.h"
#include "framework/kv_skeleton_animation.h"
#include "framework/kv_slot_atlas.h"
#include "skeleton/engine_atlas.h"
#include "skeleton_fixture.h"

#include <string>

namespace {
using frameworktest::KVSkeletonTest;

// Loads the node through the cache, because page() needs the shared data and its atlas.
class SlotTest : public KVSkeletonTest {
  protected:
    void SetUp() override {
        KVSkeletonTest::SetUp();
        node = KVSkeletonAnimation::createWithFile(json(), atlas());
        ASSERT_TRUE(node);
    }
    // Gives null both for an empty slot and for an attachment that is not a region. The slot
    // itself must exist, as findSlot's result is used unchecked.
    const skel::RegionAttachment* shown(const char* slot) const {
        const skel::Attachment* a = node->findSlot(slot)->attachment();
        // The type is checked before the cast, since static_cast checks nothing by itself.
        return a && a->type() == skel::AttachmentType::Region
                   ? static_cast<const skel::RegionAttachment*>(a)
                   : nullptr;
    }
    // The atlas keeps its page's texture behind a general pointer; the cast relies on an engine
    // texture having been stored there. It also needs a node with shared data.
    eng::Texture* page() const {
        return static_cast<eng::Texture*>(
            node->getSharedData()->atlas()->pages()[0].rendererObject.get());
    }

    eng::RefPtr<KVSkeletonAnimation> node;
};

// Pins the exact atlas text for a single picture, then feeds it to the reader. No node is needed,
// so this test has no fixture.
TEST(SlotAtlasText, OneRegionOverTheWholePictureUpsideDownWithFlipY) {
    EXPECT_EQ(slotAtlasText("a/b.png", "RGBA8888", 10, 20, false),
              "\na/b.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nkvattachment\n"
              "  rotate: false\n  xy: 0, 0\n  size: 10.000000, 20.000000\n"
              "  orig: 10.000000, 20.000000\n  offset: 0, 0\n  index: -1\n");
    // Flipping leaves size positive and turns just the original height and the vertical offset
    // negative: 4.5 becomes -4.500000 in both.
    EXPECT_EQ(slotAtlasText("c.png", "RGBA4444", 8, 4.5f, true),
              "\nc.png\nformat: RGBA4444\nfilter: Linear,Linear\nrepeat: none\nkvattachment\n"
              "  rotate: false\n  xy: 0, 0\n  size: 8.000000, 4.500000\n"
              "  orig: 8.000000, -4.500000\n  offset: 0, -4.500000\n  index: -1\n");
    // Our atlas reader takes both, negative sizes included.
    for (bool flip : {false, true}) {
        std::string error;
        auto atlas =
            skel::Atlas::parse(slotAtlasText("c.png", "RGBA8888", 8, 4, flip), "", nullptr, &error);
        ASSERT_TRUE(atlas) << error;
        EXPECT_TRUE(atlas->warnings().empty());
        // The writer and those who look the region up must agree on this name, so it comes from
        // the shared constant.
        const skel::AtlasRegion* r = atlas->findRegion(kSlotRegionName);
        ASSERT_TRUE(r);
        // With height 4, the flipped text must come back as -4 for both the height and the offset;
        // a reader that dropped the sign would lose the flip.
        EXPECT_EQ(r->originalHeight, flip ? -4 : 4);
        EXPECT_EQ(r->offsetY, flip ? -4 : 0);
    }
}

TEST_F(SlotTest, APictureTakesThePlaceOfTheSetupAttachment) {
    // Belongs to the skeleton data and not to the replacement, so it stays valid for the
    // comparisons after the change.
    const skel::RegionAttachment* before = shown("arm");
    ASSERT_TRUE(node->setSlotTexture("arm", dir.file("shirt.png"), "RGBA8888", false));
    const skel::RegionAttachment* after = shown("arm");
    ASSERT_TRUE(after);
    // A new attachment object: changing the old one in place would show in other nodes that share
    // this data.
    EXPECT_NE(after, before);
    EXPECT_EQ(after->name(), "kvattachment");
    EXPECT_EQ(after->path(), dir.file("shirt.png"));
    // The placement of the old picture, the whole new picture.
    EXPECT_EQ(after->x(), 12);
    EXPECT_EQ(after->y(), 2);
    EXPECT_EQ(after->rotation(), -90);
    EXPECT_EQ(after->scaleX(), 1.5f);
    EXPECT_EQ(after->scaleY(), 1);
    // The size too comes from the old attachment: the 10 x 20 picture is stretched to the arm's 8
    // x 24.
    EXPECT_EQ(after->width(), 8);
    EXPECT_EQ(after->height(), 24);
    // Eight numbers, x and y of four corners. If they match, the new picture covers exactly the
    // place of the old one.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(after->offsets()[i], before->offsets()[i], 1e-4) << i;
    const skel::TextureRegion& r = after->region();
    // The picture was loaded through the texture cache under its full path, and the region shows
    // that same texture.
    EXPECT_EQ(r.rendererObject.get(),
              eng::TextureCache::instance().textureForKey(dir.file("shirt.png")));
    // From 0 to 1 both ways: the whole picture, not a part of a page.
    EXPECT_EQ(r.u, 0);
    EXPECT_EQ(r.v, 0);
    EXPECT_EQ(r.u2, 1);
    EXPECT_EQ(r.v2, 1);
    // The original size is the picture's own, unlike the width and height above.
    EXPECT_EQ(r.originalWidth, 10);
    EXPECT_EQ(r.originalHeight, 20);

    // An attachment key naming the setup attachment keeps the new picture; the setup pose ends it.
    node->findSlot("arm")->setKeyedAttachment(before);
    EXPECT_EQ(shown("arm"), after);
    node->setSlotsToSetupPose();
    EXPECT_EQ(shown("arm"), before);
}

TEST_F(SlotTest, UpsideDownPicturesSwapTheirVerticalCorners) {
    ASSERT_TRUE(node->setSlotTexture("body", dir.file("shirt.png"), "RGBA8888", false));
    const auto upright = shown("body")->offsets();
    ASSERT_TRUE(node->setSlotTexture("body", dir.file("shirt.png"), "RGBA8888", true));
    const auto flipped = shown("body")->offsets();
    // Corners: bottom-left, top-left, top-right, bottom-right; y of bottom and top trade places.
    EXPECT_FLOAT_EQ(flipped[1], upright[3]);
    EXPECT_FLOAT_EQ(flipped[3], upright[1]);
    // Offsets are x, y pairs: 1 and 3 are the heights of the two left corners, while 0 and 4 are x
    // values, which a vertical flip must not touch.
    EXPECT_FLOAT_EQ(flipped[0], upright[0]);
    EXPECT_FLOAT_EQ(flipped[4], upright[4]);
}

TEST_F(SlotTest, ASecondPictureFreesTheFirstAndALongPathWorks) {
    eng::WeakPtr<eng::Texture> first;
    {
        // When this pool closes, the factory's reference to the texture goes, and just the slot
        // can keep it alive.
        eng::AutoreleasePool pool;
        eng::Texture* t = eng::Texture::create(frameworktest::solid(4, 4, {1, 2, 3, 255}));
        first = t;
        ASSERT_TRUE(node->setSlotTexture("body", t));
    }
    EXPECT_TRUE(first);                                      // the slot's atlas holds it
    EXPECT_EQ(skel::TextureRegistry::instance().size(), 0u); // the texture's name is gone again

    // A path far beyond any fixed buffer.
    std::string folder = dir.str();
    // Built from many short folders, since file systems limit the length of a single name. Each
    // step adds 19 characters, so the loop ends at 600 or slightly above.
    while (folder.size() < 600)
        folder += "/deeper_folder_name";
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/picture.png";
    // The folder has at least 600 characters and "/picture.png" adds 12, so the path has at least
    // 612.
    ASSERT_GT(file.size(), 600u);
    ASSERT_TRUE(frameworktest::solid(6, 6, {9, 9, 9, 255}).saveToFile(file));
    ASSERT_TRUE(node->setSlotTexture("body", file));
    EXPECT_EQ(shown("body")->path(), file);
    EXPECT_FALSE(first); // the first replacement went with its atlas

    // Clearing does not bring the setup picture back: the slot shows nothing, and that nothing
    // counts as a replacement.
    node->clearSlotTexture("body");
    EXPECT_EQ(node->findSlot("body")->attachment(), nullptr);
    EXPECT_TRUE(node->findSlot("body")->hasReplacement());
}

TEST_F(SlotTest, WhatCannotBeShownChangesNothing) {
    // A slot that names no attachment at all, the barest input setSlotTexture can meet.
    write("bare.json", R"({"bones": [{"name": "root"}],
        "slots": [{"name": "empty", "bone": "root"}]})");
    // The null atlas is enough here, as this skeleton asks for no pictures.
    eng::RefPtr<KVSkeletonAnimation> bare = KVSkeletonAnimation::createWithData(
        skel::readEngineSkeleton(dir.file("bare.json"), nullptr));
    ASSERT_TRUE(bare);
    struct Case {
        KVSkeletonAnimation* node;
        const char* slot;
        std::string picture, why;
    } cases[] = {
        {node.get(), "nope", dir.file("shirt.png"), "no slot nope"},
        {node.get(), "body", dir.file("missing.png"), "no picture"},
        {node.get(), "cape", dir.file("shirt.png"), "is not a region"},
        {node.get(), "hat", dir.file("shirt.png"), "has no attachment"},
        {bare.get(), "empty", dir.file("shirt.png"), "has no attachment"},
    };
    for (const Case& c : cases) {
        // Null for "nope", which is why the state checks below are guarded.
        skel::Slot* slot = c.node->findSlot(c.slot);
        const skel::Attachment* before = slot ? slot->attachment() : nullptr;
        testsupport::LogCapture log;
        EXPECT_FALSE(c.node->setSlotTexture(c.slot, c.picture)) << c.slot;
        EXPECT_TRUE(log.contains("KVUtils: setSlotTexture: ")) << c.slot;
        EXPECT_TRUE(log.contains(c.why)) << c.why;
        if (slot) {
            EXPECT_EQ(slot->attachment(), before);
            // Checked apart from the attachment: a failed call could leave the old picture in
            // place and still mark the slot as replaced.
            EXPECT_FALSE(slot->hasReplacement());
        }
    }
    // The cast selects the texture overload; a null texture is refused like a missing file.
    EXPECT_FALSE(node->setSlotTexture("body", static_cast<eng::Texture*>(nullptr)));
}

TEST_F(SlotTest, PicturesAreDrawnIntoTheSharedPage) {
    // The arm's region is stored turned: 24 x 8 texels at (16, 0).
    eng::Image picture = frameworktest::solid(24, 8, {10, 20, 30, 255});
    // An empty attachment name means the one the slot shows now. The picture must lie as the page
    // stores it, 24 x 8, although the arm is drawn 8 x 24.
    ASSERT_TRUE(node->setSlotAttachmentTexture("arm", "", &picture));
    // A reference to the page's own image, so the reads further down see the later drawings too.
    const eng::Image& pixels = page()->image();
    EXPECT_EQ(pixels.pixel(16, 0), (eng::Color4B{10, 20, 30, 255}));
    // The last texel of the region: 16 + 24 - 1 = 39 across and 0 + 8 - 1 = 7 down.
    EXPECT_EQ(pixels.pixel(39, 7), (eng::Color4B{10, 20, 30, 255}));
    EXPECT_EQ(pixels.pixel(40, 0), (eng::Color4B{0, 0, 255, 255})); // the head beside it
    // One row past the region, which must stay untouched.
    EXPECT_EQ(pixels.pixel(16, 8), (eng::Color4B{0, 0, 0, 0}));

    // Another node of the same atlas shows the change: the page is shared.
    eng::RefPtr<KVSkeletonAnimation> other = KVSkeletonAnimation::createWithFile(json(), atlas());
    EXPECT_EQ(other->getSharedData(), node->getSharedData());

    // Without a picture the region becomes transparent; by name, a mesh's region too.
    ASSERT_TRUE(node->setSlotAttachmentTexture("head", "head2", nullptr));
    EXPECT_EQ(pixels.pixel(40, 16), (eng::Color4B{0, 0, 0, 0}));
    // The far corner of head2: 16 x 16 texels from (40, 16) end at (55, 31).
    EXPECT_EQ(pixels.pixel(55, 31), (eng::Color4B{0, 0, 0, 0}));
    // The slot's other region, head, keeps its blue, because the call named head2.
    EXPECT_EQ(pixels.pixel(40, 0), (eng::Color4B{0, 0, 255, 255}));
    eng::Image straight = frameworktest::solid(40, 40, {200, 100, 50, 128});
    // Marks the colours as not yet multiplied by alpha, so the drawing has to do it.
    straight.setPremultiplied(false);
    ASSERT_TRUE(node->setSlotAttachmentTexture("cape", "", &straight));
    // Alpha is 128 of 255: 200 becomes 100, 100 becomes 50 and 50 becomes 25, rounded.
    EXPECT_EQ(pixels.pixel(32, 32), (eng::Color4B{100, 50, 25, 128})); // premultiplied on the way
}

TEST_F(SlotTest, PicturesThatDoNotFitTheRegionAreRefused) {
    // A copy on purpose: a reference would compare the page with itself at the end and could never
    // fail.
    const eng::Image before = page()->image();
    // Has the arm's upright size, but the page wants 24 across and this offers 8.
    const eng::Image upright = frameworktest::solid(8, 24, {1, 1, 1, 255}); // not as stored
    // One texel too narrow for the head's 16 x 16, the closest miss there is.
    const eng::Image small = frameworktest::solid(15, 16, {1, 1, 1, 255});
    struct Case {
        const char *slot, *attachment;
        const eng::Image* picture;
        const char* why;
    } cases[] = {
        {"arm", "", &upright, "is smaller than the region"},
        {"head", "", &small, "is smaller than the region"},
        {"nope", "", &small, "no slot"},
        {"hat", "", &small, "has no attachment"},
        {"box", "", &small, "no picture in a page"},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        EXPECT_FALSE(node->setSlotAttachmentTexture(c.slot, c.attachment, c.picture)) << c.slot;
        EXPECT_TRUE(log.contains("KVUtils: setSlotAttachmentTexture: ")) << c.slot;
        EXPECT_TRUE(log.contains(c.why)) << c.slot;
    }
    EXPECT_FALSE(node->setSlotAttachmentTexture("head", "", dir.file("missing.png")));
    // One comparison for all refusals: none may have drawn even a part of its picture before
    // giving up.
    EXPECT_EQ(page()->image(), before);

    // From a file as large as the region.
    ASSERT_TRUE(frameworktest::solid(16, 16, {0, 0, 0, 255}).saveToFile(dir.file("black.png")));
    EXPECT_TRUE(node->setSlotAttachmentTexture("head", "", dir.file("black.png")));
    // A texel in the middle of the head's region, which covers 40 to 55 across and 0 to 15 down.
    EXPECT_EQ(page()->image().pixel(47, 7), (eng::Color4B{0, 0, 0, 255}));
}

TEST_F(SlotTest, OpacityAndFades) {
    EXPECT_EQ(node->getSlotOpacity("body"), 255);
    // An unknown slot reads as fully opaque, so 255 does not prove that the slot exists.
    EXPECT_EQ(node->getSlotOpacity("nope"), 255);
    node->setSlotOpacity("body", 100);
    EXPECT_EQ(node->getSlotOpacity("body"), 100);
    node->setSlotOpacity("body", 255);

    // Duration in seconds, then the target opacity. From 255 to 0 in 0.5 s, a quarter second gives
    // alpha 0.5.
    node->slotFadeTo("body", 0.5f, 0);
    EXPECT_TRUE(node->isSlotFading("body"));
    node->update(0.25f);
    EXPECT_NEAR(node->findSlot("body")->color().a, 0.5f, 1e-4);
    node->update(0.25f);
    EXPECT_EQ(node->getSlotOpacity("body"), 0);
    EXPECT_FALSE(node->isSlotFading("body"));
    // A finished fade is dropped, so more time must not push alpha below 0.
    node->update(0.25f);
    EXPECT_EQ(node->findSlot("body")->color().a, 0);

    // No duration, no change, or no slot: nothing starts.
    node->slotFadeTo("body", 0, 255);
    // The body is already at 0, so a fade to 0 has nothing to do.
    node->slotFadeTo("body", 1, 0);
    node->slotFadeTo("nope", 1, 0);
    EXPECT_FALSE(node->isSlotFading("body"));

    node->slotFadeIn("body", 1);
    // Runs beside the body's fade, to show that stopping one slot leaves the other going.
    node->slotFadeOut("head", 1);
    node->update(0.5f);
    node->update(-1); // time going backwards moves no fade
    EXPECT_NEAR(node->findSlot("body")->color().a, 0.5f, 1e-4);
    // Stopping freezes the slot where it is; it neither jumps to the target nor goes back.
    node->stopSlotFadeTo("body");
    node->update(0.25f);
    EXPECT_NEAR(node->findSlot("body")->color().a, 0.5f, 1e-4);
    // The head has faded for 0.5 + 0.25 s of its one second, so 0.25 is left; the step of -1 did
    // not count.
    EXPECT_NEAR(node->findSlot("head")->color().a, 0.25f, 1e-4);
    // Ends the remaining fades, again without finishing them: the head stays at 0.25.
    node->clearSlotFadeTo();
    node->update(0.25f);
    EXPECT_NEAR(node->findSlot("head")->color().a, 0.25f, 1e-4);
}

} // namespace
