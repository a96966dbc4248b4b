/*
 * Maps language numbers to the name the tables compare and to an asset folder, and keeps the
 * player's choice in the user-default store. The first instance() reads that choice or falls back
 * to the system language; this and setCurLanguage both end in take, which changes number and name
 * together. Nothing here notifies the tables: they compare the name on their next look-up.
 */
#include "data/config_language_setting.h"

#include "engine/application.h"
#include "engine/user_defaults.h"

#include <array>
#include <memory>

namespace {

struct LanguageRow {
    const char* name;
    const char* searchPath;
};

// Indexed by language type.
constexpr std::array<LanguageRow, 13> kLanguages = {{
    {"English", ""},
    {"Chinese", "zh-cn/"},
    {"French", "fr-fr/"},
    {"Italian", "it-it/"},
    {"German", "de-de/"},
    {"Spanish", "es-es/"},
    {"Default", "nl-nl/"}, // Dutch has its folder but shares the default name
    {"Russian", "ru-ru/"},
    {"Korean", "ko-kr/"},
    {"Japanese", "ja-jp/"},
    {"Hungarian", "hu-hu/"},
    {"Portuguese", "pt-pt/"},
    {"Arabic", "ar-sa/"},
}};

const LanguageRow* rowFor(int type) {
    // The bounds are checked while the number is still signed, since a negative one cast to size_t
    // would become a huge index. With 13 rows, 12 is the last valid number.
    if (type < 0 || type >= static_cast<int>(kLanguages.size())) return nullptr;
    return &kLanguages[static_cast<size_t>(type)];
}

// kLanguages is indexed directly by the engine's number, so a shifted enum would pick the wrong
// row; these three samples stop the build in that case.
static_assert(ConfigLanguageSetting::kChinese == static_cast<int>(eng::LanguageType::Chinese) &&
              ConfigLanguageSetting::kDutch == static_cast<int>(eng::LanguageType::Dutch) &&
              ConfigLanguageSetting::kArabic == static_cast<int>(eng::LanguageType::Arabic));

std::unique_ptr<ConfigLanguageSetting> g_languageSetting;

} // namespace

ConfigLanguageSetting* ConfigLanguageSetting::instance() {
    if (!g_languageSetting) {
        // The constructor is private, which rules out std::make_unique here.
        g_languageSetting.reset(new ConfigLanguageSetting());
        g_languageSetting->queryUsedLanguage();
    }
    return g_languageSetting.get();
}

void ConfigLanguageSetting::release() {
    g_languageSetting.reset();
}

int ConfigLanguageSetting::systemLanguageType() {
    const eng::Application* app = eng::Application::instance();
    return app ? static_cast<int>(app->currentLanguage()) : kEnglish;
}

void ConfigLanguageSetting::queryUsedLanguage() {
    // The default of -1 makes a missing key and a stored -1 look the same; both lead to the system
    // language.
    int type = eng::UserDefaults::instance().getIntegerForKey(kStoreKey, -1);
    if (type == -1) type = systemLanguageType();
    take(type);
}

void ConfigLanguageSetting::setCurLanguage(int type) {
    auto& store = eng::UserDefaults::instance();
    // The number is stored unchecked; one without a row, such as 40, is kept and named "Default"
    // with an empty folder.
    store.setIntegerForKey(kStoreKey, type);
    store.flush();
    take(type);
}

std::string ConfigLanguageSetting::calcLanguageName(int type) {
    const LanguageRow* row = rowFor(type);
    return row ? row->name : "Default";
}

std::string ConfigLanguageSetting::calcLanguageSearchPath(int type) {
    const LanguageRow* row = rowFor(type);
    return row ? row->searchPath : "";
}

void ConfigLanguageSetting::take(int type) {
    language_ = type;
    languageName_ = calcLanguageName(type);
}
