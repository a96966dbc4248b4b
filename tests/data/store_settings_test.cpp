/*
 * Checks the settings parser on a small made-up text, then the common table against the settings
 * that StoreSettings::build returns. The table test goes through English, Chinese and German in
 * turn. It compares rows with what find gives for the first two names, and keeps the English
 * values as the yardstick for the later languages.
 */
#include "data/common_template.h"
#include "data/config_language_setting.h"
#include "data/store_settings.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Lang = ConfigLanguageSetting;
using Common = ConfigDataTemplate<CommonTemplate>;

TEST(StoreSettings, LinesOfKeyAndValueWithPerLanguageValues) {
    testsupport::LogCapture log;
    const StoreSettings s = StoreSettings::parse("# a comment\n"
                                                 "\n"
                                                 "  Google:A = one\r\n"
                                                 "Google:B=x = y | %s |\n"
                                                 "Google:B@Chinese = 中文 %s\n"
                                                 "Google:C@Chinese = only chinese\n"
                                                 "not a setting\n"
                                                 " = no key\n"
                                                 "Google:A = again\n"
                                                 "Google:Empty =",
                                                 "sample.settings");
    EXPECT_EQ(s.size(), 5u);
    EXPECT_EQ(*s.find("Google:A", "English"), "one"); // the first value holds
    // Only the first equals sign splits key from value; later ones and the bars stay in the text.
    EXPECT_EQ(*s.find("Google:B", "English"), "x = y | %s |");
    EXPECT_EQ(*s.find("Google:B", "Chinese"), "中文 %s");
    EXPECT_EQ(*s.find("Google:A", "Chinese"), "one"); // no own value: the plain one
    EXPECT_EQ(*s.find("Google:C", "Chinese"), "only chinese");
    EXPECT_EQ(s.find("Google:C", "English"), nullptr);
    EXPECT_EQ(*s.find("Google:Empty", "English"), "");
    EXPECT_EQ(s.find("Google:Missing", "English"), nullptr);
    EXPECT_TRUE(log.contains("sample.settings:7"));
    EXPECT_TRUE(log.contains("sample.settings:8"));
    EXPECT_TRUE(log.contains("sample.settings:9: Google:A is set twice"));
}

class CommonTable : public ::testing::Test {
  protected:
    void TearDown() override { Lang::instance()->setCurLanguage(Lang::kEnglish); }
};

TEST_F(CommonTable, RowsHoldTheBuildSettingsAndTheMailTextsFollowTheLanguage) {
    const StoreSettings& build = StoreSettings::build();
    Lang::instance()->setCurLanguage(Lang::kEnglish);
    ASSERT_EQ(Common::rows().size(), std::size(CommonTemplate::kKeys));
    std::map<std::string, std::string> english;
    for (const char* key : CommonTemplate::kKeys) {
        const CommonTemplate* row = Common::Tem(key);
        ASSERT_NE(row, nullptr) << key;
        // Asserted rather than expected, because the next line dereferences what find returns.
        ASSERT_NE(build.find(key, "English"), nullptr) << key << " missing from the settings";
        EXPECT_EQ(row->value, *build.find(key, "English")) << key;
        EXPECT_FALSE(row->value.empty()) << key;
        english[key] = row->value;
    }
    // The forms callers rely on.
    const std::string feedback = english["Google:EMAIL_FEEDBACK"];
    EXPECT_NE(feedback.find('|'), std::string::npos);
    EXPECT_EQ(feedback.back(), 'V');
    const std::string share = english["Google:EMAIL_SHARE"];
    EXPECT_EQ(share.front(), '|');
    EXPECT_EQ(share.back(), '|');
    // With one bar at each end, three in all leave exactly one inside: the form |a|b|, two fields.
    EXPECT_EQ(std::count(share.begin(), share.end(), '|'), 3);
    EXPECT_NE(share.find("%s"), std::string::npos);
    // Equal first and last positions mean a single placeholder; the line above rules out that both
    // are npos.
    EXPECT_EQ(share.find("%s"), share.rfind("%s"));

    Lang::instance()->setCurLanguage(Lang::kChinese);
    for (const char* key : CommonTemplate::kKeys) {
        const std::string value = Common::Tem(key)->value;
        EXPECT_EQ(value, *build.find(key, "Chinese")) << key;
        // The key's prefix decides which check applies: mail texts have a Chinese value of their
        // own, the other settings come out the same.
        const bool mail = std::string(key).starts_with("Google:EMAIL_");
        if (mail)
            EXPECT_NE(value, english[key]) << key;
        else
            EXPECT_EQ(value, english[key]) << key;
    }
    Lang::instance()->setCurLanguage(Lang::kGerman);
    // German has no text of its own here, so the plain value comes back, the same one English
    // gets.
    EXPECT_EQ(Common::Tem("Google:EMAIL_SHARE")->value, share);
    EXPECT_EQ(Common::Tem("Google:GOOGLE_ADS_ID_INTERSTITIAL")->value,
              english["Google:GOOGLE_ADS_ID_INTERSTITIAL"]);
    EXPECT_EQ(Common::Tem("Amazon:THIS_APP_ID"), nullptr);
}

} // namespace
