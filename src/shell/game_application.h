#pragma once
// The game's application object: what the host calls when the process has
// launched, goes to the background and comes back.
//
// A host starts the game as the phone's Java side would:
//
//     GameApplication app;
//     app.setPackageIdentifier("...");
//     app.setSystemLanguage(eng::LanguageType::English);
//     KVUtils::setJavaSide(...);        // its Java side, before launching
//     KVUtils::setRandomSeed(seed);     // when the player gives one
//     app.prepareContext();
//     app.launch();
//     ... director ticks; app.enterBackground(); app.enterForeground(); ...
//
// Engine thread only.
#include "engine/application.h"
#include "engine/ref.h"
#include "shell/app_session_timer.h"

#include <cstdint>
#include <string>
#include <string_view>

class GameApplication : public eng::Application {
  public:
    static constexpr float kDesignWidth = 768;
    static constexpr float kDesignHeight = 1363;
    // A background at least this long starts a new session.
    static constexpr int64_t kNewSessionMillis = 90000;

    GameApplication();
    ~GameApplication() override;

    void initGLContextAttributes() override;
    bool didFinishLaunching() override;
    void didEnterBackground() override;
    void willEnterForeground() override;

    // The language start-up chooses for the system's answer: "CN" is Chinese,
    // everything else English.
    static int languageForSystemAnswer(std::string_view answer);

    AppSessionTimer* sessionTimer() const { return sessionTimer_.get(); }
    int64_t backgroundTime() const { return backgroundTime_; }

  protected:
    // The system language as the platform layer reports it ("EN").
    virtual std::string systemLanguageAnswer() const;

  private:
    void listenToMoreGameEvents();

    eng::RefPtr<AppSessionTimer> sessionTimer_;
    int64_t backgroundTime_ = 0;
};
