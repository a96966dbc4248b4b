/*
 * Checks the texture object by itself, without a cache: creation from a picture or a size, its
 * properties, and changes to its pixels. Successful uploads copy into the stored picture and raise
 * a version number, while refused ones return false and leave that number alone.
 */
#include "engine/texture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using eng::Color4B;
using eng::Texture;

TEST(Texture, HoldsThePictureWithSizeFilterAndKey) {
    // The last argument marks the picture as not premultiplied, and the texture takes that over.
    // One created from a size alone starts as premultiplied.
    eng::Image image(3, 2, false);
    image.setPixel(2, 1, {9, 8, 7, 6});
    eng::RefPtr<Texture> t = Texture::create(image);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pixelsWide(), 3);
    EXPECT_EQ(t->pixelsHigh(), 2);
    EXPECT_EQ(t->contentSize(), eng::Size(3, 2));
    EXPECT_FALSE(t->hasPremultipliedAlpha()); // loaded straight, kept straight
    EXPECT_EQ(t->image().pixel(2, 1), Color4B(9, 8, 7, 6));
    EXPECT_EQ(t->filter(), eng::TextureFilter::Bilinear);
    t->setFilter(eng::TextureFilter::Nearest);
    EXPECT_EQ(t->filter(), eng::TextureFilter::Nearest);
    t->setKey("_K_KV_SC");
    EXPECT_EQ(t->key(), "_K_KV_SC");
    EXPECT_TRUE(Texture::create(4, 4)->hasPremultipliedAlpha());

    testsupport::LogCapture log;
    EXPECT_EQ(Texture::create(eng::Image()), nullptr);
    EXPECT_EQ(Texture::create(0, 3), nullptr);
    EXPECT_TRUE(log.contains("cannot make a texture from an empty picture"));
}

TEST(Texture, SubImageUploadGoesInsideOrNowhere) {
    eng::RefPtr<Texture> t = Texture::create(4, 3);
    const uint64_t v0 = t->version();
    // Two rows of two pixels, rows five pixels apart (byte alignment 1: any stride).
    std::vector<uint8_t> rgba(2 * 20, 0);
    // Row 0 fills bytes 0 to 7 with 10 to 17. Row 1 starts at byte 20, the stride, and holds 50 to
    // 57, so pixel (2, 2) of the texture must read 50, 51, 52, 53.
    for (int i = 0; i < 8; ++i)
        rgba[i] = uint8_t(10 + i);
    for (int i = 0; i < 8; ++i)
        rgba[20 + i] = uint8_t(50 + i);
    ASSERT_TRUE(t->updateSubImage(rgba.data(), 20, 2, 1, 2, 2));
    EXPECT_GT(t->version(), v0);
    EXPECT_EQ(t->image().pixel(2, 1), Color4B(10, 11, 12, 13));
    EXPECT_EQ(t->image().pixel(3, 1), Color4B(14, 15, 16, 17));
    EXPECT_EQ(t->image().pixel(2, 2), Color4B(50, 51, 52, 53));
    EXPECT_EQ(t->image().pixel(1, 1), Color4B(0, 0, 0, 0));

    testsupport::LogCapture log;
    const uint64_t v1 = t->version();
    // Columns 3 and 4 are asked for, but a width of 4 ends at column 3. The whole upload is
    // refused, not clipped.
    EXPECT_FALSE(t->updateSubImage(rgba.data(), 20, 3, 1, 2, 2)); // one column too far
    EXPECT_FALSE(t->updateSubImage(rgba.data(), 20, -1, 0, 2, 2));
    EXPECT_FALSE(t->updateSubImage(rgba.data(), 4, 0, 0, 2, 2)); // stride shorter than a row
    EXPECT_FALSE(t->updateSubImage(nullptr, 8, 0, 0, 2, 2));
    EXPECT_EQ(t->version(), v1);
    EXPECT_TRUE(log.contains("sub-image 2x2 at (3, 1) refused"));

    eng::Image patch(1, 1);
    patch.setPixel(0, 0, {1, 2, 3, 4});
    EXPECT_TRUE(t->updateSubImage(patch, 0, 2));
    EXPECT_EQ(t->image().pixel(0, 2), Color4B(1, 2, 3, 4));
    // Replacing the picture may change the size, here from 4x3 to 7x1; an empty one is refused.
    EXPECT_TRUE(t->replaceImage(eng::Image(7, 1)));
    EXPECT_EQ(t->pixelsWide(), 7);
    EXPECT_FALSE(t->replaceImage(eng::Image()));
}

} // namespace
