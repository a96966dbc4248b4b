/*
 * Checks the image type from raw pixel access up to files: pixels are set or copied in, converted
 * between straight and premultiplied alpha, encoded, decoded again and compared. PNG results are
 * compared for exact equality because the format is lossless, while JPEG results get a tolerance
 * of 3 per channel. Decoding premultiplies unless straight alpha is asked for, so comparisons with
 * a straight source must request it. Failure tests expect an empty image or false, and where they
 * also check the message, the log capture has to exist before the failing call. No test depends on
 * another.
 */
#include "engine/image.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace {
using eng::AlphaMode;
using eng::Color4B;
using eng::Image;
using eng::ImageFormat;

// Straight colours in a small pattern where every pixel differs.
Image pattern(int w, int h) {
    // Sizes up to 6x6 keep every channel inside a byte: at (5, 5) the pixel is (210, 155, 175,
    // 55). From x = 7 the red value would wrap, and larger sums of x and y would bring alpha to
    // zero or wrap it.
    Image image(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           {uint8_t(x * 40 + 10), uint8_t(y * 30 + 5), uint8_t(x * y * 7),
                            uint8_t(255 - (x + y) * 20)});
    return image;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes on return, so the bytes can be loaded by path straight afterwards.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(Image, NewImageIsTransparentAndPixelAccessIsBounded) {
    Image image(3, 2);
    EXPECT_EQ(image.width(), 3);
    EXPECT_EQ(image.height(), 2);
    EXPECT_TRUE(image.premultiplied());
    EXPECT_EQ(image.byteSize(), 24u);
    EXPECT_EQ(image.pixel(2, 1), Color4B(0, 0, 0, 0));
    image.setPixel(2, 1, {1, 2, 3, 4});
    // RGBA bytes at (x + y * width) * 4, top row first.
    EXPECT_EQ(image.data()[(2 + 1 * 3) * 4 + 2], 3);
    // Writes outside the image are dropped and reads there give transparent black. Without the
    // check on x, (3, 0) would land at byte 12, which is pixel (0, 1).
    image.setPixel(3, 0, {9, 9, 9, 9});
    image.setPixel(-1, 0, {9, 9, 9, 9});
    EXPECT_EQ(image.pixel(3, 0), Color4B(0, 0, 0, 0));
    EXPECT_EQ(image.pixel(0, -1), Color4B(0, 0, 0, 0));
    // A zero or negative side gives an empty image instead of a failed allocation.
    EXPECT_TRUE(Image(0, 5).empty());
    EXPECT_TRUE(Image(-2, 5).empty());
}

TEST(Image, FromPixelsCopiesRowsAndRefusesShortRows) {
    // Each row holds two pixels (8 bytes) and 4 bytes of filler, so the step between rows is 12.
    // If the step were taken as 8, pixel (1, 1) would read 9, 10, 11, 12 instead of 13, 14, 15,
    // 16.
    const uint8_t rows[2][12] = {{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0},
                                 {9, 10, 11, 12, 13, 14, 15, 16, 0, 0, 0, 0}};
    Image image = Image::fromPixels(2, 2, &rows[0][0], 12, false);
    ASSERT_EQ(image.width(), 2);
    EXPECT_FALSE(image.premultiplied());
    EXPECT_EQ(image.pixel(1, 1), Color4B(13, 14, 15, 16));
    testsupport::LogCapture log;
    // Three pixels need 12 bytes a row, so rows 8 bytes apart would overlap and are refused.
    EXPECT_TRUE(Image::fromPixels(3, 2, &rows[0][0], 8, true).empty());
    EXPECT_TRUE(Image::fromPixels(2, 2, nullptr, 8, true).empty());
    EXPECT_TRUE(log.contains("cannot copy 3x2 pixels with rows 8 bytes apart"));
}

TEST(Image, PremultiplyRoundsAndUnpremultiplyLeavesEmptyPixels) {
    Image image(3, 1, false);
    image.setPixel(0, 0, {200, 100, 50, 128});
    image.setPixel(1, 0, {255, 255, 255, 0});
    image.setPixel(2, 0, {10, 20, 30, 255});
    image.premultiplyAlpha();
    EXPECT_TRUE(image.premultiplied());
    // 200 * 128 / 255 is 100.4, which rounds to 100; 50 * 128 / 255 is 25.1, which rounds to 25.
    EXPECT_EQ(image.pixel(0, 0), Color4B(100, 50, 25, 128));
    EXPECT_EQ(image.pixel(1, 0), Color4B(0, 0, 0, 0));
    EXPECT_EQ(image.pixel(2, 0), Color4B(10, 20, 30, 255));
    image.premultiplyAlpha(); // already premultiplied: nothing changes
    EXPECT_EQ(image.pixel(0, 0), Color4B(100, 50, 25, 128));

    image.unpremultiplyAlpha();
    EXPECT_FALSE(image.premultiplied());
    // The way back loses precision: 100 * 255 / 128 is 199.2, so the red that began as 200 returns
    // as 199, while 50 gives 99.6 and returns to 100.
    EXPECT_EQ(image.pixel(0, 0), Color4B(199, 100, 50, 128));
    EXPECT_EQ(image.pixel(1, 0), Color4B(0, 0, 0, 0)); // no division by zero alpha
    EXPECT_EQ(image.pixel(2, 0), Color4B(10, 20, 30, 255));
}

TEST(Image, MulUn8IsRoundedDivisionBy255) {
    // Every pair of bytes is compared with floor(a * b / 255 + 1/2) in whole numbers. For 200 and
    // 128 that is (51200 + 255) / 510 = 100.
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned b = 0; b < 256; ++b)
            ASSERT_EQ(eng::mulUn8(a, b), unsigned((a * b * 2 + 255) / 510)) << a << " " << b;
}

TEST(Image, FlipAndRegion) {
    Image image = pattern(3, 4);
    Image flipped = image.flippedVertical();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(flipped.pixel(x, y), image.pixel(x, 3 - y));
    // The in-place flip must undo the copying one, which ties both versions to the same row order.
    flipped.flipVertical();
    EXPECT_EQ(flipped, image);

    Image part = image.region(1, 2, 5, 5); // clipped to 2x2
    ASSERT_EQ(part.width(), 2);
    ASSERT_EQ(part.height(), 2);
    EXPECT_EQ(part.pixel(0, 0), image.pixel(1, 2));
    EXPECT_EQ(part.pixel(1, 1), image.pixel(2, 3));
    // A region starting wholly outside the image has nothing left after clipping.
    EXPECT_TRUE(image.region(5, 5, 2, 2).empty());
}

TEST(Image, PngRoundTripStraightAndPremultiplied) {
    Image source = pattern(5, 4);
    std::vector<uint8_t> png = source.encode(ImageFormat::Png);
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(Image::detectFormat(png), ImageFormat::Png);

    Image straight = Image::decode(png, AlphaMode::Straight);
    EXPECT_FALSE(straight.premultiplied());
    EXPECT_EQ(straight, source);

    Image premultiplied = Image::decode(png);
    EXPECT_TRUE(premultiplied.premultiplied());
    // The expected pixels come from the image's own conversion, so decoding has to round exactly
    // as premultiplyAlpha does.
    Image expected = source;
    expected.premultiplyAlpha();
    EXPECT_EQ(premultiplied, expected);
}

TEST(Image, PngWithoutAlphaIsOpaque) {
    Image source = pattern(4, 3);
    // The false argument leaves alpha out of the file. Colours must be stored unscaled: pixel (3,
    // 2) has alpha 155, yet its red stays 130.
    Image decoded = Image::decode(source.encode(ImageFormat::Png, false), AlphaMode::Straight);
    ASSERT_EQ(decoded.width(), 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            Color4B s = source.pixel(x, y), d = decoded.pixel(x, y);
            EXPECT_EQ(d, Color4B(s.r, s.g, s.b, 255));
        }
}

TEST(Image, JpegRoundTripIsCloseAndOpaque) {
    Image source(16, 16, false);
    // JPEG cannot store the alpha of 100, so it comes back as 255 and the colours must not be
    // darkened by it.
    source.fill({200, 60, 30, 100});
    std::vector<uint8_t> jpeg = source.encode(ImageFormat::Jpeg);
    ASSERT_FALSE(jpeg.empty());
    EXPECT_EQ(Image::detectFormat(jpeg), ImageFormat::Jpeg);
    Image decoded = Image::decode(jpeg);
    ASSERT_EQ(decoded.width(), 16);
    ASSERT_EQ(decoded.height(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            Color4B p = decoded.pixel(x, y);
            EXPECT_NEAR(p.r, 200, 3);
            EXPECT_NEAR(p.g, 60, 3);
            EXPECT_NEAR(p.b, 30, 3);
            EXPECT_EQ(p.a, 255);
        }
}

TEST(Image, FormatComesFromContentNotName) {
    testsupport::TempDir dir;
    Image source(8, 8, false);
    source.fill({10, 200, 10, 255});
    // JPEG data under a ".png" name, as the photo album keeps it.
    ASSERT_TRUE(source.saveToFile(dir.file("photo.jpg")));
    // The extension chose the JPEG encoder when saving; renaming afterwards makes name and content
    // disagree.
    std::rename(dir.file("photo.jpg").c_str(), dir.file("photo.png").c_str());
    EXPECT_EQ(Image::detectFormat(readBytes(dir.file("photo.png"))), ImageFormat::Jpeg);
    Image loaded = Image::loadFile(dir.file("photo.png"));
    ASSERT_EQ(loaded.width(), 8);
    EXPECT_NEAR(loaded.pixel(3, 3).g, 200, 3);

    // The extension is matched regardless of case.
    ASSERT_TRUE(source.saveToFile(dir.file("picture.PNG")));
    EXPECT_EQ(Image::detectFormat(readBytes(dir.file("picture.PNG"))), ImageFormat::Png);
    EXPECT_EQ(Image::loadFile(dir.file("picture.PNG"), AlphaMode::Straight), source);
}

TEST(Image, BrokenInputGivesEmptyImageAndLogLine) {
    testsupport::TempDir dir;
    Image source = pattern(6, 6);
    std::vector<uint8_t> png = source.encode(ImageFormat::Png);
    Image big(64, 64, false);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            big.setPixel(x, y, {uint8_t(x * 4), uint8_t(y * 4), uint8_t(x ^ y), 255});
    std::vector<uint8_t> jpeg = big.encode(ImageFormat::Jpeg);

    std::vector<uint8_t> corruptPng = png;
    corruptPng[corruptPng.size() / 2] ^= 0x55; // the data chunk's checksum no longer matches

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The order matters, since the truncated PNG is picked by index further down. A PNG ends with
    // a 12-byte end chunk, so dropping 22 bytes cuts into the chunk before it.
    std::vector<Case> cases = {
        {"empty", {}},
        {"not a picture", {'h', 'e', 'l', 'l', 'o'}},
        {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"truncated png", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"png cut inside its data", std::vector<uint8_t>(png.begin(), png.end() - 22)},
        {"corrupt png", corruptPng},
        {"truncated jpeg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
        {"jpeg header only", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20)},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps an earlier case's line from satisfying this check.
        testsupport::LogCapture log;
        EXPECT_TRUE(Image::decode(c.bytes).empty()) << c.name;
        EXPECT_TRUE(log.contains("Image: cannot decode picture")) << c.name;
    }

    testsupport::LogCapture log;
    writeBytes(dir.file("broken.png"), cases[3].bytes);
    EXPECT_TRUE(Image::loadFile(dir.file("broken.png")).empty());
    EXPECT_TRUE(log.contains("broken.png\" is broken"));
    EXPECT_TRUE(Image::loadFile(dir.file("missing.png")).empty());
    EXPECT_TRUE(log.contains("cannot read picture file \"" + dir.file("missing.png")));
}

TEST(Image, OversizedHeaderIsRefusedBeforeDecoding) {
    Image source(40, 30, false);
    std::vector<uint8_t> png = source.encode(ImageFormat::Png);
    eng::DecodeOptions options;
    // The picture has 40 * 30 = 1200 pixels: a limit of 1000 refuses it and a limit of exactly
    // 1200 lets it through.
    options.maxPixels = 1000;
    testsupport::LogCapture log;
    EXPECT_TRUE(Image::decode(png, options).empty());
    EXPECT_TRUE(log.contains("too large (40x30)"));
    options.maxPixels = 1200;
    EXPECT_FALSE(Image::decode(png, options).empty());
}

TEST(Image, SaveRefusesUnknownExtensionAndUnwritablePath) {
    testsupport::TempDir dir;
    testsupport::LogCapture log;
    Image image = pattern(2, 2);
    EXPECT_FALSE(image.saveToFile(dir.file("picture.bmp")));
    EXPECT_TRUE(log.contains("neither in .png nor in .jpg"));
    // Saving does not create missing parent folders.
    EXPECT_FALSE(image.saveToFile(dir.file("no/such/folder/picture.png")));
    EXPECT_FALSE(Image().saveToFile(dir.file("empty.png")));
    EXPECT_TRUE(log.contains("cannot encode 0x0 picture"));
}

} // namespace
