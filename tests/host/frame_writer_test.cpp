/*
 * Checks how frames are saved as numbered pictures and gathered into one contact sheet. The first
 * test follows several writers over one folder, where the starting number depends on whether old
 * frames are cleared or kept. The second works out the sheet's layout in pixels from small
 * flat-coloured frames, then has a writer make a sheet from its saved frames.
 */
#include "host/frame_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {
using namespace host;
namespace fs = std::filesystem;

eng::Image solid(int w, int h, eng::Color4B color) {
    eng::Image image(w, h);
    image.fill(color);
    return image;
}

TEST(FrameWriter, NumbersFramesAndRemovesOnlyItsOwnOldOnes) {
    // A frame name here is four digits, an optional part after a hyphen, and .png.
    EXPECT_TRUE(FrameWriter::isFrameFileName("0001.png"));
    EXPECT_TRUE(FrameWriter::isFrameFileName("0042-title.png"));
    EXPECT_FALSE(FrameWriter::isFrameFileName("001.png"));
    EXPECT_FALSE(FrameWriter::isFrameFileName("0001_title.png"));
    EXPECT_FALSE(FrameWriter::isFrameFileName("0001.jpg"));
    EXPECT_FALSE(FrameWriter::isFrameFileName("notes.png"));

    testsupport::TempDir dir;
    std::ofstream(dir.file("0007-old.png")) << "old";
    std::ofstream(dir.file("contact-sheet.png")) << "old";
    std::ofstream(dir.file("notes.png")) << "mine";
    // With true the old output is removed and numbering starts at 0001, even though 0007 was
    // there.
    FrameWriter writer(dir.str(), true);
    EXPECT_FALSE(fs::exists(dir.file("0007-old.png")));
    EXPECT_FALSE(fs::exists(dir.file("contact-sheet.png")));
    EXPECT_TRUE(fs::exists(dir.file("notes.png"))) << "not one of ours";

    EXPECT_EQ(writer.save(solid(4, 4, {255, 0, 0, 255})), dir.file("0001.png"));
    EXPECT_EQ(writer.save(solid(4, 4, {0, 255, 0, 255}), "menu"), dir.file("0002-menu.png"));
    // The empty frame uses up no number: two files are saved, and the next writer continues with
    // 0003.
    EXPECT_EQ(writer.save(eng::Image()), "") << "an empty frame is not written";
    EXPECT_EQ(writer.saved().size(), 2u);
    EXPECT_EQ(eng::Image::loadFile(dir.file("0002-menu.png")).pixel(1, 1),
              (eng::Color4B{0, 255, 0, 255}));

    // The window's screenshots go on after what is there.
    FrameWriter more(dir.str(), false);
    EXPECT_EQ(more.save(solid(4, 4, {0, 0, 255, 255}), "screenshot"),
              dir.file("0003-screenshot.png"));
    EXPECT_TRUE(fs::exists(dir.file("0001.png")));

    // An empty folder name turns the writer off, and its calls return an empty path instead of
    // failing.
    FrameWriter none("", true);
    EXPECT_FALSE(none.enabled());
    EXPECT_EQ(none.save(solid(4, 4, {0, 0, 0, 255})), "");
    EXPECT_EQ(none.writeContactSheet(), "");
}

TEST(FrameWriter, TheContactSheetShowsEveryFrameScaledDown) {
    std::vector<eng::Image> frames;
    frames.push_back(solid(40, 80, {255, 0, 0, 255}));
    frames.push_back(solid(40, 80, {0, 0, 255, 255}));
    eng::Image half = solid(40, 80, {0, 0, 0, 255});
    // White on the even columns and black on the odd ones, so any block of even width is half
    // white.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 40; x += 2)
            half.setPixel(x, y, {255, 255, 255, 255});
    frames.push_back(half);

    // Thumbnails 10 wide from frames of 40 x 80 are scaled by 4, giving 10 x 20. The sheet is then
    // 8 + 2 * 18 = 44 wide and 8 + 2 * 28 = 64 high.
    eng::Image sheet = makeContactSheet(frames, 10, 2);
    // Two columns of 10 x 20 thumbnails with 8 pixels around each.
    ASSERT_EQ(sheet.width(), 8 + 2 * (10 + 8));
    ASSERT_EQ(sheet.height(), 8 + 2 * (20 + 8));
    EXPECT_EQ(sheet.pixel(8 + 5, 8 + 10), (eng::Color4B{255, 0, 0, 255}));
    EXPECT_EQ(sheet.pixel(8 + 18 + 5, 8 + 10), (eng::Color4B{0, 0, 255, 255}));
    // Four pixels, two white, average to grey.
    EXPECT_EQ(sheet.pixel(8 + 3, 8 + 28 + 3), (eng::Color4B{128, 128, 128, 255}));
    EXPECT_EQ(sheet.pixel(2, 2), (eng::Color4B{24, 24, 28, 255})) << "the gap";
    EXPECT_EQ(sheet.pixel(8 + 18 + 5, 8 + 28 + 5), (eng::Color4B{24, 24, 28, 255}))
        << "no fourth frame";

    EXPECT_TRUE(makeContactSheet({}, 10, 2).empty());

    testsupport::TempDir dir;
    FrameWriter writer(dir.str(), true);
    writer.save(frames[0]);
    writer.save(frames[1]);
    std::string path = writer.writeContactSheet();
    ASSERT_EQ(path, dir.file("contact-sheet.png"));
    eng::Image written = eng::Image::loadFile(path);
    // Two frames side by side at their full width of 40 give 8 + 2 * 48 = 104.
    EXPECT_EQ(written.width(), 8 + 2 * (40 + 8)) << "small frames keep their size";
}

} // namespace
