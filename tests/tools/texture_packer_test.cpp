/*
 * Checks the rectangle packer on its own, then texture packing together with the atlas text built
 * from it. The packer tests feed in bare sizes and look at positions, page size and turning. The
 * texture tests start from pictures made in code, whose pixels carry their own coordinates, so a
 * wrong trim or turn shows up as a wrong colour on the page. No files are read, and the tests
 * share no state.
 */
#include "core/atlas_writer.h"
#include "core/rect_packer.h"
#include "core/texture_packer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
using namespace assetgen;

// Padding is added to the right and bottom side of both rectangles, so a gap of exactly the
// padding passes. With padding 2, a 5 wide rectangle at x 0 overlaps one at x 6 but not one at x
// 7.
bool overlaps(const IntRect& a, const IntRect& b, int padding) {
    return a.x < b.x + b.width + padding && b.x < a.x + a.width + padding &&
           a.y < b.y + b.height + padding && b.y < a.y + a.height + padding;
}

TEST(RectPacker, PlacesEveryItemApartInsideAPowerOfTwoPage) {
    std::vector<PackItem> items;
    // The multipliers spread the sizes without a random source, so a failure repeats. Item 9 is 38
    // × 62 and may turn, so it is expected to lie as 62 × 38.
    for (int i = 0; i < 40; ++i)
        items.push_back(
            {"r" + std::to_string(i), 5 + (i * 37) % 60, 5 + (i * 53) % 70, i % 3 == 0});
    const int padding = 2;
    PackResult r = packRects(items, padding);
    ASSERT_TRUE(r.ok);
    // Clearing the lowest set bit leaves 0 for a power of two, as in 128 & 127.
    EXPECT_EQ(r.pageWidth & (r.pageWidth - 1), 0);
    EXPECT_EQ(r.pageHeight & (r.pageHeight - 1), 0);
    std::vector<IntRect> rects;
    for (size_t i = 0; i < items.size(); ++i) {
        // Placements are looked up by the item's index in the input, whatever order the packer
        // works in.
        const Placement& p = r.placements[i];
        int w = p.rotated ? items[i].height : items[i].width;
        int h = p.rotated ? items[i].width : items[i].height;
        // Only items that may turn do, and only when taller than wide.
        EXPECT_EQ(p.rotated, items[i].mayRotate && items[i].height > items[i].width) << i;
        // The padding is also kept free along the page's four edges.
        EXPECT_GE(p.x, padding);
        EXPECT_GE(p.y, padding);
        EXPECT_LE(p.x + w + padding, r.pageWidth);
        EXPECT_LE(p.y + h + padding, r.pageHeight);
        rects.push_back({p.x, p.y, w, h});
    }
    for (size_t a = 0; a < rects.size(); ++a)
        for (size_t b = a + 1; b < rects.size(); ++b)
            EXPECT_FALSE(overlaps(rects[a], rects[b], padding)) << a << " and " << b;
}

TEST(RectPacker, ResultDoesNotDependOnInputOrder) {
    // "a" and "b" have equal sizes, so swapping their input order shows whether ties are settled
    // by something other than position.
    std::vector<PackItem> items = {
        {"a", 30, 20, false}, {"b", 30, 20, false}, {"c", 10, 50, true}, {"d", 64, 8, false}};
    std::vector<PackItem> reversed(items.rbegin(), items.rend());
    PackResult r1 = packRects(items), r2 = packRects(reversed);
    ASSERT_TRUE(r1.ok && r2.ok);
    EXPECT_EQ(r1.pageWidth, r2.pageWidth);
    for (size_t i = 0; i < items.size(); ++i) {
        const Placement& p = r1.placements[i];
        // Placements follow each call's own input order, so item 0 of the first list is item 3 of
        // the reversed one.
        const Placement& q = r2.placements[items.size() - 1 - i];
        EXPECT_EQ(p.x, q.x) << items[i].name;
        EXPECT_EQ(p.y, q.y) << items[i].name;
    }
}

TEST(RectPacker, FailsWhenNothingFits) {
    // The item may not turn, so its width of 5000 stays above the 4096 passed as the limit and the
    // result must say so.
    EXPECT_FALSE(packRects({{"huge", 5000, 10, false}}, 2, 4096).ok);
}

// A 6 × 10 picture with a transparent border (left 1, top 2, right 2, bottom 3)
// around a 3 × 5 block whose pixels tell their own coordinates.
Image markedPicture() {
    // A new image is all zero, which makes the untouched border transparent.
    Image img(6, 10);
    for (int y = 2; y < 7; ++y)
        for (int x = 1; x < 4; ++x) {
            uint8_t* p = img.at(x, y);
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 7;
            p[3] = 255;
        }
    return img;
}

TEST(TexturePacker, TrimsAndTurnsTallRegionsCounterClockwise) {
    PackedPage packed =
        packTextures({{"tall", markedPicture()}}, {.trim = true, .rotate = true, .padding = 2});
    ASSERT_TRUE(packed.ok);
    const PackedRegion& r = packed.regions[0];
    EXPECT_TRUE(r.rotated);
    EXPECT_EQ(r.width, 3);
    EXPECT_EQ(r.height, 5);
    EXPECT_EQ(r.originalWidth, 6);
    EXPECT_EQ(r.originalHeight, 10);
    EXPECT_EQ(r.trimLeft, 1);
    EXPECT_EQ(r.trimTop, 2);
    EXPECT_EQ(r.trimBottom(), 3);
    EXPECT_EQ(r.onPage.width, 5); // laid down
    EXPECT_EQ(r.onPage.height, 3);
    // Counter-clockwise: the kept block's pixel (x, y) lands at (y, width - 1 - x).
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            // The kept block is 3 wide, so its corner (0, 0) is read at (0, 2) and its corner (2,
            // 4) at (4, 0), relative to the region's place on the page.
            const uint8_t* p = packed.page.at(r.onPage.x + y, r.onPage.y + (r.width - 1 - x));
            // The block began at (1, 2) in the picture, hence the added 1 and 2.
            EXPECT_EQ(p[0], x + 1);
            EXPECT_EQ(p[1], y + 2);
            EXPECT_EQ(p[3], 255);
        }
    // The page is 16 × 8 because 2 + 5 + 2 = 9 and 2 + 3 + 2 = 7 go up to the next power of two.
    // The text gives the upright size 3, 5 although the region lies as 5 × 3, and its offset
    // counts from the bottom: 10 - 2 - 5 = 3.
    EXPECT_EQ(atlasText(packed, "page.png"),
              "\npage.png\nsize: 16,8\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
              "tall\n  rotate: true\n  xy: 2, 2\n  size: 3, 5\n  orig: 6, 10\n  offset: 1, 3\n"
              "  index: -1\n");
}

TEST(TexturePacker, KeepsPicturesWholeWithoutTrimming) {
    Image blank(4, 4);
    PackedPage packed = packTextures({{"a", markedPicture()}, {"blank", blank}},
                                     {.trim = false, .rotate = false, .padding = 1});
    ASSERT_TRUE(packed.ok);
    EXPECT_FALSE(packed.regions[0].rotated);
    EXPECT_FALSE(packed.regions[0].trimmed());
    EXPECT_EQ(packed.regions[1].width, 4);
    // With trimming a fully transparent picture keeps one pixel.
    PackedPage trimmed = packTextures({{"blank", blank}});
    ASSERT_TRUE(trimmed.ok);
    // The region shrinks to one pixel rather than to nothing, while the original size still
    // records the full picture.
    EXPECT_EQ(trimmed.regions[0].width, 1);
    EXPECT_EQ(trimmed.regions[0].originalWidth, 4);
}

} // namespace
