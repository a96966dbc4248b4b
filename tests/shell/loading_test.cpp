#include "data/common_sound.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/layer.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/view.h"
#include "framework/hn_modal_dialog.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_sprite.h"
#include "platform/kv_utils_capture.h"
#include "shell/loading.h"
#include "shell/p_loader.h"
#include "startup_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the test scenes' registered functions saw. The shell's tests link no
// rooms, so the registry holds only the loaders a test makes.
struct Registry {
    int starts = 1; // start notices the preload function sends
    std::vector<void*> params;
    std::vector<int64_t> createdAt;
};
Registry g_registry;

eng::Node* makeScene(const char* name, void* param) {
    g_registry.params.push_back(param);
    g_registry.createdAt.push_back(eng::Clock::instance().nowMillis());
    eng::Layer* layer = eng::Layer::create();
    layer->setName(name);
    return layer;
}
eng::Node* makeSpa(void* param) {
    return makeScene("P002Spa", param);
}
eng::Node* makeHair(void* param) {
    return makeScene("P003Hair", param);
}
eng::Node* makeNothing(void*) {
    return nullptr;
}
// Sends the start notices a preloader sends for queued jobs; the test sends the
// completions when it wants them.
void preloadNotices() {
    for (int i = 0; i < g_registry.starts; ++i)
        eng::Director::instance().eventDispatcher().dispatchCustomEvent(
            Loading::kPreloadStartEvent);
}

class SceneChange : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Clock::instance().reset();
        director().reset();
        director().view().setFrameSize({768, 1363});
        director().view().setDesignResolutionSize(768, 1363, eng::ResolutionPolicy::NoBorder);
        g_registry = Registry{};
        // The "Common" sounds are there to be preloaded again after each clear-out.
        savedPaths = eng::FileUtils::instance().searchPaths();
        eng::FileUtils::instance().addSearchPath(shelltest::commonSoundFolder().str(), true);
        resetSounds();
        Loading::s_isLoading = false;
        HNToolbar::setBackKeyEnabled(true);
        HNToolbar::s_keyBackClickedTime = 0;
        start = eng::Scene::create();
        eng::Layer* first = eng::Layer::create();
        first->setName("P000Start");
        start->addChild(first);
        director().runWithScene(start);
        frames(1);
    }
    void TearDown() override {
        director().reset();
        resetSounds();
        eng::FileUtils::instance().setSearchPaths(savedPaths);
    }
    static void resetSounds() {
        eng::AudioEngine::instance().stopAll();
        Common::sound.clearAllExcept();
        eng::AudioEngine::instance().uncacheAll();
        KVUtils::resetSoundState();
    }

    static eng::Director& director() { return eng::Director::instance(); }
    static void frames(int n = 1) { director().advanceFixedFrames(n); }
    static int64_t now() { return eng::Clock::instance().nowMillis(); }
    static void complete() {
        director().eventDispatcher().dispatchCustomEvent(Loading::kPreloadCompleteEvent);
    }
    // Ticks until pred holds, at most `limit` frames; false when it never did.
    static bool until(const std::function<bool()>& pred, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (pred()) return true;
            frames(1);
        }
        return pred();
    }
    // The loading layer while it is the running scene's.
    static Loading* loadingLayer() {
        eng::Scene* scene = director().runningScene();
        if (!scene) return nullptr;
        for (const auto& child : scene->children())
            if (auto* l = dynamic_cast<Loading*>(child.get())) return l;
        return nullptr;
    }
    // The loading screen fully shown and its loading started: the start time.
    static int64_t waitForLoadStart() {
        Loading* l = nullptr;
        EXPECT_TRUE(until([&] { return (l = loadingLayer()) && l->getLoadStartTime() != 0; }));
        return l ? l->getLoadStartTime() : 0;
    }
    static bool arrivedAt(const std::string& name) {
        eng::Scene* scene = director().runningScene();
        return scene && scene->childByName(name);
    }

    std::vector<std::string> savedPaths;
    eng::Scene* start = nullptr;
    PLoader spa{kGameSpa, &makeSpa, &preloadNotices};
    PLoader hair{kGameHair, &makeHair, nullptr};
};

TEST_F(SceneChange, TheNextSceneIsBuiltOnTheLastCompletionAndShownNoSoonerThan2000Ms) {
    struct Case {
        const char* what;
        int starts;
        std::vector<int64_t> completions; // ms after the start of loading
        int64_t shownAfter;
    };
    const std::vector<Case> cases = {
        {"quick preload", 1, {300}, 2000},
        {"slow preload", 1, {3000}, 3000},
        {"nested layout", 2, {500, 2500}, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown(); // a fresh start for each case
        SetUp();
        g_registry.starts = c.starts;
        static const char kParam[] = "1";
        void* param = const_cast<char*>(kParam);
        const int64_t asked = now();
        ASSERT_TRUE(Loading::gotoScene(kGameSpa, param));
        EXPECT_TRUE(Loading::s_isLoading);
        EXPECT_FALSE(HNToolbar::isBackKeyEnabled());

        const int64_t t0 = waitForLoadStart();
        EXPECT_NEAR(double(t0 - asked), 800.0, 34.0); // the fade in
        for (size_t i = 0; i < c.completions.size(); ++i) {
            ASSERT_TRUE(until([&] { return now() >= t0 + c.completions[i]; }));
            EXPECT_TRUE(g_registry.createdAt.empty());
            EXPECT_EQ(loadingLayer()->getPendingCount(), c.starts - int(i));
            complete();
        }
        // Built on the last completion, exactly once.
        ASSERT_EQ(g_registry.createdAt.size(), 1u);
        EXPECT_EQ(g_registry.createdAt[0], now());

        ASSERT_TRUE(until([] { return !Loading::s_isLoading; }));
        const int64_t shown = now() - t0;
        EXPECT_GE(shown, c.shownAfter);
        EXPECT_LT(shown, c.shownAfter + 17);
        EXPECT_TRUE(HNToolbar::isBackKeyEnabled());

        ASSERT_TRUE(until([] { return arrivedAt("P002Spa"); }, 120));
        ASSERT_EQ(g_registry.params.size(), 1u);
        EXPECT_EQ(g_registry.params[0], param); // unchanged
    }
}

TEST_F(SceneChange, CompletionsThatNeverComeAreGivenUpAfterTenTicksAndLateOnesBuildNothing) {
    testsupport::LogCapture log;
    ASSERT_TRUE(Loading::gotoScene(kGameSpa, nullptr));
    const int64_t t0 = waitForLoadStart();
    ASSERT_TRUE(until([] { return !g_registry.createdAt.empty(); }, 60 * 15));
    // 0.1 s to the start of loading, then ten one-second ticks.
    EXPECT_NEAR(double(g_registry.createdAt[0] - t0), 10100.0, 34.0);
    EXPECT_EQ(log.count("loading error, wait async callback timeout."), 1u);
    EXPECT_FALSE(Loading::s_isLoading); // more than 2000 ms: shown at once

    complete(); // late, while the loading screen fades out
    frames(1);
    ASSERT_TRUE(until([] { return arrivedAt("P002Spa"); }, 120));
    complete(); // and once the new scene is there
    frames(60);
    EXPECT_EQ(g_registry.createdAt.size(), 1u);
    EXPECT_TRUE(arrivedAt("P002Spa"));
}

TEST_F(SceneChange, ACompletionRestartsTheWatchdog) {
    g_registry.starts = 2;
    ASSERT_TRUE(Loading::gotoScene(kGameSpa, nullptr));
    const int64_t t0 = waitForLoadStart();
    ASSERT_TRUE(until([&] { return now() >= t0 + 5000; }));
    complete(); // one of two: the ten ticks count again from here
    const int64_t last = now();
    ASSERT_TRUE(until([] { return !g_registry.createdAt.empty(); }, 60 * 15));
    EXPECT_NEAR(double(g_registry.createdAt[0] - last), 10000.0, 1000.0);
    EXPECT_GT(g_registry.createdAt[0] - t0, 14000);
}

TEST_F(SceneChange, WithoutAPreloadFunctionTheSceneIsBuiltAfterTheShortDelay) {
    ASSERT_NE(KVUtils::captureScreen(start, false), nullptr);
    ASSERT_NE(KVUtils::getLastScreenShotImage(), nullptr);
    ASSERT_TRUE(Loading::gotoScene(kGameHair, nullptr));
    const int64_t t0 = waitForLoadStart();
    ASSERT_TRUE(until([] { return !g_registry.createdAt.empty(); }));
    // What the last scene left is gone before the next one is built.
    EXPECT_EQ(KVUtils::getLastScreenShotImage(), nullptr);
    EXPECT_NEAR(double(g_registry.createdAt[0] - t0), 100.0, 17.0);
    ASSERT_TRUE(until([] { return !Loading::s_isLoading; }));
    EXPECT_GE(now() - t0, 2000);
    EXPECT_LT(now() - t0, 2017);
    EXPECT_TRUE(until([] { return arrivedAt("P003Hair"); }, 120));
}

TEST_F(SceneChange, UnknownNumbersAndSecondRequestsAreRefused) {
    testsupport::LogCapture log;
    EXPECT_FALSE(Loading::gotoScene(GameNumber{16}, nullptr));
    EXPECT_TRUE(log.contains("no scene is registered under 16"));
    EXPECT_FALSE(Loading::s_isLoading);
    frames(60);
    EXPECT_TRUE(arrivedAt("P000Start"));

    // A double tap: the second change is ignored while the first runs.
    ASSERT_TRUE(Loading::gotoScene(kGameHair, nullptr));
    EXPECT_FALSE(Loading::gotoScene(kGameSpa, nullptr));
    frames(30);
    EXPECT_FALSE(Loading::gotoScene(kGameSpa, nullptr));
    ASSERT_TRUE(until([] { return arrivedAt("P003Hair"); }, 60 * 5));
    EXPECT_EQ(g_registry.createdAt.size(), 1u);
    // Over: the next change goes.
    EXPECT_TRUE(Loading::gotoScene(kGameSpa, nullptr));
}

TEST_F(SceneChange, ASceneThatIsNotMadeLeavesAnEmptyOneInItsPlace) {
    PLoader broken(kGameNail, &makeNothing, nullptr);
    testsupport::LogCapture log;
    ASSERT_TRUE(Loading::gotoScene(kGameNail, nullptr));
    ASSERT_TRUE(until([] { return arrivedAt("P005Nail"); }, 60 * 5));
    EXPECT_TRUE(log.contains("the scene was not made"));
    EXPECT_FALSE(Loading::s_isLoading);
}

TEST_F(SceneChange, TheClickThatAskedForTheChangeIsHeardToItsEnd) {
    KVUtils::playBackgroundMusic(shelltest::soundFileOf("Common:camera"));
    Common::sound.play("Common:popup");
    Common::sound.play("Common:button02");
    frames(1);
    ASSERT_TRUE(Common::sound.isPlaying("Common:button02"));
    ASSERT_TRUE(Common::sound.isPlaying("Common:popup"));
    ASSERT_TRUE(KVUtils::isBackgroundMusicPlaying());

    ASSERT_TRUE(Loading::gotoScene(kGameHair, nullptr));
    frames(1);
    EXPECT_TRUE(Common::sound.isPlaying("Common:button02"));
    EXPECT_FALSE(Common::sound.isPlaying("Common:popup"));
    EXPECT_FALSE(KVUtils::isBackgroundMusicPlaying());
    ASSERT_TRUE(until([] { return arrivedAt("P003Hair"); }, 60 * 5));
}

TEST_F(SceneChange, TheLoadingScreenTakesEveryTouch) {
    ASSERT_TRUE(Loading::gotoScene(kGameHair, nullptr));
    waitForLoadStart();
    Loading* l = loadingLayer();
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->isClickAble());
    EXPECT_TRUE(l->isTouchSwallowsTouches());
    EXPECT_TRUE(l->hasSingleTouchListener());
    EXPECT_EQ(l->getCustomizeTouchRect(), (eng::Rect{{0, 0}, director().winSize()}));
}

// A dialog whose close button leaves the scene while the dialog animates out,
// removing itself 0.7 s after closing, during the fade into the loading screen.
TEST_F(SceneChange, ASceneChangeFromInsideADialogsCloseAnimation) {
    eng::Node* room = start->children()[0].get();
    KVLayer* panel = KVLayer::create();
    KVSprite* closeButton = KVSprite::createWithTexture(eng::Texture::create(40, 40));
    closeButton->setPosition(384, 680);
    closeButton->setTag(HNToolbar::kTagBack);
    panel->addChild(closeButton);
    HNModalDialog* dialog = HNModalDialog::create(panel, true);
    room->addChild(dialog, 1001);
    closeButton->setOnClick([dialog](eng::Node*, KVTouchEvent*) { dialog->close(-1); });
    dialog->setOnDialogClose([](HNModalDialog* d) {
        // Part way through the close animation (the content's own actions are
        // replaced by it).
        d->runActionDelay(0.3f, [] { Loading::gotoScene(kGameHair, nullptr); });
    });
    dialog->show(HNModalDialogAnimationTypeZoom);
    frames(40);

    // Back presses the dialog's close button; a second Back within the change does nothing.
    director().view().handleKey(eng::KeyCode::Back, true);
    director().view().handleKey(eng::KeyCode::Back, false);
    frames(30);
    EXPECT_TRUE(Loading::s_isLoading);
    HNToolbar::s_keyBackClickedTime = 0;
    director().view().handleKey(eng::KeyCode::Back, false);
    ASSERT_TRUE(until([] { return arrivedAt("P003Hair"); }, 60 * 5));
    EXPECT_EQ(g_registry.createdAt.size(), 1u);
}

} // namespace
