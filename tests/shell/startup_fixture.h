#pragma once
// Shared set-up of the start-up tests: a fresh director on the fixed clock with
// a phone-sized frame, a recording Java side that names the store, a welcome
// scene in the registry that can take its time to build, and the files of the "Common" sounds
// (what the audio engine plays is read back from its record).
#include "data/common_sound.h"
#include "data/config_language_setting.h"
#include "data/sound_template.h"
#include "engine/audio_engine.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layer.h"
#include "engine/recording_audio_output.h"
#include "engine/user_defaults.h"
#include "engine/view.h"
#include "platform/kv_utils.h"
#include "shell/game_application.h"
#include "shell/p_loader.h"
#include "shell/splash.h"
#include "support/recording_java_side.h"
#include "support/sound_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace shelltest {

// A folder with a one-second file for every file of the "Common" sound group,
// written once for the test binary.
inline const testsupport::TempDir& commonSoundFolder() {
    static testsupport::TempDir folder;
    static const bool written = [] {
        for (const SoundTemplate* row : ConfigDataTemplate<SoundTemplate>::Lis("Common"))
            for (const std::string& file : SoundTemplate::splitFiles(row->files))
                testsupport::writeSound(folder.file(file), 1.0);
        return true;
    }();
    (void)written;
    return folder;
}

// The first file of a sound key's row.
inline std::string soundFileOf(const std::string& key) {
    const SoundTemplate* row = ConfigDataTemplate<SoundTemplate>::Tem(key);
    return row ? SoundTemplate::splitFiles(row->files).front() : std::string();
}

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
        s_current = this;
        welcomeLoader = std::make_unique<PLoader>(kGameWelcome, &buildWelcome, nullptr);
        eng::FileUtils::instance().addSearchPath(commonSoundFolder().str(), true);
        eng::AudioEngine::instance().stopAll();
        // Whatever earlier tests of this binary preloaded is let go, so a
        // launch really preloads the common sounds again.
        Common::sound.clearAllExcept();
        audioRecord()->clear();
    }
    void TearDown() override {
        eng::AudioEngine::instance().stopAll();
        welcomeLoader.reset();
        s_current = nullptr;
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

    // The welcome scene the splash finds in the registry: a layer that takes
    // welcomeBuildMillis to build.
    static eng::Node* buildWelcome(void*) {
        StartupTest* self = s_current;
        self->welcomeThread = std::this_thread::get_id();
        eng::Clock::instance().advanceMicros(self->welcomeBuildMillis * 1000);
        eng::Layer* layer = eng::Layer::create();
        layer->setName("P001Welcome");
        return layer;
    }
    static inline StartupTest* s_current = nullptr;
    std::unique_ptr<PLoader> welcomeLoader;

    std::shared_ptr<testsupport::RecordingJavaSide> java;
    std::vector<std::string> savedPaths;
    int64_t welcomeBuildMillis = 0;
    std::thread::id welcomeThread;

    static std::shared_ptr<eng::RecordingAudioOutput> audioRecord() {
        return std::dynamic_pointer_cast<eng::RecordingAudioOutput>(
            eng::AudioEngine::instance().output());
    }
    // The files started so far, in order.
    static std::vector<std::string> startedFiles() {
        std::vector<std::string> files;
        for (const eng::AudioEvent& e : audioRecord()->eventsOf(eng::AudioEvent::Kind::Start))
            files.push_back(e.file);
        return files;
    }
};

} // namespace shelltest
