/*
 * Keeps the process-wide application pointer and GL context attributes, maps language codes to the
 * engine's numbering and back, and forwards the host's lifecycle calls to the hooks of the derived
 * class. Repeated launch, background and foreground calls are filtered by flags, so a hook runs on
 * a real change of state.
 */
#include "engine/application.h"

#include "engine/log.h"

#include <cctype>

namespace eng {

namespace {

// Not owned; whoever creates the application also destroys it.
Application* g_application = nullptr;
GLContextAttributes g_contextAttributes;

struct LanguageName {
    LanguageType type;
    const char* code;
};

// Codes must be lower case, because languageFromCode lowers its input before comparing.
constexpr LanguageName kLanguages[] = {
    {LanguageType::English, "en"},   {LanguageType::Chinese, "zh"},
    {LanguageType::French, "fr"},    {LanguageType::Italian, "it"},
    {LanguageType::German, "de"},    {LanguageType::Spanish, "es"},
    {LanguageType::Dutch, "nl"},     {LanguageType::Russian, "ru"},
    {LanguageType::Korean, "ko"},    {LanguageType::Japanese, "ja"},
    {LanguageType::Hungarian, "hu"}, {LanguageType::Portuguese, "pt"},
    {LanguageType::Arabic, "ar"},    {LanguageType::Norwegian, "nb"},
    {LanguageType::Polish, "pl"},    {LanguageType::Turkish, "tr"},
    {LanguageType::Ukrainian, "uk"}, {LanguageType::Romanian, "ro"},
    {LanguageType::Bulgarian, "bg"},
};

} // namespace

// Reads letters up to the first other character, so "en-GB" gives "en". The whole prefix must
// match: "deu" is not "de" and falls back to English.
LanguageType languageFromCode(const std::string& code) {
    std::string prefix;
    for (char c : code) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        prefix += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The table knows Norwegian as "nb" alone, which is also what languageCode returns for it.
    if (prefix == "no" || prefix == "nn") return LanguageType::Norwegian;
    for (const auto& entry : kLanguages)
        if (prefix == entry.code) return entry.type;
    return LanguageType::English;
}

const char* languageCode(LanguageType language) {
    for (const auto& entry : kLanguages)
        if (entry.type == language) return entry.code;
    return "en";
}

Application::Application() {
    g_application = this;
}

Application::~Application() {
    // A newer application may have taken the pointer, and it must stay registered.
    if (g_application == this) g_application = nullptr;
}

Application* Application::instance() {
    return g_application;
}

void Application::setGLContextAttributes(const GLContextAttributes& attributes) {
    g_contextAttributes = attributes;
}

GLContextAttributes Application::glContextAttributes() {
    return g_contextAttributes;
}

bool Application::launch() {
    if (launched_) {
        ENG_WARN("engine", "the application was launched already");
        return true;
    }
    // Set before the hook, so a launch() made from inside it does not run it again.
    launched_ = true;
    return didFinishLaunching();
}

void Application::enterBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    didEnterBackground();
}

void Application::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    willEnterForeground();
}

} // namespace eng
