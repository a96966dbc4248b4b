/*
 * Draws small scenes of known colours, captures them through KVUtils and checks the pixels, the
 * files written and the calls made to the Java side. A capture, from a scene, a file or a render
 * texture, becomes the one last screenshot, which the getters read and the save functions write
 * out. That screenshot is shared static state, so the fixture releases it before and after each
 * test. Paths come from the answers the fixture's java object gives for the temporary and album
 * folders, pointed here at temporary directories.
 */
#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/render_texture.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "engine/view.h"
#include "platform_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>

namespace {

using eng::Color4B;
using eng::RefPtr;
using platformtest::PlatformTest;

// All three are opaque, so their values are the same with and without alpha multiplied in and can
// be compared directly with captured pixels.
const Color4B kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255};

// A node that notes what the capture flags say while it is drawn.
class WitnessNode : public eng::Node {
  public:
    // The flags hold only during the capture, so they are copied here, in the middle of drawing,
    // for the test to read afterwards.
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
               uint32_t flags) override {
        sawCapture = KVUtils::s_isCaptureScreen;
        sawInPixels = KVUtils::s_isCaptureScreenFrameSize;
        sawOffset = KVUtils::s_isCaptureScreenOffset;
        sawParallax = eng::Node::parallaxVisitOffset();
        eng::Node::visit(renderer, parentToWorld, flags);
    }
    bool sawCapture = false, sawInPixels = false;
    eng::Vec2 sawOffset, sawParallax;
};

// Binary mode keeps the bytes exact for comparing files and detecting formats. A file that cannot
// be opened gives an empty vector.
std::vector<uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Straight alpha returns the colours as the file stores them; multiplying on load would hide
// whether a save had unblended them.
eng::Image readStraight(const std::string& path) {
    const std::vector<uint8_t> bytes = bytesOf(path);
    return eng::Image::decode(std::span<const uint8_t>(bytes), eng::AlphaMode::Straight);
}

// Gives each test a view whose scale and cropped edges are easy to calculate, and a temporary
// folder of its own.
class CaptureTest : public PlatformTest {
  protected:
    void SetUp() override {
        // The base class goes first because the lines below already use its director and java
        // objects.
        PlatformTest::SetUp();
        KVUtils::releaseLastScreenShot();
        // 300 x 400 pixels over a 200 x 200 design: scale 2, and the visible
        // area is 150 x 200 points from (25, 0).
        director().view().setFrameSize({300, 400});
        // The width ratio is 300 / 200 = 1.5 and the height ratio 400 / 200 = 2; NoBorder takes
        // the larger. So 300 / 2 = 150 points of the width stay visible, and (200 - 150) / 2 = 25
        // are cut off on each side.
        director().view().setDesignResolutionSize(200, 200, eng::ResolutionPolicy::NoBorder);
        // The folder is answered with its closing slash, as file names are appended to it.
        java->answers[KVUtils::kActionTemporaryFolder] = temp.str() + "/";
    }
    void TearDown() override {
        // Released before the base class takes down what the screenshot may still be using.
        KVUtils::releaseLastScreenShot();
        PlatformTest::TearDown();
    }

    // Makes a one-colour sprite whose position is its bottom-left corner. Width and height are cut
    // to whole pixels for the image.
    static eng::Sprite* block(Color4B color, float x, float y, float w, float h) {
        eng::Image image(static_cast<int>(w), static_cast<int>(h));
        image.fill(color);
        eng::Texture* texture = eng::Texture::create(std::move(image));
        // Nearest filtering keeps edges hard at scale 2, so pixels right beside a border can be
        // compared exactly.
        texture->setFilter(eng::TextureFilter::Nearest);
        eng::Sprite* sprite = eng::Sprite::createWithTexture(texture);
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition(x, y);
        return sprite;
    }

    // The design area: red above y = 100, blue below, a green 10-point square
    // in the visible area's bottom-left corner.
    eng::Scene* paintedScene() {
        eng::Scene* scene = runScene();
        scene->addChild(block(kBlue, 0, 0, 200, 100));
        scene->addChild(block(kRed, 0, 100, 200, 100));
        // Added last so that it is drawn over the blue. Its x of 25 is the first visible column of
        // the design.
        scene->addChild(block(kGreen, 25, 0, 10, 10));
        return scene;
    }

    testsupport::TempDir temp;
};

TEST_F(CaptureTest, TheVisibleAreaComesOutUprightInDevicePixelsOrPoints) {
    eng::Scene* scene = paintedScene();
    // The scene is moved off its origin on purpose: the capture must not show this shift, and must
    // put position, anchor and scale back afterwards.
    scene->setPosition(3, 4);
    scene->setScale(1.0f, 1.0f);
    scene->setAnchorPoint({0.5f, 0.5f});

    struct Case {
        bool inPixels;
        int width, height, green; // the green corner's side in pixels
    };
    // The same 10-point square is 10 * 2 = 20 pixels wide in device pixels and 10 in points.
    for (const Case& c : {Case{true, 300, 400, 20}, Case{false, 150, 200, 10}}) {
        // Names the failing case in the output, since both run through the same checks.
        SCOPED_TRACE(c.inPixels);
        eng::Texture* texture = KVUtils::captureScreen(scene, c.inPixels);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->pixelsWide(), c.width);
        EXPECT_EQ(texture->pixelsHigh(), c.height);
        const eng::Image* shot = KVUtils::getLastScreenShotImage();
        ASSERT_NE(shot, nullptr);
        ASSERT_EQ(shot->width(), c.width);
        EXPECT_EQ(shot->pixel(c.width / 2, 0), kRed); // top row first
        EXPECT_EQ(shot->pixel(c.width / 2, c.height - 1), kBlue);
        EXPECT_EQ(shot->pixel(0, c.height - 1), kGreen);
        // This and the next two checks pin the square's edges. In device pixels (19, 380) is its
        // far corner and still green, while (20, 399) beside it and (0, 379) above it are blue.
        EXPECT_EQ(shot->pixel(c.green - 1, c.height - c.green), kGreen);
        EXPECT_EQ(shot->pixel(c.green, c.height - 1), kBlue);
        EXPECT_EQ(shot->pixel(0, c.height - c.green - 1), kBlue);
        // What is drawn is what the texture shows.
        EXPECT_TRUE(texture->image() == *shot);

        // The scene is as it was.
        EXPECT_EQ(scene->position(), eng::Vec2(3, 4));
        EXPECT_EQ(scene->anchorPoint(), eng::Vec2(0.5f, 0.5f));
        EXPECT_FLOAT_EQ(scene->scaleX(), 1.0f);
        EXPECT_FLOAT_EQ(scene->scaleY(), 1.0f);
    }
}

TEST_F(CaptureTest, ARectangleChoosesThePartAndTheFlagsHoldOnlyWhileDrawing) {
    eng::Scene* scene = paintedScene();
    auto* witness = new WitnessNode;
    witness->autorelease();
    scene->addChild(witness);

    // The rectangle is in design points and comes out doubled, as 80 by 40 pixels. The colours
    // meet at y = 100, 10 points above its bottom, so the upper 20 rows are red and the lower 20
    // blue.
    eng::Texture* texture = KVUtils::captureScreen(scene, eng::Rect{{25, 90}, {40, 20}}, true);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelsWide(), 80);
    EXPECT_EQ(texture->pixelsHigh(), 40);
    const eng::Image& shot = texture->image();
    EXPECT_EQ(shot.pixel(40, 0), kRed);
    EXPECT_EQ(shot.pixel(40, 39), kBlue);

    EXPECT_TRUE(witness->sawCapture);
    EXPECT_TRUE(witness->sawInPixels);
    // The rectangle's corner is brought to the origin: -25 * 2 = -50 and -90 * 2 = -180. The
    // parallax offset is the exact opposite.
    EXPECT_EQ(witness->sawOffset, eng::Vec2(-50, -180));
    EXPECT_EQ(witness->sawParallax, eng::Vec2(50, 180));
    // Flags left set would make the next ordinary frame draw as if it were a capture.
    EXPECT_FALSE(KVUtils::s_isCaptureScreen);
    EXPECT_EQ(eng::Node::parallaxVisitOffset(), eng::Vec2(0, 0));
    EXPECT_EQ(scene->position(), eng::Vec2(0, 0));
}

TEST_F(CaptureTest, OneLastScreenshotAtATime) {
    eng::Scene* scene = paintedScene();
    eng::TextureCache& cache = eng::TextureCache::instance();
    // The reference keeps the first texture alive after it is replaced. Without it the second
    // could be created at the same address, and comparing the pointers would prove nothing.
    RefPtr<eng::Texture> first = KVUtils::captureScreen(scene, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(cache.textureForKey(KVUtils::kLastScreenShotKey), first.get());
    EXPECT_EQ(KVUtils::getLastScreenShotTexture(), first.get());

    // A new capture replaces it, also in the cache.
    RefPtr<eng::Texture> second = KVUtils::captureScreen(scene, true);
    ASSERT_TRUE(second);
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(cache.textureForKey(KVUtils::kLastScreenShotKey), second.get());
    // 300 is the width in device pixels; the first capture, in points, was 150 wide.
    EXPECT_EQ(KVUtils::getLastScreenShotImage()->width(), 300);

    // From a file: that file's texture, and no image.
    eng::Image picture(6, 4);
    picture.fill(kGreen);
    const std::string file = temp.file("photo.png");
    ASSERT_TRUE(picture.saveToFile(file));
    // A texture loaded from a file is cached under its path, so the fixed key has to disappear, or
    // it would still lead to the previous capture.
    eng::Texture* fromFile = KVUtils::captureScreenFromFile(file);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(KVUtils::getLastScreenShotImage(), nullptr);
    EXPECT_FALSE(cache.contains(KVUtils::kLastScreenShotKey));
    EXPECT_EQ(KVUtils::getLastScreenShotTexture(), fromFile);
    EXPECT_EQ(cache.textureForKey(file), fromFile);
    EXPECT_EQ(KVUtils::getLastScreenShotFileName(), file);

    KVUtils::releaseLastScreenShot();
    EXPECT_EQ(KVUtils::getLastScreenShotTexture(), nullptr);
    // Releasing also takes the file's texture out of the cache, so a later load of that path
    // cannot get the old picture.
    EXPECT_FALSE(cache.contains(file));
    EXPECT_TRUE(KVUtils::getLastScreenShotFileName().empty());

    // From a render texture, upright.
    RefPtr<eng::RenderTexture> render = eng::RenderTexture::create(8, 6);
    render->beginWithClear(0, 0, 0, 0);
    // The block covers y 3 to 6, the upper half counted from the bottom. Upright, that is image
    // rows 0 to 2, so row 0 is red and row 5 keeps the clear colour.
    render->renderNode(block(kRed, 0, 3, 8, 3));
    render->end();
    eng::Texture* fromRender = KVUtils::captureScreenFromRender(render.get());
    ASSERT_NE(fromRender, nullptr);
    EXPECT_EQ(KVUtils::getLastScreenShotImage()->pixel(0, 0), kRed);
    EXPECT_EQ(KVUtils::getLastScreenShotImage()->pixel(0, 5), Color4B(0, 0, 0, 0));

    // A failed capture leaves no stale picture behind.
    EXPECT_EQ(KVUtils::captureScreenFromFile(temp.file("missing.png")), nullptr);
    EXPECT_EQ(KVUtils::getLastScreenShotTexture(), nullptr);
    // Without a scene there is nothing to draw, and the answer is null.
    EXPECT_EQ(KVUtils::captureScreen(nullptr, true), nullptr);
}

TEST_F(CaptureTest, SavingAnswersWhetherTheFileWasWritten) {
    // Nothing to save.
    EXPECT_FALSE(KVUtils::saveLastScreenShot(temp.file("a.png"), false, false));
    // This form chooses the path itself: screenshot.jpg or screenshot.png in the temporary folder,
    // by its first argument. It returns the path, or an empty string on failure.
    EXPECT_EQ(KVUtils::saveLastScreenShot(true, false), "");
    // The refused save must not leave even an empty file.
    EXPECT_FALSE(std::filesystem::exists(temp.file("a.png")));

    eng::Scene* scene = paintedScene();
    ASSERT_NE(KVUtils::captureScreen(scene, false), nullptr);
    const std::string jpg = KVUtils::saveLastScreenShot(true, false);
    EXPECT_EQ(jpg, temp.str() + "/screenshot.jpg");
    const std::vector<uint8_t> bytes = bytesOf(jpg);
    EXPECT_EQ(eng::Image::detectFormat(bytes), eng::ImageFormat::Jpeg);
    // The capture was made in points, so the saved picture is 150 wide, not 300.
    EXPECT_EQ(readStraight(jpg).width(), 150);
    EXPECT_EQ(KVUtils::saveLastScreenShot(false, false), temp.str() + "/screenshot.png");
    EXPECT_EQ(eng::Image::detectFormat(bytesOf(temp.file("screenshot.png"))),
              eng::ImageFormat::Png);

    // Paths nobody can write, or in no format we know.
    ASSERT_TRUE(std::ofstream(temp.file("plain")).good());
    // An ordinary file stands where the path needs a folder, so the write fails whatever rights
    // the user running the tests has.
    EXPECT_FALSE(KVUtils::saveLastScreenShot(temp.file("plain") + "/x.png", false, false));
    EXPECT_FALSE(KVUtils::saveLastScreenShot(temp.file("x.bmp"), false, false));
    // The same obstacle as the temporary folder: the form that picks its own path must report the
    // failure as an empty string.
    java->answers[KVUtils::kActionTemporaryFolder] = temp.file("plain") + "/";
    EXPECT_EQ(KVUtils::saveLastScreenShot(true, false), "");
}

TEST_F(CaptureTest, UnblendingUndoesPremultipliedColourOnce) {
    RefPtr<eng::RenderTexture> render = eng::RenderTexture::create(2, 1);
    eng::Image half(1, 1, false);
    half.setPixel(0, 0, {255, 0, 0, 128});
    // Red becomes 255 * 128 / 255 = 128, the form in which the render texture receives it.
    half.premultiplyAlpha();
    // Only the left of the two pixels gets painted; the right one stays at alpha zero to test that
    // unblending leaves it alone.
    render->beginWithClear(0, 0, 0, 0);
    eng::Sprite* sprite = eng::Sprite::createWithTexture(eng::Texture::create(half));
    sprite->setAnchorPoint({0, 0});
    render->renderNode(sprite);
    render->end();
    ASSERT_NE(KVUtils::captureScreenFromRender(render.get()), nullptr);

    const std::string plain = temp.file("plain.png"), unblended = temp.file("unblended.png");
    ASSERT_TRUE(KVUtils::saveLastScreenShot(plain, false, false));
    ASSERT_TRUE(KVUtils::saveLastScreenShot(unblended, false, true));
    ASSERT_TRUE(KVUtils::saveLastScreenShot(unblended, false, true)); // not twice
    // The plain file keeps the multiplied red of 128. Unblending gives 128 * 255 / 128 = 255
    // again.
    EXPECT_EQ(readStraight(plain).pixel(0, 0), Color4B(128, 0, 0, 128));
    EXPECT_EQ(readStraight(unblended).pixel(0, 0), Color4B(255, 0, 0, 128));
    EXPECT_EQ(readStraight(unblended).pixel(1, 0), Color4B(0, 0, 0, 0));

    // JPEG drops the alpha channel.
    const std::string jpg = temp.file("opaque.jpg");
    ASSERT_TRUE(KVUtils::saveLastScreenShot(jpg, true, false));
    EXPECT_EQ(readStraight(jpg).pixel(0, 0).a, 255);
}

TEST_F(CaptureTest, AScreenshotFromAFileIsCopiedOrWrittenAgainWithoutAlpha) {
    eng::Image picture(4, 4, false);
    // Colour and alpha are chosen far apart: if alpha were multiplied in, green would drop to 200
    // * 100 / 255 = 78, well outside the tolerance used below.
    picture.fill({10, 200, 30, 100});
    const std::string file = temp.file("poster.png");
    ASSERT_TRUE(picture.saveToFile(file));
    ASSERT_NE(KVUtils::captureScreenFromFile(file), nullptr);

    // Byte for byte.
    const std::string copy = temp.file("copy.png");
    ASSERT_TRUE(KVUtils::saveLastScreenShot(copy, false, false));
    // Equal bytes show that the file itself was copied; decoding and encoding it again could
    // change them even with the same pixels.
    EXPECT_EQ(bytesOf(copy), bytesOf(file));
    // As JPEG from a PNG: decoded and written again, the file's colours kept.
    const std::string jpg = temp.file("again.jpg");
    ASSERT_TRUE(KVUtils::saveLastScreenShot(jpg, true, false));
    const eng::Image again = readStraight(jpg);
    EXPECT_EQ(eng::Image::detectFormat(bytesOf(jpg)), eng::ImageFormat::Jpeg);
    // JPEG is lossy, so the green is only required to come close to 200.
    EXPECT_NEAR(again.pixel(1, 1).g, 200, 4);
    EXPECT_EQ(again.pixel(1, 1).a, 255);

    // The file went away: nothing can be written, and the answer says so.
    std::filesystem::remove(file);
    // Both ways of saving go back to the file on disk, so the texture still in memory does not
    // help once it is removed.
    EXPECT_FALSE(KVUtils::saveLastScreenShot(temp.file("copy2.png"), false, false));
    EXPECT_FALSE(KVUtils::saveLastScreenShot(temp.file("again2.jpg"), true, false));
}

TEST_F(CaptureTest, TheSystemAlbumHearsOfAFileOnlyOnceItIsWritten) {
    // A folder separate from the temporary one, so a picture saved to the wrong place would show
    // in the path.
    testsupport::TempDir album;
    java->answers[KVUtils::kActionAlbumPath] = album.str(); // no trailing "/"

    // Nothing to save: the flow is closed, but no picture is announced.
    EXPECT_EQ(KVUtils::saveLastScreenShotToSystemAlbum("GalaNight", true, false), "");
    EXPECT_EQ(java->count(KVUtils::kActionPictureSaved), 0u);
    // The closing call is sent even when nothing was saved, so the Java side is not left waiting.
    EXPECT_EQ(java->count(KVUtils::kActionAlbumSaveDone), 1u);

    ASSERT_NE(KVUtils::captureScreen(paintedScene(), false), nullptr);
    // The fixture's clock starts at midnight on 1 June 2015. 3661 seconds are one hour, one minute
    // and one second, which gives the 010101 at the end of the name.
    eng::Clock::instance().advanceSeconds(3661);
    const std::string path = KVUtils::saveLastScreenShotToSystemAlbum("Gala/Night", true, false);
    // The slash is taken out of the name, where it would point into a subfolder, and one is put
    // between the folder and the file. The query for the album still gets the name unchanged.
    EXPECT_EQ(path, album.str() + "/GalaNight20150601010101.jpg");
    EXPECT_EQ(java->last(KVUtils::kActionAlbumPath)->payload, "Gala/Night");
    ASSERT_NE(java->last(KVUtils::kActionPictureSaved), nullptr);
    EXPECT_EQ(java->last(KVUtils::kActionPictureSaved)->payload, path);
    EXPECT_EQ(eng::Image::detectFormat(bytesOf(path)), eng::ImageFormat::Jpeg);
    // 17, then 34 with nothing.
    ASSERT_GE(java->calls.size(), 2u);
    EXPECT_EQ(java->calls.back().code, KVUtils::kActionAlbumSaveDone);
    EXPECT_EQ(java->calls.back().payload, "");
    // The picture is announced before the flow is closed, and its payload is the path of a file
    // already written.
    EXPECT_EQ(java->calls[java->calls.size() - 2].code, KVUtils::kActionPictureSaved);

    // An album folder the platform does not give: nothing is written anywhere.
    java->answers[KVUtils::kActionAlbumPath] = "";
    EXPECT_EQ(KVUtils::saveLastScreenShotToSystemAlbum("GalaNight", false, false), "");
    // Still the one announcement from the successful save above.
    EXPECT_EQ(java->count(KVUtils::kActionPictureSaved), 1u);
}

TEST_F(CaptureTest, TemporaryPathsAndTimeStamps) {
    EXPECT_EQ(KVUtils::localTimeStamp(), "20150601000000");
    // One day and 59 seconds: the date moves on by one and the time reads 000059.
    eng::Clock::instance().advanceSeconds(86400 + 59);
    EXPECT_EQ(KVUtils::localTimeStamp(), "20150602000059");

    EXPECT_EQ(KVUtils::pathInTemporaryFolder("a.png"), temp.str() + "/a.png");
    // Names with a folder part, whether it leads up or down, and the empty name are refused with
    // an empty string, so the result stays directly in the temporary folder.
    EXPECT_EQ(KVUtils::pathInTemporaryFolder("../a.png"), "");
    EXPECT_EQ(KVUtils::pathInTemporaryFolder("sub/a.png"), "");
    EXPECT_EQ(KVUtils::pathInTemporaryFolder(""), "");
    // Without a temporary folder: where a relative write of the name goes.
    java->answers.erase(KVUtils::kActionTemporaryFolder);
    EXPECT_EQ(KVUtils::pathInTemporaryFolder("a.png"),
              eng::FileUtils::instance().writePathFor("a.png"));
}

} // namespace
