#pragma once
// The application object: the game derives from it and the host calls its
// hooks (GL context attributes before the view exists, launch finished,
// entered background, will enter foreground). It also answers the system
// language and the package identifier, which the host supplies.
#include <string>

namespace eng {

// The engine's language numbering.
enum class LanguageType {
    English = 0,
    Chinese = 1,
    French = 2,
    Italian = 3,
    German = 4,
    Spanish = 5,
    Dutch = 6,
    Russian = 7,
    Korean = 8,
    Japanese = 9,
    Hungarian = 10,
    Portuguese = 11,
    Arabic = 12,
    Norwegian = 13,
    Polish = 14,
    Turkish = 15,
    Ukrainian = 16,
    Romanian = 17,
    Bulgarian = 18,
};

// The language of an ISO 639-1 code such as "zh" or "en-GB" (English when unknown).
LanguageType languageFromCode(const std::string& code);
// The two-letter code of a language.
const char* languageCode(LanguageType language);

struct GLContextAttributes {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 8;
    int multisamplingCount = 0;
};

class Application {
  public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application of the process (the last one made), or null.
    static Application* instance();

    // Asked before the view exists; set the attributes with setGLContextAttributes.
    virtual void initGLContextAttributes() {}
    virtual bool didFinishLaunching() = 0;
    virtual void didEnterBackground() = 0;
    virtual void willEnterForeground() = 0;

    static void setGLContextAttributes(const GLContextAttributes& attributes);
    static GLContextAttributes glContextAttributes();

    // What the host calls, in this order at start.
    void prepareContext() { initGLContextAttributes(); }
    bool launch();
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return inBackground_; }

    LanguageType currentLanguage() const { return language_; }
    const char* currentLanguageCode() const { return languageCode(language_); }
    void setSystemLanguage(LanguageType language) { language_ = language; }

    const std::string& packageIdentifier() const { return packageIdentifier_; }
    void setPackageIdentifier(const std::string& id) { packageIdentifier_ = id; }

  private:
    LanguageType language_ = LanguageType::English;
    std::string packageIdentifier_;
    bool inBackground_ = false;
    bool launched_ = false;
};

} // namespace eng
