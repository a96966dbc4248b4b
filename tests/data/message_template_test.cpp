/*
 * Checks the message table against small XML files written into a temporary asset tree. The
 * fixture points the shared file utilities at that tree and marks the table stale, so a test puts
 * its files first and the look-up that follows does the reading. Rows come through Tem, plain
 * strings through text, and the generation number shows how often the table was rebuilt.
 */
#include "data/config_language_setting.h"
#include "data/message_template.h"
#include "engine/file_utils.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lang = ConfigLanguageSetting;
using Messages = ConfigDataTemplateXml<MessageTemplate>;

std::string table(const std::string& rows) {
    return "<XML_TABLE>" + rows + "</XML_TABLE>";
}

// The message files in a fresh asset tree; each test starts from a table
// filled anew for English.
class MessageTable : public ::testing::Test {
  protected:
    // File utilities, language and table are shared by the whole process, so the old root and
    // paths are saved before they are replaced. Without the invalidation a table filled by an
    // earlier test could answer from files this test never wrote.
    void SetUp() override {
        oldRoot_ = files().assetRoot();
        oldPaths_ = files().searchPaths();
        files().setAssetRoot(assets_.str());
        files().setSearchPaths({});
        Lang::instance()->setCurLanguage(Lang::kEnglish);
        Messages::invalidate(); // the next look-up reads this tree
    }
    void TearDown() override {
        Lang::instance()->setCurLanguage(Lang::kEnglish);
        files().setAssetRoot(oldRoot_);
        files().setSearchPaths(oldPaths_);
    }
    static eng::FileUtils& files() { return eng::FileUtils::instance(); }
    void put(const std::string& name, const std::string& text) {
        ASSERT_TRUE(files().writeFile(assets_.file(name), text));
    }

    testsupport::TempDir assets_;
    std::string oldRoot_;
    std::vector<std::string> oldPaths_;
};

TEST_F(MessageTable, TemAnswersKnownKeysAndNullForOthers) {
    put(MessageTemplate::kFile, table(R"(<Row Key="tips:love" Text="Love is in the air"/>
        <Row Key="tips:love" Text="a repeat"/><Row Key="friend:text" Text=""/><Row/>
        <Row Key="info:rate_us"/>)"));
    const MessageTemplate* love = Messages::Tem("tips:love");
    ASSERT_NE(love, nullptr);
    EXPECT_EQ(love->Key, "tips:love");
    EXPECT_EQ(love->Text, "Love is in the air"); // the first row of a key holds
    EXPECT_EQ(Messages::Tem("tips:love"), love);
    ASSERT_NE(Messages::Tem("friend:text"), nullptr);
    EXPECT_EQ(Messages::Tem("friend:text")->Text, "");
    EXPECT_EQ(Messages::Tem("info:rate_us")->Text, ""); // a row without Text
    EXPECT_EQ(Messages::Tem("tips:unknown"), nullptr);
    EXPECT_EQ(MessageTemplate::text("tips:unknown"), "");
    EXPECT_EQ(MessageTemplate::text("tips:love"), "Love is in the air");
    // Five rows went in; the repeated key and the row without a key are dropped, which leaves
    // tips:love, friend:text and info:rate_us.
    EXPECT_EQ(Messages::rows().size(), 3u);
}

TEST_F(MessageTable, ALanguageSwitchRebuildsOnceAndSwitchingBackRefills) {
    put(MessageTemplate::kFile, table(R"(<Row Key="train:go" Text="Go!"/>)"));
    put(MessageTemplate::kChineseFile, table(R"(<Row Key="train:go" Text="出发！"/>)"));
    EXPECT_EQ(MessageTemplate::text("train:go"), "Go!");
    // Read after the first look-up, so the load that look-up caused is not counted in the
    // differences checked below.
    const uint64_t english = Messages::generation();

    Lang::instance()->setCurLanguage(Lang::kChinese);
    EXPECT_EQ(MessageTemplate::text("train:go"), "出发！");
    EXPECT_EQ(Messages::generation(), english + 1);
    // The file is read once per language name: a change on disk is not seen...
    put(MessageTemplate::kChineseFile, table(R"(<Row Key="train:go" Text="changed"/>)"));
    put(MessageTemplate::kFile, table(R"(<Row Key="train:go" Text="Go now!"/>)"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(MessageTemplate::text("train:go"), "出发！");
    EXPECT_EQ(Messages::generation(), english + 1);

    // ...until the name changes: back to English reads the English file again.
    Lang::instance()->setCurLanguage(Lang::kEnglish);
    EXPECT_EQ(MessageTemplate::text("train:go"), "Go now!");
    EXPECT_EQ(Messages::generation(), english + 2);

    // Every other name reads the base file.
    Lang::instance()->setCurLanguage(Lang::kJapanese);
    EXPECT_EQ(MessageTemplate::text("train:go"), "Go now!");
    EXPECT_STREQ(MessageTemplate::fileForLanguage("Chinese"), MessageTemplate::kChineseFile);
    // The name is compared with its case, so chinese falls to the base file like Japanese does.
    EXPECT_STREQ(MessageTemplate::fileForLanguage("chinese"), MessageTemplate::kFile);
}

TEST_F(MessageTable, ALanguageFolderCopyHidesTheBaseFile) {
    put(MessageTemplate::kFile, table(R"(<Row Key="message:gohome" Text="base"/>)"));
    put("fr-fr/" + std::string(MessageTemplate::kFile),
        table(R"(<Row Key="message:gohome" Text="Rentrer"/>)"));
    // SetUp emptied the search paths, so this folder is the only one added to the asset root. It
    // has to be in place before the look-up, because the table keeps what it read.
    files().addSearchPath(Lang::calcLanguageSearchPath(Lang::kFrench), /*front=*/true);
    Lang::instance()->setCurLanguage(Lang::kFrench);
    EXPECT_EQ(MessageTemplate::text("message:gohome"), "Rentrer");
}

TEST_F(MessageTable, AMissingOrBrokenFileLeavesTheTableEmptyWithALogLine) {
    {
        // The capture opens before the first look-up because the read, and with it the log line,
        // happens there.
        testsupport::LogCapture log;
        EXPECT_EQ(Messages::Tem("tips:love"), nullptr);
        EXPECT_TRUE(Messages::rows().empty());
        EXPECT_TRUE(log.contains(MessageTemplate::kFile));
    }
    // The text breaks off inside an attribute value, so the row is never complete and none of it
    // may reach the table.
    put(MessageTemplate::kChineseFile, "<XML_TABLE><Row Key=\"tips:love\" Text=\"");
    // The changed name is what makes the next look-up read a file again.
    Lang::instance()->setCurLanguage(Lang::kChinese);
    {
        testsupport::LogCapture log;
        EXPECT_EQ(MessageTemplate::text("tips:love"), "");
        EXPECT_TRUE(Messages::rows().empty());
        EXPECT_TRUE(log.contains(MessageTemplate::kChineseFile));
    }
}

} // namespace
