/*
 * Checks how the current language is chosen, named and stored. A stored number wins; without one
 * the running application's system language is taken, and without an application it is English.
 * The setting and the user defaults are both process-wide, so the tests change the store directly
 * and then make the setting read it again, either by releasing the instance or through
 * queryUsedLanguage. The fixture stores English again after each test that uses it.
 */
#include "data/config_language_setting.h"
#include "engine/application.h"
#include "engine/user_defaults.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Lang = ConfigLanguageSetting;

// An application that only answers its system language.
class LanguageApp : public eng::Application {
  public:
    bool didFinishLaunching() override { return true; }
    void didEnterBackground() override {}
    void willEnterForeground() override {}
};

class LanguageSetting : public ::testing::Test {
  protected:
    // Goes through the setter so that the stored value is replaced as well as the one in memory;
    // otherwise an unknown number such as 42 would stay in the store.
    void TearDown() override { Lang::instance()->setCurLanguage(Lang::kEnglish); }
};

TEST(LanguageTable, NamesAndFoldersOfEveryNumber) {
    struct Case {
        int type;
        const char* name;
        const char* folder;
    };
    // Number 6 has a folder of its own but shares the name "Default" with the numbers outside the
    // table, so the name alone cannot tell them apart. Those outside numbers get an empty folder,
    // as English does.
    const Case cases[] = {
        {0, "English", ""},        {1, "Chinese", "zh-cn/"},    {2, "French", "fr-fr/"},
        {3, "Italian", "it-it/"},  {4, "German", "de-de/"},     {5, "Spanish", "es-es/"},
        {6, "Default", "nl-nl/"},  {7, "Russian", "ru-ru/"},    {8, "Korean", "ko-kr/"},
        {9, "Japanese", "ja-jp/"}, {10, "Hungarian", "hu-hu/"}, {11, "Portuguese", "pt-pt/"},
        {12, "Arabic", "ar-sa/"},  {13, "Default", ""},         {-1, "Default", ""},
        {1000, "Default", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lang::calcLanguageName(c.type), c.name) << c.type;
        EXPECT_EQ(Lang::calcLanguageSearchPath(c.type), c.folder) << c.type;
    }
}

TEST_F(LanguageSetting, SetWritesTheStoreDurablyAndTakesTheName) {
    auto& store = eng::UserDefaults::instance();
    Lang::instance()->setCurLanguage(Lang::kChinese);
    EXPECT_EQ(Lang::instance()->getCurLanguage(), 1);
    EXPECT_EQ(Lang::instance()->getCurLanguageName(), "Chinese");
    // The fallback of -1 tells a missing entry from a stored 0, which is English.
    EXPECT_EQ(store.getIntegerForKey(Lang::kStoreKey, -1), 1);
    // Flushed: a second reader of the same file sees it.
    EXPECT_EQ(eng::UserDefaults(store.path()).getIntegerForKey(Lang::kStoreKey, -1), 1);
}

TEST_F(LanguageSetting, InstanceReadsTheStoredChoiceOrFallsBackToTheSystemWithoutWriting) {
    auto& store = eng::UserDefaults::instance();
    store.setIntegerForKey(Lang::kStoreKey, Lang::kGerman);
    // The number was written past the setting, so the instance is dropped and the next instance()
    // call has to read the store.
    Lang::release();
    EXPECT_EQ(Lang::instance()->getCurLanguageName(), "German");

    // Nothing stored: the system's language, and the store stays without a choice.
    store.deleteValueForKey(Lang::kStoreKey);
    {
        // The application counts as the running one only inside this block; after it,
        // Application::instance() is null again.
        LanguageApp app;
        app.setSystemLanguage(eng::LanguageType::Chinese);
        Lang::release();
        EXPECT_EQ(Lang::instance()->getCurLanguage(), Lang::kChinese);
        EXPECT_EQ(Lang::instance()->getCurLanguageName(), "Chinese");
        EXPECT_FALSE(store.hasKey(Lang::kStoreKey));
        // A system language without a row of its own.
        app.setSystemLanguage(eng::LanguageType::Polish);
        Lang::instance()->queryUsedLanguage();
        // The system's number is kept although the table has no row for it; only the name falls
        // back to "Default".
        EXPECT_EQ(Lang::instance()->getCurLanguage(), 14);
        EXPECT_EQ(Lang::instance()->getCurLanguageName(), "Default");
    }
    // No application: English.
    ASSERT_EQ(eng::Application::instance(), nullptr);
    Lang::instance()->queryUsedLanguage();
    EXPECT_EQ(Lang::instance()->getCurLanguageName(), "English");

    // An unknown stored number is kept as it is and named "Default".
    store.setIntegerForKey(Lang::kStoreKey, 42);
    Lang::instance()->queryUsedLanguage();
    EXPECT_EQ(Lang::instance()->getCurLanguage(), 42);
    EXPECT_EQ(Lang::instance()->getCurLanguageName(), "Default");
}

} // namespace
