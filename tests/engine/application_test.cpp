/*
 * Drives an application object through the calls a host makes and compares the hooks that ran with
 * an expected list. The test subclass appends one word per hook to a single vector, so one
 * comparison settles both order and count. The current instance and the GL attributes are reached
 * through static calls, so the first test saves the defaults up front and puts them back.
 */
#include "engine/application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingApp : public eng::Application {
  public:
    std::vector<std::string> calls;
    bool launchResult = true;

    void initGLContextAttributes() override {
        calls.push_back("context");
        // Starts from the struct's own defaults and changes depth alone, so reading 16 instead of
        // 24 later shows that this hook's value was stored.
        eng::GLContextAttributes attributes;
        attributes.depthBits = 16;
        setGLContextAttributes(attributes);
    }
    bool didFinishLaunching() override {
        calls.push_back("launched");
        return launchResult;
    }
    void didEnterBackground() override { calls.push_back("background"); }
    void willEnterForeground() override { calls.push_back("foreground"); }
};

TEST(Application, HostCallsReachTheHooksOnceEach) {
    eng::GLContextAttributes defaults = eng::Application::glContextAttributes();
    EXPECT_EQ(defaults.redBits + defaults.greenBits + defaults.blueBits + defaults.alphaBits, 32);
    EXPECT_EQ(defaults.depthBits, 24);
    EXPECT_EQ(defaults.stencilBits, 8);

    {
        RecordingApp app;
        EXPECT_EQ(eng::Application::instance(), &app);
        app.prepareContext();
        EXPECT_EQ(eng::Application::glContextAttributes().depthBits, 16);
        app.launchResult = false;
        EXPECT_FALSE(app.launch());
        // launchResult is still false here, so the true cannot have come from the hook.
        EXPECT_TRUE(app.launch()) << "a second launch is refused without calling the hook";
        app.enterForeground(); // not in the background: nothing to do
        app.enterBackground();
        app.enterBackground();
        EXPECT_TRUE(app.isInBackground());
        app.enterForeground();
        // Seven host calls leave four entries: the second launch, the early enterForeground and
        // the repeated enterBackground add none.
        EXPECT_EQ(app.calls,
                  (std::vector<std::string>{"context", "launched", "background", "foreground"}));
        eng::Application::setGLContextAttributes(defaults);
    }
    EXPECT_EQ(eng::Application::instance(), nullptr);
}

TEST(Application, LanguageAndPackage) {
    RecordingApp app;
    EXPECT_EQ(app.currentLanguage(), eng::LanguageType::English);
    struct Case {
        const char* code;
        eng::LanguageType type;
        int number;
    };
    // Codes match in either case and with a "-" or "_" region suffix; unknown and empty codes fall
    // back to English. The number column pins the enum's values.
    const Case cases[] = {
        {"en", eng::LanguageType::English, 0}, {"zh-CN", eng::LanguageType::Chinese, 1},
        {"FR", eng::LanguageType::French, 2},  {"nl_NL", eng::LanguageType::Dutch, 6},
        {"ar", eng::LanguageType::Arabic, 12}, {"no", eng::LanguageType::Norwegian, 13},
        {"xx", eng::LanguageType::English, 0}, {"", eng::LanguageType::English, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(eng::languageFromCode(c.code), c.type);
        EXPECT_EQ(static_cast<int>(c.type), c.number);
    }
    app.setSystemLanguage(eng::LanguageType::Japanese);
    EXPECT_STREQ(app.currentLanguageCode(), "ja");
    app.setPackageIdentifier("com.example.ball");
    EXPECT_EQ(app.packageIdentifier(), "com.example.ball");
}

} // namespace
