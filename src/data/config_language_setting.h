#pragma once
// The language the game speaks: a language-type number in the engine's
// numbering (0 English, 1 Chinese ... 12 Arabic), the name the configuration
// tables compare to know when to rebuild their rows, and the asset folder put in
// front of the search paths for it.
//
// The choice is kept as the integer "LanguageType" in the user-default store;
// -1 (the key missing) means nobody has chosen, and the system's language, as
// the application object reports it, is used (English when there is none).
//
// Engine thread only.
#include <string>

class ConfigLanguageSetting {
  public:
    // The numbers that have their own row (the engine's numbers of these
    // languages); every other number is named "Default".
    enum LanguageType : int {
        kEnglish = 0,
        kChinese = 1,
        kFrench = 2,
        kItalian = 3,
        kGerman = 4,
        kSpanish = 5,
        kDutch = 6,
        kRussian = 7,
        kKorean = 8,
        kJapanese = 9,
        kHungarian = 10,
        kPortuguese = 11,
        kArabic = 12,
    };
    // The store key of the chosen language.
    static constexpr const char* kStoreKey = "LanguageType";

    // The process-wide setting, made on first use (which runs queryUsedLanguage).
    static ConfigLanguageSetting* instance();
    // Destroys it; the next instance() makes and queries a new one.
    static void release();

    // The system's language type: the application object's current language,
    // English when there is no application.
    static int systemLanguageType();

    // Reads the stored choice (the system language when none); writes nothing.
    void queryUsedLanguage();
    // Stores the choice, flushes the store and takes it.
    void setCurLanguage(int type);
    int getCurLanguage() const { return language_; }
    std::string getCurLanguageName() const { return languageName_; }

    // The name for a number: "English", "Chinese" ... Dutch and unknown
    // numbers give "Default".
    static std::string calcLanguageName(int type);
    // The asset folder of a language ("zh-cn/" ...), empty for English and for
    // numbers without a row.
    static std::string calcLanguageSearchPath(int type);

  private:
    ConfigLanguageSetting() = default;
    void take(int type);

    int language_ = kEnglish;
    std::string languageName_ = "English";
};
