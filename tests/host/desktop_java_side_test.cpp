#include "engine/file_utils.h"
#include "host/desktop_java_side.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>
#include <vector>

namespace {
using namespace host;
using Delivered = std::tuple<int, std::string, int>; // result, text, kind

class DesktopJavaSideTest : public ::testing::Test {
  protected:
    // The folders are only named here, not created; the query test checks that the temporary one
    // exists once its path has been asked for.
    void SetUp() override {
        files.setFolderPath(eng::FileUtils::Folder::Temporary, data.file("temp"));
        files.setFolderPath(eng::FileUtils::Folder::Album, data.file("album"));
    }
    // The file utilities are shared by the whole process, so paths into this test's folder must
    // not stay set for later tests.
    void TearDown() override {
        files.setFolderPath(eng::FileUtils::Folder::Temporary, "");
        files.setFolderPath(eng::FileUtils::Folder::Album, "");
    }
    // The callback holds a pointer to the fixture, so the object returned must not outlive the
    // test. Objects made in the same test share the one delivered list.
    DesktopJavaSide make(bool monkey = false) {
        return DesktopJavaSide({1536, 2048, monkey},
                               [this](int result, const std::string& text, int kind) {
                                   delivered.emplace_back(result, text, kind);
                               });
    }

    eng::FileUtils& files = eng::FileUtils::instance();
    testsupport::TempDir data;
    std::vector<Delivered> delivered;
};

TEST_F(DesktopJavaSideTest, AnswersEveryQueryTheGameAsks) {
    DesktopJavaSide side = make();
    EXPECT_EQ(side.actionRetString(5, "photo_"), files.albumPath());
    EXPECT_EQ(side.actionRetString(40, ""), files.temporaryPath());
    EXPECT_EQ(side.actionRetString(78, ""), "Google");
    EXPECT_EQ(side.actionRetString(57, ""), "N");
    EXPECT_EQ(side.actionRetString(79, ""), "N");
    // Not a phone or tablet model of the other platform, so no small-screen layout.
    const std::string device = side.actionRetString(33, "");
    // The size comes from the settings passed in make(), 1536 wide and 2048 high.
    EXPECT_EQ(device, "Desktop 1536x2048");
    EXPECT_NE(side.actionRetString(18, "").find("1536x2048"), std::string::npos);
    // The folders lie under the data folder and exist.
    EXPECT_EQ(files.albumPath().rfind(data.str(), 0), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(files.temporaryPath()));
    testsupport::LogCapture log;
    // An unknown code gives an empty text and a log line instead of a failure.
    EXPECT_EQ(side.actionRetString(999, "x"), "");
    EXPECT_TRUE(log.contains("query 999 is not known here"));
    EXPECT_TRUE(delivered.empty()) << "queries answer at once, not through the callback";
}

TEST_F(DesktopJavaSideTest, DialogsWaitForTheirAnswerWhichComesBackUnderTheirCode) {
    DesktopJavaSide side = make();
    EXPECT_FALSE(side.pending());
    EXPECT_FALSE(side.answer(1, "Y")) << "nothing to answer yet";

    // The text is split at the bar: title before it, message after it.
    side.actionVoidCallback(3, 106, "Reset|Start again?");
    ASSERT_TRUE(side.pending());
    EXPECT_TRUE(side.pending()->isDialog());
    EXPECT_EQ(side.pending()->title(), "Reset");
    EXPECT_EQ(side.pending()->message(), "Start again?");
    EXPECT_TRUE(delivered.empty());

    // A second request replaces the first, as the bridge keeps one pending callback.
    side.actionVoidCallback(7, -1, "Note|Saved");
    EXPECT_EQ(side.pending()->code, 7);
    // One delivery in all, under code 7: the replaced request with code 3 never gets an answer.
    EXPECT_TRUE(side.answer(0, ""));
    EXPECT_FALSE(side.pending());
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], (Delivered{0, "", 7}));

    // For code 90 the first field is the message, not a title; the label and the two rectangles
    // after it are left out of the message.
    side.actionVoidCallback(90, 0, "movie/intro.mp4|Skip|0,0,10,10|1,1,2,2");
    EXPECT_EQ(side.pending()->message(), "movie/intro.mp4");
    EXPECT_TRUE(side.answer(0, ""));
    EXPECT_EQ(delivered.back(), (Delivered{0, "", 90}));

    // Without a bar the whole text becomes the message and the title stays empty.
    side.actionVoidCallback(3, 0, "No title here");
    EXPECT_EQ(side.pending()->title(), "");
    EXPECT_EQ(side.pending()->message(), "No title here");
}

TEST_F(DesktopJavaSideTest, QuitRequestsEndTheRunExceptUnderTheMonkey) {
    DesktopJavaSide side = make();
    // Unlike a dialog, a quit request is delivered within the call, with no answer() needed.
    side.actionVoid(16, "");
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(std::get<2>(delivered[0]), 16);
    EXPECT_EQ(side.quitRequests(), 1);

    // Emptied because the second object reports into the same list, where the first one's quit
    // would still be found.
    delivered.clear();
    testsupport::LogCapture log;
    DesktopJavaSide monkey = make(true);
    monkey.actionVoid(16, "");
    monkey.actionVoid(16, "");
    EXPECT_TRUE(delivered.empty());
    // Ignored requests are still counted, so a run can tell how often quitting was asked for.
    EXPECT_EQ(monkey.quitRequests(), 2);
    EXPECT_EQ(log.count("quit request ignored"), 2u);
}

TEST_F(DesktopJavaSideTest, FocusChangesAreTheKindsFiftyFourAndFiftyFive) {
    DesktopJavaSide side = make();
    side.focusLost();
    side.focusGained();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(std::get<2>(delivered[0]), 54);
    EXPECT_EQ(std::get<2>(delivered[1]), 55);
}

TEST_F(DesktopJavaSideTest, LinksMailAnalyticsAndAdsAreLoggedOnly) {
    DesktopJavaSide side = make();
    testsupport::LogCapture log;
    side.actionVoid(1, "https://example.org/");
    side.actionVoid(2, "a@b.c|Hello|Body text|");
    side.actionVoid(43, "enter_spa,1");
    side.actionVoid(12, "B,0,0,320,50,ad,1080,1920");
    side.actionVoid(31, "2");
    EXPECT_TRUE(log.contains("open link: https://example.org/"));
    EXPECT_TRUE(log.contains("send mail to \"a@b.c\", subject \"Hello\""));
    EXPECT_TRUE(log.contains("analytics: enter_spa,1"));
    EXPECT_TRUE(log.contains("show ads (12)"));
    EXPECT_TRUE(log.contains("interstitial ad (31)"));
    EXPECT_TRUE(delivered.empty());
    EXPECT_FALSE(side.pending());
}

TEST_F(DesktopJavaSideTest, APictureSavedElsewhereIsCopiedIntoTheAlbum) {
    DesktopJavaSide side = make();
    // This lies in the data folder itself, next to the album folder and not in it, so a copy is
    // needed.
    const std::string source = data.file("shot_001.png");
    std::ofstream(source) << "picture bytes";
    side.actionVoid(17, source);
    // The name is appended directly, so albumPath() has to end with a separator.
    const std::string copy = files.albumPath() + "shot_001.png";
    ASSERT_TRUE(std::filesystem::is_regular_file(copy));
    std::ifstream in(copy);
    // The extra parentheses keep this from being parsed as a function declaration. Stream buffer
    // iterators read each byte, white space included.
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, "picture bytes");

    // Already in the album: left as it is.
    testsupport::LogCapture log;
    // Source and target are the same file here. The log capture starts just before, so the line
    // found belongs to this call and not to the first save.
    side.actionVoid(17, copy);
    EXPECT_TRUE(log.contains("picture saved in the album"));
    side.actionVoid(17, data.file("missing.png"));
    EXPECT_TRUE(log.contains("is not there: nothing copied"));
}

} // namespace
