/*
 * Launches the application against a fixed clock and a recording Java side, then checks what
 * reached the director, the stored settings, the audio record and the numbered Java calls. The
 * three suite names are aliases of one fixture, so they share its set-up and differ only in how
 * the tests are grouped. A test prepares answers, settings or the frame size first, because
 * launching reads them, then calls launch and moves time by ticking frames or advancing the clock.
 * Ticks run scheduled work and scene changes; advancing the clock alone only makes time pass,
 * which is how a slow build or a long stay in the background costs no real waiting.
 */
#include "data/common_sound.h"
#include "data/common_template.h"
#include "engine/event_dispatcher.h"
#include "shell/common_sign_in.h"
#include "shell/screen_scale.h"
#include "startup_fixture.h"
#include "support/log_capture.h"

#include <algorithm>
#include <cmath>

namespace {

using shelltest::StartupTest;
using Launch = StartupTest;
using SplashSwitch = StartupTest;
using Lifecycle = StartupTest;

// A system that answers "CN" for its language.
class ChineseSystemApplication : public GameApplication {
  protected:
    // This is the answer launching decides by, so overriding it is enough to reach the Chinese
    // branch without touching the reported system language.
    std::string systemLanguageAnswer() const override { return "CN"; }
};

constexpr int64_t kFrameMillis = 17; // one tick at 60 per second, rounded up

TEST(LanguageRule, OnlyCnChoosesChinese) {
    EXPECT_EQ(GameApplication::languageForSystemAnswer("EN"), 0);
    EXPECT_EQ(GameApplication::languageForSystemAnswer("CN"), 1);
    // The match is exact: lower case, a trailing space, another code for the same language and an
    // empty answer all fall back to 0.
    for (const char* other : {"FR", "cn", "", "zh", "CN "})
        EXPECT_EQ(GameApplication::languageForSystemAnswer(other), 0) << other;
}

TEST_F(Launch, EveryStartChoosesEnglishAndStoresZeroWithoutAFolder) {
    auto& store = eng::UserDefaults::instance();
    // A different language is stored beforehand and the settings object released, so the 0 found
    // later must have been written by the launch and cannot be a leftover or a default.
    store.setIntegerForKey(ConfigLanguageSetting::kStoreKey, ConfigLanguageSetting::kGerman);
    ConfigLanguageSetting::release();
    const auto paths = eng::FileUtils::instance().searchPaths();

    GameApplication app;
    app.setSystemLanguage(eng::LanguageType::French); // the answer "EN" decides, not this
    ASSERT_TRUE(app.launch());
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 0);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "English");
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(store.getIntegerForKey(ConfigLanguageSetting::kStoreKey, -1), 0);
    // English adds no language folder, so the search paths must be the same list in the same order
    // as before the launch.
    EXPECT_EQ(eng::FileUtils::instance().searchPaths(), paths);
}

TEST_F(Launch, ChinesePutsItsFolderInFrontOfTheSearchPaths) {
    ChineseSystemApplication app;
    ASSERT_TRUE(app.launch());
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 1);
    EXPECT_EQ(eng::UserDefaults::instance().getIntegerForKey(ConfigLanguageSetting::kStoreKey, -1),
              1);
    const auto paths = eng::FileUtils::instance().searchPaths();
    // Stops the test here if the list is empty, since front() on an empty vector is undefined.
    ASSERT_FALSE(paths.empty());
    EXPECT_TRUE(paths.front().ends_with("zh-cn/")) << paths.front();
}

TEST_F(Launch, SetsUpTheViewTheBridgeAndTheSplash) {
    testsupport::LogCapture log;
    auto& store = eng::UserDefaults::instance();
    // Removing the key makes this launch look like the first one after an install.
    store.deleteValueForKey("isFirstRunAfterInstall2");
    GameApplication app;
    app.setPackageIdentifier("com.example.ball");
    app.prepareContext();
    const eng::GLContextAttributes gl = eng::Application::glContextAttributes();
    EXPECT_EQ((std::vector<int>{gl.redBits, gl.greenBits, gl.blueBits, gl.alphaBits, gl.depthBits,
                                gl.stencilBits}),
              (std::vector<int>{8, 8, 8, 8, 24, 8}));
    ASSERT_TRUE(app.launch());

    EXPECT_EQ(director().winSize(), (eng::Size{768, 1363}));
    EXPECT_EQ(director().view().resolutionPolicy(), eng::ResolutionPolicy::NoBorder);
    EXPECT_DOUBLE_EQ(director().animationInterval(), 1.0 / 60);
    EXPECT_FALSE(director().isDisplayStats());
    EXPECT_TRUE(KVUtils::isStarted());
    EXPECT_EQ(KVUtils::packageName(), "com.example.ball");
    // With true as the fallback, only a false that was really stored passes; a missing key would
    // read as true.
    EXPECT_FALSE(store.getBoolForKey("isFirstRunAfterInstall2", true));
    EXPECT_EQ(java->count(78), 1u);
    EXPECT_EQ(java->count(89), 1u);
    EXPECT_EQ(java->count(13), 0u); // advertising stays for this store
    // The common sounds are ready before anything plays them.
    EXPECT_TRUE(eng::AudioEngine::instance().isCached(shelltest::soundFileOf("Common:button")));
    EXPECT_TRUE(eng::AudioEngine::instance().isCached(shelltest::soundFileOf("Common:popup")));
    EXPECT_TRUE(log.contains("didFinishLaunching: -- APP TARGET Google --"));

    // The launch only hands the splash scene over; one tick puts it on the stage, so the running
    // scene is looked at after it.
    frames(1);
    ASSERT_NE(director().runningScene(), nullptr);
    EXPECT_EQ(director().runningScene()->childrenCount(), 1u);
    EXPECT_NE(dynamic_cast<Splash*>(director().runningScene()->children()[0].get()), nullptr);
}

TEST_F(Launch, TheSignInButtonIsTheStoresToShowAndHide) {
    Common::showHuaweiSignInButton();
    Common::hideHuaweiSignInButton();
    ASSERT_EQ(java->calls.size(), 2u);
    EXPECT_EQ(java->calls[0].code, 115);
    EXPECT_EQ(java->calls[1].code, 116);
    // Joining the two payloads gives an empty string only if both are empty.
    EXPECT_EQ(java->calls[0].payload + java->calls[1].payload, "");
}

TEST_F(Launch, OneStoreHasItsAdvertisingSwitchedOff) {
    // The fixture's default store answer is replaced before launching, because the launch asks for
    // it once and chooses by it.
    java->answers[78] = "Huawei_InTouch";
    GameApplication app;
    ASSERT_TRUE(app.launch());
    EXPECT_EQ(java->count(13), 1u);
}

TEST_F(Launch, TheScaleFiguresFollowTheScreen) {
    struct Case {
        eng::Size frame;
        eng::Size visible;
        float toScaleWidth, toScaleHeight;
    };
    const Case cases[] = {
        // 4:3: the design area is scaled by 2 and a quarter of its height is cut.
        {{1536, 2048}, {768, 1024}, 1.0f, 1024.0f / 1363},
        // 9:16: scaled by 1920 / 1363, a sliver of the width is cut.
        {{1080, 1920}, {1080.0f * 1363 / 1920, 1363}, 1080.0f * 1363 / 1920 / 768, 1.0f},
        {{768, 1363}, {768, 1363}, 1.0f, 1.0f},
    };
    // The frame size has to be set after the reset and before the launch, which derives the scale
    // figures from it. For the second case the larger ratio is 1920 / 1363 = 1.4087, so the
    // visible width is 1080 / 1.4087, about 766.7, and the width figure about 0.998.
    for (const Case& c : cases) {
        director().reset();
        director().view().setFrameSize(c.frame);
        GameApplication app;
        ASSERT_TRUE(app.launch());
        const eng::Size visible = director().visibleSize();
        EXPECT_NEAR(visible.width, c.visible.width, 0.01) << c.frame.width;
        EXPECT_NEAR(visible.height, c.visible.height, 0.01) << c.frame.width;
        EXPECT_NEAR(TO_SCALE_WIDTH, c.toScaleWidth, 1e-5) << c.frame.width;
        EXPECT_NEAR(TO_SCALE_HEIGHT, c.toScaleHeight, 1e-5) << c.frame.width;
    }
    EXPECT_NEAR(1024.0f / 1363, 0.751f, 1e-3);
}

TEST_F(SplashSwitch, AWelcomeReadyAfter1200MsShowsAt3000Ms) {
    // The fixture's builder moves the clock forward by this amount, so the build seems to take 1.2
    // s.
    welcomeBuildMillis = 1200;
    GameApplication app;
    ASSERT_TRUE(app.launch());
    frames(1); // the splash is on the stage
    auto* splash = dynamic_cast<Splash*>(director().runningScene()->children()[0].get());
    ASSERT_NE(splash, nullptr);
    const int64_t created = splash->creationTime();
    // The welcome scene is built at the next tick; the splash holds it, and nothing is sent.
    frames(1);
    ASSERT_NE(splash->nextScene(), nullptr);
    // Read right after the tick that built the scene, so it includes the build and the frame time
    // around it. If it lies 1217 ms after creation, for instance, 1783 ms of waiting remain.
    const int64_t ready = KVUtils::millisecond();
    EXPECT_GE(ready - created, 1200);
    EXPECT_EQ(java->count(14), 0u);

    // The helper gives -1 when the welcome layer has not appeared within its 600 frames, so any
    // value from 0 up means it was shown.
    EXPECT_GE(framesUntilWelcome(), 0);
    ASSERT_EQ(java->count(14), 1u);
    const testsupport::JavaCall* handover = java->last(14);
    EXPECT_EQ(handover->payload, "");
    // 1.8 s after it was ready, give or take the frame it falls in.
    EXPECT_GE(handover->millis - created, 3000);
    EXPECT_LE(handover->millis - created, 3000 + kFrameMillis);
    EXPECT_NEAR(static_cast<double>(handover->millis - ready), 3000.0 - (ready - created),
                kFrameMillis);
    // 200 frames are over 3 s, longer than the whole minimum showing time, so a handover sent
    // twice would turn up here.
    frames(200);
    EXPECT_EQ(java->count(14), 1u);
}

TEST_F(SplashSwitch, AWelcomeReadyAfter3500MsShowsAtOnce) {
    welcomeBuildMillis = 3500;
    GameApplication app;
    ASSERT_TRUE(app.launch());
    frames(1);
    auto* splash = dynamic_cast<Splash*>(director().runningScene()->children()[0].get());
    ASSERT_NE(splash, nullptr);
    const int64_t created = splash->creationTime();
    // The raw pointer dangles once the splash's scene is replaced; the weak one can still be asked
    // whether the splash is gone.
    eng::WeakPtr<Splash> watch(splash);
    frames(1); // the welcome scene is built, and the switch asked for at once
    ASSERT_EQ(java->count(14), 1u);
    EXPECT_GE(java->last(14)->millis - created, 3500);
    // The upper bound allows two frames, because ticks before and around the build add their own
    // time to the 3500 ms.
    EXPECT_LE(java->last(14)->millis - created, 3500 + 2 * kFrameMillis);
    EXPECT_EQ(framesUntilWelcome(3), 0); // shown in the same tick
    // The splash let go of the welcome scene and is gone with its scene.
    frames(1);
    EXPECT_TRUE(watch.expired());
    // Released once: the welcome scene lives on as the director's.
    eng::WeakPtr<eng::Scene> welcome(director().runningScene());
    // Ten more ticks give a surplus release time to destroy the scene, which the weak pointer
    // would then report.
    frames(10);
    ASSERT_FALSE(welcome.expired());
    EXPECT_TRUE(welcome->isRunning());
    EXPECT_EQ(welcome.get(), director().runningScene());
    EXPECT_EQ(welcomeThread, std::this_thread::get_id());
}

TEST_F(Lifecycle, ABackgroundOf89999MsIsTheSameSession) {
    GameApplication app;
    ASSERT_TRUE(app.launch());
    // 150 frames are 2.5 s, past the 2 s timer, so the counts of 21 and 22 are settled before the
    // background begins.
    frames(150); // the launch's session timer has told the platform
    ASSERT_EQ(java->count(21), 1u);
    ASSERT_EQ(java->count(22), 1u);
    testsupport::LogCapture log;
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    const int click = Common::sound.play("Common:button");
    frames(1);
    ASSERT_EQ(audio.state(click), eng::AudioState::Playing);

    app.enterBackground();
    EXPECT_EQ(audio.state(click), eng::AudioState::Paused);
    EXPECT_FALSE(director().isAnimating());
    EXPECT_EQ(app.backgroundTime(), KVUtils::millisecond());
    // Only the clock moves; no frame is ticked, as the director is not animating in the
    // background. The stay ends 1 ms short of the 90000 limit.
    advanceMillis(89999);
    app.enterForeground();
    EXPECT_TRUE(director().isAnimating());
    EXPECT_EQ(audio.state(click), eng::AudioState::Playing);
    EXPECT_TRUE(log.contains("willEnterForeground: session resume less than: 90000"));
    // Long enough for a new session timer to fire if one had been started, so the unchanged counts
    // below mean something.
    frames(150);
    EXPECT_EQ(java->count(31), 0u);
    EXPECT_EQ(java->count(21), 1u);
    EXPECT_EQ(java->count(22), 1u);
}

TEST_F(Lifecycle, ABackgroundOf90000MsStartsANewSessionTwoSecondsLater) {
    struct Case {
        const char* store;
        size_t resumeAds;
        size_t sessionCalls;
    };
    // The resume advertisement and the session calls depend on the store separately: the first row
    // gets both, the second only the session calls, the third only the advertisement.
    const Case cases[] = {{"Google", 1, 1}, {"YunOS", 0, 1}, {"Huawei_InTouch", 1, 0}};
    for (const Case& c : cases) {
        KVUtils::resetBridge();
        director().reset();
        // The same recorder serves all three cases, so its calls are cleared to keep one case's
        // counts out of the next.
        java->calls.clear();
        java->answers[78] = c.store;
        GameApplication app;
        ASSERT_TRUE(app.launch());
        frames(150);
        // Taken as a baseline because the launch may already have sent this call, depending on the
        // store.
        const size_t before = java->count(21);
        app.enterBackground();
        advanceMillis(90000);
        app.enterForeground();
        EXPECT_EQ(java->count(31), c.resumeAds) << c.store;
        if (c.resumeAds) {
            EXPECT_EQ(java->last(31)->payload, "1");
        }
        const int64_t back = KVUtils::millisecond();
        frames(110); // not yet: 2 s are 120 frames
        EXPECT_EQ(java->count(21), before) << c.store;
        // Together with the 110 frames before, this makes 130, about 2.17 s, so the 2 s timer has
        // fired.
        frames(20);
        EXPECT_EQ(java->count(21), before + c.sessionCalls) << c.store;
        if (c.sessionCalls) {
            // One millisecond below 2 s leaves room for rounding frame times to whole
            // milliseconds.
            EXPECT_GE(java->last(22)->millis - back, 1999);
            // The build's settings, as the common table holds them.
            const auto* appId = ConfigDataTemplate<CommonTemplate>::Tem("Google:THIS_APP_ID");
            // Both stores that send session calls are expected to use the same rows, whichever
            // name the Java side answered.
            const auto* url = ConfigDataTemplate<CommonTemplate>::Tem("Google:THIS_APP_STORE_URL");
            ASSERT_TRUE(appId && url);
            EXPECT_EQ(java->last(21)->payload, ",1," + appId->value);
            EXPECT_EQ(java->last(22)->payload, ",," + url->value + ",0");
        }
    }
}

TEST_F(Lifecycle, MoreGameEventsFromTheJavaThreadPlayOnTheEngineThread) {
    GameApplication app;
    ASSERT_TRUE(app.launch());
    frames(1);
    std::thread javaThread([] {
        for (const char* what : {"show", "close", "selected", "other"})
            KVUtils::cppCallback(0, std::string("hnMoreGameEvent,") + what, 56);
    });
    // Joining first guarantees that all four callbacks have been made before the audio engine is
    // inspected.
    javaThread.join();
    EXPECT_TRUE(eng::AudioEngine::instance().instances().empty()); // nothing on that thread
    frames(2); // handled at the next tick, heard by the audio engine's update after it
    using shelltest::soundFileOf;
    // Four events give three sounds, in the order sent: "other" matches nothing and stays silent.
    EXPECT_EQ(startedFiles(),
              (std::vector<std::string>{soundFileOf("Common:popup"), soundFileOf("Common:close"),
                                        soundFileOf("Common:button")}));
}

TEST_F(Lifecycle, PauseFromTheJavaSideStopsTheLoopAndResumeBringsItBack) {
    GameApplication app;
    ASSERT_TRUE(app.launch());
    frames(1);
    KVUtils::cppCallback(0, "", 54);
    // The pause request is also handled at a tick, so the loop still runs once before it stops.
    frames(1);
    ASSERT_FALSE(director().isAnimating());
    const uint64_t stoppedAt = director().totalFrames();
    frames(10);
    EXPECT_EQ(director().totalFrames(), stoppedAt);
    KVUtils::cppCallback(0, "", 55);
    // Requests must still be handled while the loop stands still, otherwise the resume could never
    // get through. The second tick lets the frame count grow again.
    frames(2);
    EXPECT_TRUE(director().isAnimating());
    EXPECT_GT(director().totalFrames(), stoppedAt);
}

} // namespace
