/*
 * Runs the MUtils photo album against real files in a temporary folder, with a hand-moved clock
 * and a small rendered screenshot as the picture. After a change the tests compare three things
 * that must agree: the list in memory, the string read back through flushedView(), and, where
 * files matter, the folder itself. Calling restart() makes the album load from the store again,
 * which shows what is kept and what is lost. The last test needs none of this, since it only feeds
 * strings to the file name helpers.
 */
#include "data/m_utils.h"
#include "data/progression_fixture.h"
#include "engine/clock.h"
#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/render_texture.h"
#include "platform/kv_utils_bridge.h"
#include "platform/kv_utils_capture.h"
#include "support/recording_java_side.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The album over a temporary folder of the test's own, with a screenshot to put in it.
class AlbumTest : public progressiontest::ProgressionTest {
  protected:
    // The clock is reset so that the time stamps, and with them the photo names, are the same in
    // every run. The folder answer ends in a slash because the photo path is that answer followed
    // directly by the file name.
    void SetUp() override {
        ProgressionTest::SetUp();
        eng::Clock::instance().reset();
        java = std::make_shared<testsupport::RecordingJavaSide>();
        java->answers[KVUtils::kActionTemporaryFolder] = temp.str() + "/";
        KVUtils::setJavaSide(java);
        shoot();
    }
    // The screenshot and the Java side belong to KVUtils, not to the fixture, so without this they
    // would carry over into the next test.
    void TearDown() override {
        KVUtils::releaseLastScreenShot();
        KVUtils::setJavaSide(nullptr);
        ProgressionTest::TearDown();
    }

    // Static, so that the capture-free lambdas in the failure table can call it too. A failed
    // ASSERT leaves only this function, not the test that called it.
    static void shoot() {
        eng::RefPtr<eng::RenderTexture> render = eng::RenderTexture::create(12, 8);
        render->beginWithClear(0.2f, 0.4f, 0.6f, 1);
        render->end();
        ASSERT_NE(KVUtils::captureScreenFromRender(render.get()), nullptr);
    }

    // One second later, a photo; its name.
    static std::string addPhoto() {
        // Names have a resolution of one second, so without the step two photos in a row would
        // share one name and one entry.
        eng::Clock::instance().advanceSeconds(1);
        return MUtils::addLocalPhoto();
    }

    // The prefix is part of the file name on disk but not of the name the album lists and stores.
    std::string photoFile(const std::string& name) const {
        return temp.file(std::string("GalaNight") + name);
    }

    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const MLocalPhotoInfo& info : MUtils::getLocalPhotos())
            out.push_back(info.name);
        return out;
    }

    // Builds the stored form of the list: a bar between names and none at the ends, so an empty
    // list gives an empty string.
    static std::string joined(const std::vector<std::string>& parts) {
        std::string text;
        for (const std::string& part : parts)
            text += (text.empty() ? "" : "|") + part;
        return text;
    }

    std::shared_ptr<testsupport::RecordingJavaSide> java;
    testsupport::TempDir temp;
};

TEST_F(AlbumTest, APhotoIsTheScreenshotAsJpegUnderTheTimeStamp) {
    const std::string name = addPhoto();
    EXPECT_EQ(name, "20150601000001.png");
    EXPECT_EQ(MUtils::getLocalPhotoPath(name), photoFile(name));
    ASSERT_TRUE(fs::exists(photoFile(name)));
    std::string bytes;
    ASSERT_TRUE(eng::FileUtils::instance().readFile(photoFile(name), bytes));
    // The format is read from the bytes because the name ends in ".png" although the content is
    // JPEG.
    EXPECT_EQ(eng::Image::detectFormat(std::span<const uint8_t>(
                  reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())),
              eng::ImageFormat::Jpeg);
    EXPECT_EQ(MUtils::getLocalPhotosSize(), 1);
    EXPECT_FALSE(MUtils::getLocalPhotoInfo(0)->liked);
    EXPECT_EQ(flushedView()->getStringForKey(MUtils::kKeyLocalPhotos), name);

    // Within the same second the file is written again and keeps one entry, the newest.
    const std::string other = addPhoto();
    // Called directly, not through addPhoto(), so the clock stands still and the same name comes
    // back.
    EXPECT_EQ(MUtils::addLocalPhoto(), other);
    EXPECT_EQ(names(), (std::vector<std::string>{name, other}));
}

TEST_F(AlbumTest, TheEleventhPhotoReplacesTheOldestOnlyOnceItIsWritten) {
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(addPhoto());
    ASSERT_EQ(names(), ten);
    ASSERT_TRUE(MUtils::is2LocalPhotoMax());
    const std::string stored = joined(ten);
    ASSERT_EQ(flushedView()->getStringForKey(MUtils::kKeyLocalPhotos), stored);

    // Saves that fail: no screenshot at all; a photo file that cannot be
    // written (a folder of its name stands in the way).
    struct Failure {
        const char* what;
        std::function<void(const std::string& nextFile)> arrange;
        std::function<void(const std::string& nextFile)> undo;
    };
    // Each failure is paired with its undo, so that the next case fails for its own reason alone
    // and the eleventh photo can succeed afterwards.
    const std::vector<Failure> failures = {
        {"no screenshot", [](const std::string&) { KVUtils::releaseLastScreenShot(); },
         [](const std::string&) { shoot(); }},
        {"unwritable photo file", [](const std::string& next) { fs::create_directory(next); },
         [](const std::string& next) { fs::remove(next); }},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.what);
        eng::Clock::instance().advanceSeconds(1);
        // The name is predicted from the clock, which does not move again before the call, so the
        // folder blocks exactly the file that is about to be written.
        const std::string next = photoFile(KVUtils::localTimeStamp() + ".png");
        failure.arrange(next);
        // An empty name reports the failure. List, store and oldest file must all be untouched, or
        // a failed save would cost the player a photo.
        EXPECT_EQ(MUtils::addLocalPhoto(), "");
        EXPECT_EQ(names(), ten);
        EXPECT_EQ(flushedView()->getStringForKey(MUtils::kKeyLocalPhotos), stored);
        EXPECT_TRUE(fs::exists(photoFile(ten.front())));
        failure.undo(next);
    }

    const std::string eleventh = addPhoto();
    ASSERT_FALSE(eleventh.empty());
    std::vector<std::string> expected(ten.begin() + 1, ten.end());
    expected.push_back(eleventh);
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(MUtils::getLocalPhotosSize(), 10);
    // Only the oldest file goes; the second oldest, now first in the list, must still be there.
    EXPECT_FALSE(fs::exists(photoFile(ten.front())));
    EXPECT_TRUE(fs::exists(photoFile(ten[1])));
    EXPECT_TRUE(fs::exists(photoFile(eleventh)));
    EXPECT_EQ(flushedView()->getStringForKey(MUtils::kKeyLocalPhotos), joined(expected));

    restart();
    EXPECT_EQ(names(), expected);
}

TEST_F(AlbumTest, TheStoredListLoadsAsItWasWritten) {
    struct Case {
        std::string stored;
        std::vector<std::string> loaded;
    };
    std::vector<std::string> twelve, firstTen;
    // The suffix keeps the names distinct when the digit repeats: 0 and 10 give "20150601000000-0"
    // and "20150601000000-10".
    for (int i = 0; i < 12; ++i)
        twelve.push_back("2015060100000" + std::to_string(i % 10) + "-" + std::to_string(i));
    firstTen.assign(twelve.begin(), twelve.begin() + 10);
    const std::vector<Case> cases = {
        {"", {}},
        {"a.png|b.png", {"a.png", "b.png"}},
        {"a.png||b.png|", {"a.png", "b.png"}},
        // Names that would reach outside the folder are left out.
        {"a.png|../../secret|sub/b.png|c.png", {"a.png", "c.png"}},
        {joined(twelve), firstTen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Written straight to the store, past the album, so that only loading is tested. Empty
        // pieces between bars are dropped, and a list of twelve is cut to its first ten.
        store().setStringForKey(MUtils::kKeyLocalPhotos, c.stored);
        store().flush();
        restart();
        EXPECT_EQ(names(), c.loaded);
        for (int i = 0; i < MUtils::getLocalPhotosSize(); ++i)
            EXPECT_FALSE(MUtils::getLocalPhotoInfo(i)->liked);
    }
    // Saved and loaded again: the same names.
    MUtils::getLocalPhotoInfo(0)->liked = true;
    // The last case left the ten names loaded. Only names are stored, so the liked mark set above
    // is gone after the restart.
    MUtils::saveLocalPhotos();
    restart();
    EXPECT_EQ(names(), firstTen);
    EXPECT_FALSE(MUtils::getLocalPhotoInfo(0)->liked);
    EXPECT_EQ(MUtils::getLocalPhotoPath("../x"), "");
    EXPECT_EQ(MUtils::getLocalPhotoPath(""), "");
}

TEST_F(AlbumTest, RemovingTakesOneEntryAndRefusesIndicesOutside) {
    store().setStringForKey(MUtils::kKeyLocalPhotos, "a.png|b.png|c.png");
    store().flush();
    restart();
    // With three entries, 3 is the first index past the end, and 10 is the album's full size.
    for (int index : {-1, 3, 10, INT_MIN}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(MUtils::removeLocalPhoto(index), "");
        EXPECT_EQ(MUtils::getLocalPhotoInfo(index), nullptr);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(MUtils::removeLocalPhoto(1), "b.png");
    EXPECT_EQ(names(), (std::vector<std::string>{"a.png", "c.png"}));
    EXPECT_EQ(flushedView()->getStringForKey(MUtils::kKeyLocalPhotos), "a.png|c.png");
    // Later entries move down to close the gap, so an index held from before a removal may mean
    // another photo.
    EXPECT_EQ(MUtils::getLocalPhotoInfo(1)->name, "c.png");
    EXPECT_FALSE(MUtils::is2LocalPhotoMax());
}

TEST(NumberedFileNames, TheNumberReplacesTheCharactersBeforeTheExtension) {
    struct Case {
        const char* path;
        const char* number;
        const char* expected;
    };
    // The cut is four characters for the extension plus the length of the number. "a.jpeg" with
    // "7" loses five, which leaves "a" and gives "a7.png".
    for (const Case& c : {
             Case{"game/02_nail/figure001.png", "002", "game/02_nail/figure002.png"},
             Case{"pic01.jpg", "02", "pic02.jpg"},
             Case{"pic01.JPG", "02", "pic02.png"}, // only ".jpg" keeps its extension
             Case{"a.jpeg", "7", "a7.png"},
             Case{"ab", "123", "123.png"}, // a path too short keeps nothing of itself
             Case{"", "1", "1.png"},
         }) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(MUtils::newImageFilePath(c.path, c.number), c.expected);
    }
    // Here the extension is passed in, so its own length counts: five for ".json" and two for "12"
    // leave "level_".
    EXPECT_EQ(MUtils::newFilePath("level_05.json", "12", ".json"), "level_12.json");
}

} // namespace
