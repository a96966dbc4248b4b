// Pixel work on pictures: one pixel by its byte offset, alpha multiplied in and
// out, and the flood fill.
#include "engine/image.h"
#include "platform/kv_graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::Color4B;

// Rows of characters: '#' black walls, '.' white floor.
eng::Image maze(const std::vector<std::string>& rows) {
    eng::Image image(int(rows[0].size()), int(rows.size()), false);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           rows[size_t(y)][size_t(x)] == '#' ? Color4B{0, 0, 0, 255}
                                                             : Color4B{255, 255, 255, 255});
    return image;
}

std::vector<std::string> rowsOf(const eng::Image& image) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            const Color4B c = image.pixel(x, y);
            row += c == Color4B{0, 0, 0, 255} ? '#' : c == Color4B{255, 0, 0, 255} ? 'r' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(KVGraphics, PixelsAreReadAndWrittenAtTheirByteOffset) {
    eng::Image image(5, 3, true);
    KVGraphics::setPointColor(image, 3, 2, {1, 2, 3, 4});
    const uint8_t* p = image.data() + (3 + 2 * 5) * 4;
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[3], 4);
    EXPECT_EQ(KVGraphics::getPointColor(image, 3, 2), Color4B(1, 2, 3, 4));
    // Outside: transparent black, writes ignored.
    KVGraphics::setPointColor(image, 5, 0, {9, 9, 9, 9});
    KVGraphics::setPointColor(image, -1, 0, {9, 9, 9, 9});
    EXPECT_EQ(KVGraphics::getPointColor(image, 5, 0), Color4B(0, 0, 0, 0));
    EXPECT_EQ(KVGraphics::getPointColor(image, 0, 3), Color4B(0, 0, 0, 0));
    for (size_t i = 0; i < image.byteSize(); ++i)
        if (image.data() + i < p || image.data() + i >= p + 4) {
            ASSERT_EQ(image.data()[i], 0) << i;
        }
}

TEST(KVGraphics, AlphaIsMultipliedInAndOutAndPixelsOfAlphaZeroStayZero) {
    eng::Image image(4, 1, false);
    image.setPixel(0, 0, {200, 100, 50, 128});
    image.setPixel(1, 0, {255, 255, 255, 255});
    image.setPixel(2, 0, {0, 0, 0, 0});
    image.setPixel(3, 0, {90, 10, 0, 1});
    KVGraphics::blendAlpha(image);
    EXPECT_TRUE(image.premultiplied());
    EXPECT_EQ(image.pixel(0, 0), Color4B(100, 50, 25, 128)); // 200 * 128 / 255 = 100.4
    EXPECT_EQ(image.pixel(1, 0), Color4B(255, 255, 255, 255));
    EXPECT_EQ(image.pixel(2, 0), Color4B(0, 0, 0, 0));
    EXPECT_EQ(image.pixel(3, 0), Color4B(0, 0, 0, 1));

    KVGraphics::unblendAlpha(image);
    EXPECT_FALSE(image.premultiplied());
    EXPECT_EQ(image.pixel(0, 0), Color4B(199, 100, 50, 128)); // 100 * 255 / 128 = 199.2
    EXPECT_EQ(image.pixel(2, 0), Color4B(0, 0, 0, 0));        // no division by zero
    // Colour above its alpha (not a premultiplied pixel) is capped.
    eng::Image odd(1, 1, true);
    odd.setPixel(0, 0, {200, 10, 0, 100});
    KVGraphics::unblendAlpha(odd);
    EXPECT_EQ(odd.pixel(0, 0), Color4B(255, 26, 0, 100));
}

TEST(KVGraphics, TheFloodFillStopsAtBoundariesAndReachesTheEdges) {
    const Color4B red{255, 0, 0, 255};
    const std::vector<Color4B> walls{{0, 0, 0, 255}};
    eng::Image image = maze({
        "..#.....",
        "..#.##..",
        "###.#...",
        "....#.##",
        ".####.#.",
    });
    EXPECT_EQ(KVGraphics::fillColor(image, {5, 0}, red, walls, 0), 19);
    EXPECT_EQ(rowsOf(image), (std::vector<std::string>{
                                 "..#rrrrr",
                                 "..#r##rr",
                                 "###r#rrr",
                                 "rrrr#r##",
                                 "r####r#.",
                             }));
    // A seed on a boundary or outside the picture fills nothing.
    EXPECT_EQ(KVGraphics::fillColor(image, {2, 0}, red, walls, 0), 0);
    EXPECT_EQ(KVGraphics::fillColor(image, {8, 0}, red, walls, 0), 0);
    // Filling with the colour already there still ends.
    EXPECT_EQ(KVGraphics::fillColor(image, {0, 0}, {255, 255, 255, 255}, walls, 0), 4);

    // The tolerance: grey walls within 30 of black (summed over the components) stop it.
    eng::Image soft = maze({"...", "...", "..."});
    soft.setPixel(1, 0, {10, 10, 10, 255});
    soft.setPixel(1, 1, {10, 10, 11, 255});
    soft.setPixel(1, 2, {10, 10, 10, 255});
    eng::Image leaky = soft;
    EXPECT_EQ(KVGraphics::fillColor(soft, {0, 1}, red, walls, 31), 3);
    EXPECT_EQ(soft.pixel(2, 1), Color4B(255, 255, 255, 255));
    // At 30 the middle grey (31 from black) is no wall: the fill leaks through it.
    EXPECT_EQ(KVGraphics::fillColor(leaky, {0, 1}, red, walls, 30), 7);
    EXPECT_EQ(leaky.pixel(2, 0), red);
    EXPECT_EQ(leaky.pixel(1, 0), Color4B(10, 10, 10, 255));
}

} // namespace
