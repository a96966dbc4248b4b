#pragma once
// A fresh sound world for each test of the sound primitives and the keyed
// controller: the director reset on the fixed clock, the process-wide audio
// engine silent and recording into `heard`, the mute switches gone from the
// store, and the sound primitives' state forgotten. Sound files are written
// under `assets`, which is the asset root while the test runs.
//
// Header only: it needs the platform layer, which the engine tests do not link.
#include "engine/audio_engine.h"
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/recording_audio_output.h"
#include "engine/user_defaults.h"
#include "platform/kv_utils_sound.h"
#include "support/sound_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class SoundStage : public ::testing::Test {
  protected:
    using Kind = eng::AudioEvent::Kind;

    void SetUp() override {
        eng::AudioEngine& engine = eng::AudioEngine::instance();
        engine.stopAll();
        engine.uncacheAll();
        engine.setMasterEffectVolume(1.0f);
        eng::Clock::instance().reset();
        eng::Director::instance().reset();
        eng::FileUtils::instance().setSearchPaths({});
        eng::FileUtils::instance().setAssetRoot(assetRoot());
        engine.setOutput(heard);
        eng::UserDefaults& store = eng::UserDefaults::instance();
        store.deleteValueForKey("isBGMusicMute");
        store.deleteValueForKey("isEffectMute");
        store.flush();
        KVUtils::resetSoundState();
    }

    void TearDown() override {
        eng::AudioEngine::instance().stopAll();
        eng::AudioEngine::instance().uncacheAll();
        eng::AudioEngine::instance().setOutput(nullptr);
        KVUtils::resetSoundState();
        eng::Director::instance().reset();
    }

    // The folder the test's files live in (a fixture may share one per suite).
    virtual std::string assetRoot() const { return assets.str(); }

    // A constant tone of that length under the asset root.
    void writeClip(const std::string& name, double seconds) const {
        ASSERT_TRUE(
            writeSound(assetRoot() + "/" + name, seconds, 8000, 1, SoundFormat::Wav, 0.5, 0));
    }

    static void frames(int n) { eng::Director::instance().advanceFixedFrames(n); }
    // Whole frames at 60 per second.
    static void seconds(double s) { frames(static_cast<int>(std::lround(s * 60))); }
    std::vector<eng::AudioEvent> events(Kind kind, const std::string& file = {}) const {
        return heard->eventsOf(kind, file);
    }
    std::vector<eng::AudioEvent> eventsOfId(Kind kind, int id) const {
        std::vector<eng::AudioEvent> out;
        for (const auto& e : heard->eventsOf(kind))
            if (e.id == id) out.push_back(e);
        return out;
    }
    bool sounding(int id) const {
        for (int s : heard->sounding())
            if (s == id) return true;
        return false;
    }

    TempDir assets;
    std::shared_ptr<eng::RecordingAudioOutput> heard =
        std::make_shared<eng::RecordingAudioOutput>();
};

} // namespace testsupport
