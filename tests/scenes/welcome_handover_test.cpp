/*
 * Launches the whole application against a temporary writable folder and a recording Java side,
 * then steps frames until the splash has given way to the welcome scene. The director, clock,
 * bridge, file paths and saved data are shared singletons or statics, so they are set up before
 * the launch and put back afterwards.
 */
#include "data/m_utils.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/scene.h"
#include "engine/user_defaults.h"
#include "engine/view.h"
#include "framework/kv_layer_json.h"
#include "platform/kv_utils.h"
#include "scenes/welcome/p001.h"
#include "shell/game_application.h"
#include "support/recording_java_side.h"
#include "support/temp_dir.h"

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
    testsupport::TempDir store;
    eng::FileUtils& files = eng::FileUtils::instance();
    // Read before the writable folder is pointed at the temporary store, so the last line can
    // restore it.
    const std::string savedWritable = files.writablePath();
    files.setAssetRoot(KV_ASSET_DIR);
    files.setFolderPath(eng::FileUtils::Folder::Writable, store.str());
    eng::UserDefaults::closeInstance();
    MUtils::resetAllData();

    GameApplication app;
    ASSERT_TRUE(app.launch());
    P001* welcome = nullptr;
    // Looks again after each single frame and stops at the first one whose scene holds the welcome
    // layer; after 400 frames without it the pointer is still null.
    for (int i = 0; i < 400 && !welcome; ++i) {
        director.advanceFixedFrames(1);
        if (eng::Scene* scene = director.runningScene())
            welcome = scene->childByName<P001>("P001Welcome");
    }
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->getGameNumber(), kGameWelcome);
    EXPECT_TRUE(P001::s_isFirstRun);
    // The title screen itself, with its Play control.
    ASSERT_NE(welcome->getSceneLayout(), nullptr);
    EXPECT_NE(welcome->getSceneLayout()->getSubLayer("play"), nullptr);
    EXPECT_EQ(java->count(KVUtils::kActionSplashDone), 1u);

    KVUtils::setJavaSide(nullptr);
    KVUtils::resetBridge();
    director.reset();
    eng::UserDefaults::closeInstance();
    MUtils::resetAllData();
    files.setAssetRoot("");
    files.setFolderPath(eng::FileUtils::Folder::Writable, savedWritable);
}

} // namespace
