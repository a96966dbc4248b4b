#pragma once
// Shared set-up of the start-up tests: a fresh director on the fixed clock with
// a phone-sized frame, a recording Java side that names the store, a welcome
// scene that can take its time to build, and the start-up sounds written down.
#include "data/config_language_setting.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layer.h"
#include "engine/user_defaults.h"
#include "engine/view.h"
#include "platform/kv_utils.h"
#include "shell/app_sounds.h"
#include "shell/game_application.h"
#include "shell/splash.h"
#include "support/recording_java_side.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace shelltest {

class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Clock::instance().reset();
        director().reset();
        KVUtils::resetBridge();
        KVUtils::cancelDelayedJobs();
        java = std::make_shared<testsupport::RecordingJavaSide>();
        java->answers[78] = "Google";
        KVUtils::setJavaSide(java);
        director().view().setFrameSize({1080, 1920});
        savedPaths = eng::FileUtils::instance().searchPaths();
        Splash::setWelcomeFactory([this](void*) {
            welcomeThread = std::this_thread::get_id();
            eng::Clock::instance().advanceMicros(welcomeBuildMillis * 1000);
            eng::Layer* layer = eng::Layer::create();
            layer->setName("P001Welcome");
            return layer;
        });
        AppSounds::setHandlers({
            [this] { sounds.push_back("preload Common"); },
            [this](std::string_view key) {
                sounds.push_back(std::string(key));
                soundThreads.push_back(std::this_thread::get_id());
            },
            [this] { sounds.push_back("pause all"); },
            [this] { sounds.push_back("resume all"); },
        });
    }
    void TearDown() override {
        AppSounds::setHandlers({});
        Splash::setWelcomeFactory(nullptr);
        eng::FileUtils::instance().setSearchPaths(savedPaths);
        KVUtils::setJavaSide(nullptr);
        KVUtils::resetBridge();
        KVUtils::cancelDelayedJobs();
        director().reset();
    }

    static eng::Director& director() { return eng::Director::instance(); }
    static void frames(int n = 1) { director().advanceFixedFrames(n); }
    static void advanceMillis(int64_t ms) { eng::Clock::instance().advanceMicros(ms * 1000); }
    // Ticks until the running scene holds the welcome layer, at most `limit` frames.
    int framesUntilWelcome(int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (eng::Scene* scene = director().runningScene())
                if (scene->childByName("P001Welcome")) return i;
            frames(1);
        }
        return -1;
    }

    std::shared_ptr<testsupport::RecordingJavaSide> java;
    std::vector<std::string> savedPaths;
    int64_t welcomeBuildMillis = 0;
    std::thread::id welcomeThread;
    std::vector<std::string> sounds;
    std::vector<std::thread::id> soundThreads;
};

} // namespace shelltest
