#include "skeleton/atlas.h"
#include "skeleton/attachment.h"
#include "skeleton_fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {
using skel::Atlas;
using skel::PageTexture;
using skeltest::FakeTexture;

// A trimmed picture (50 x 36 cut down to 40 x 30) stored turned a quarter in its page.
constexpr const char* kTrimmedRotated = R"(
page.png
size: 256, 128
format: RGBA8888
filter: Linear,Linear
repeat: none
head
  rotate: true
  xy: 10, 20
  size: 40, 30
  orig: 50, 36
  offset: 4, 2
  index: -1
)";

TEST(Atlas, TrimmedRotatedRegionCornersInTexels) {
    auto atlas = Atlas::parse(kTrimmedRotated, "", {});
    ASSERT_TRUE(atlas);
    const skel::AtlasRegion* head = atlas->findRegion("head");
    ASSERT_NE(head, nullptr);
    const skel::TextureRegion& t = head->texture;
    EXPECT_TRUE(t.rotate);
    // Page size × u / v gives the stored picture's corners: 30 wide and 40 high in the page.
    EXPECT_FLOAT_EQ(t.pageWidth * t.u, 10);
    EXPECT_FLOAT_EQ(t.pageHeight * t.v, 20);
    EXPECT_FLOAT_EQ(t.pageWidth * t.u2, 40);
    EXPECT_FLOAT_EQ(t.pageHeight * t.v2, 60);

    // A region attachment of the original size places the packed part by the offset (from the
    // left and bottom) and samples the turned picture so that it shows upright.
    skel::RegionAttachment quad("head");
    quad.setRegion(t);
    quad.setPlacement(0, 0, 0, 1, 1, 50, 36);
    const auto& o = quad.offsets();
    const float corners[8] = {-21, -16, -21, 14, 19, 14, 19, -16}; // BL, TL, TR, BR
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(o[i], corners[i], 1e-4) << i;
    // Texel under each corner: the picture's top-left sits at the page's bottom-left of the
    // stored block, its top-right at the block's top-left.
    const float texels[8] = {40, 60, 10, 60, 10, 20, 40, 20};
    const auto& uv = quad.uvs();
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(uv[2 * i] * t.pageWidth, texels[2 * i], 1e-3) << i;
        EXPECT_NEAR(uv[2 * i + 1] * t.pageHeight, texels[2 * i + 1], 1e-3) << i;
    }
}

TEST(Atlas, UprightRegionAndFlippedOriginalTurnThePictureUpsideDown) {
    // The form written for a picture put into a slot: no page size (the loader gives it),
    // floats, and with flipping a negative original height and offset.
    const char* text = "\npic.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                       "kvattachment\n  rotate: false\n  xy: 0, 0\n  size: 64.000000, 32.000000\n"
                       "  orig: 64.000000, -32.000000\n  offset: 0, -32.000000\n  index: -1\n";
    std::vector<std::string> asked;
    auto texture = eng::RefPtr<FakeTexture>::adopt(new FakeTexture(64, 32));
    auto atlas = Atlas::parse(text, "", [&](const std::string& path) {
        asked.push_back(path);
        return PageTexture{texture.get(), 64, 32};
    });
    ASSERT_TRUE(atlas);
    EXPECT_EQ(asked, std::vector<std::string>{"pic.png"});
    EXPECT_EQ(atlas->pages()[0].width, 64);
    EXPECT_EQ(texture->referenceCount(), 3); // ours, the page's and the region's
    const skel::TextureRegion& t = atlas->findRegion("kvattachment")->texture;
    EXPECT_EQ(t.rendererObject.get(), texture.get());
    EXPECT_FLOAT_EQ(t.u2, 1);
    EXPECT_FLOAT_EQ(t.v2, 1);

    skel::RegionAttachment quad("kvattachment");
    quad.setRegion(t);
    quad.setPlacement(0, 0, 0, 1, 1, 64, 32);
    // Bottom-left corner (first pair) ends up at the top: the picture is upside down.
    EXPECT_NEAR(quad.offsets()[1], 16, 1e-4);
    EXPECT_NEAR(quad.offsets()[3], -16, 1e-4);
    atlas.reset(); // the attachment keeps its picture
    EXPECT_EQ(texture->referenceCount(), 2);
}

TEST(Atlas, PagesRegionsCrLfAndLaterKeys) {
    const char* text =
        "one.png\r\nsize: 100,50\r\npma: true\r\na\r\n  xy: 0, 0\r\n  size: 10, 10\r\n"
        "\r\ntwo.png\r\nsize: 64, 64\r\nb\r\n  bounds: 2, 4, 8, 6\r\n"
        "  offsets: 1, 1, 10, 8\r\n  rotate: 90\r\n  split: 1, 2, 3, 4\r\n"
        "  pad: 0, 0, 1, 1";
    std::vector<std::string> asked;
    auto atlas = Atlas::parse(text, "art/skel", [&](const std::string& path) {
        asked.push_back(path);
        return PageTexture{};
    });
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->pages().size(), 2u);
    EXPECT_EQ(asked, (std::vector<std::string>{"art/skel/one.png", "art/skel/two.png"}));
    EXPECT_TRUE(atlas->pages()[0].premultipliedAlpha);
    const skel::AtlasRegion* b = atlas->findRegion("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->page, 1);
    EXPECT_TRUE(b->rotate);
    EXPECT_FLOAT_EQ(b->originalWidth, 10);
    EXPECT_EQ(b->splits, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(b->pads, (std::vector<int>{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(b->texture.u2 * 64, 2 + 6); // turned: 6 texels wide in the page
    EXPECT_TRUE(atlas->findRegion("a")->texture.premultipliedAlpha);
}

TEST(Atlas, BrokenTextGivesNoAtlasOrSkipsTheBrokenRegion) {
    std::string error;
    EXPECT_FALSE(Atlas::parse("", "", {}, &error));
    EXPECT_NE(error.find("no page"), std::string::npos);
    EXPECT_FALSE(Atlas::parse("size: 1, 2\npage.png\n", "", {}, &error));
    EXPECT_FALSE(Atlas::parse(std::string_view("p.png\n\0x", 8), "", {}, &error));

    auto atlas = Atlas::parse("p.png\nsize: 32, 32\nbad\n  xy: a, 2\n  size: 4, 4\nnosize\n"
                              "  xy: 1, 1\ngood\n  xy: 1, 1\n  size: 2, 2\nodd\n  rotate: 45\n"
                              "  size: 1, 1\n",
                              "", {}, &error);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->regions().size(), 1u);
    EXPECT_NE(atlas->findRegion("good"), nullptr);
    EXPECT_EQ(atlas->findRegion("bad"), nullptr);
    EXPECT_EQ(atlas->warnings().size(), 3u);
}

TEST(Atlas, ReadsFromFileBesideItsPages) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("hero.atlas")) << kTrimmedRotated;
    std::string seen;
    auto atlas = Atlas::readFile(dir.file("hero.atlas"), [&](const std::string& path) {
        seen = path;
        return PageTexture{};
    });
    ASSERT_TRUE(atlas);
    EXPECT_EQ(seen, dir.file("page.png"));
    std::string error;
    EXPECT_FALSE(Atlas::readFile(dir.file("missing.atlas"), {}, &error));
    EXPECT_NE(error.find("missing.atlas"), std::string::npos);
}

} // namespace
