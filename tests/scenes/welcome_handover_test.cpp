#include "engine/clock.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/view.h"
#include "platform/kv_utils.h"
#include "scenes/welcome/p001.h"
#include "shell/game_application.h"
#include "support/recording_java_side.h"

#include <gtest/gtest.h>

namespace {

TEST(WelcomeHandover, TheSplashHandsOverToTheRegisteredWelcomeScene) {
    eng::Clock::instance().reset();
    eng::Director& director = eng::Director::instance();
    director.reset();
    KVUtils::resetBridge();
    auto java = std::make_shared<testsupport::RecordingJavaSide>();
    KVUtils::setJavaSide(java);
    director.view().setFrameSize({1080, 1920});

    GameApplication app;
    ASSERT_TRUE(app.launch());
    P001* welcome = nullptr;
    for (int i = 0; i < 400 && !welcome; ++i) {
        director.advanceFixedFrames(1);
        if (eng::Scene* scene = director.runningScene())
            welcome = scene->childByName<P001>("P001Welcome");
    }
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->getGameNumber(), kGameWelcome);
    EXPECT_TRUE(P001::s_isFirstRun);
    auto* title = welcome->childByName<eng::Label>("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->string(), "P001Welcome");
    EXPECT_EQ(java->count(KVUtils::kActionSplashDone), 1u);

    KVUtils::setJavaSide(nullptr);
    KVUtils::resetBridge();
    director.reset();
}

} // namespace
