/*
 * Checks the samples a mixer puts out when the engine feeds it, and reads one clip directly
 * through its decoder. The engine starts, pauses and stops voices, while mix() pulls frames as a
 * device would; a voice moves on by the frames pulled, so most tests leave the clock alone. The
 * last test runs both sides at once on two threads.
 */
#include "engine/audio_clip.h"
#include "engine/audio_engine.h"
#include "engine/audio_mixer.h"
#include "engine/clock.h"
#include "engine/file_utils.h"
#include "support/sound_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {
using testsupport::SoundFormat;

// Constant-level clips make every mixed sample predictable.
class AudioMixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        files.setAssetRoot(assets.str());
        // 0.1 s of mono 0.5 at 8 kHz: 800 frames, 1600 at the 16 kHz device rate.
        ASSERT_TRUE(
            testsupport::writeSound(assets.file("dc.wav"), 0.1, 8000, 1, SoundFormat::Wav, 0.5, 0));
        ASSERT_TRUE(testsupport::writeSound(assets.file("dc_stereo.flac"), 0.1, 16000, 2,
                                            SoundFormat::Flac, 0.75, 0));
        engine.setOutput(mixer);
    }
    std::vector<float> mix(int frames) {
        // Two interleaved samples per frame. The -9 lies far outside the mixer's clipped range, so
        // a sample it failed to write would show up in the checks.
        std::vector<float> out(static_cast<size_t>(frames) * 2, -9.0f);
        mixer->mix(out.data(), frames);
        return out;
    }

    testsupport::TempDir assets;
    eng::FileUtils files;
    eng::AudioEngine engine{&files};
    std::shared_ptr<eng::AudioMixer> mixer = std::make_shared<eng::AudioMixer>(16000, 2);
};

TEST_F(AudioMixerTest, ConvertsRateAndChannelsAndScalesByVolume) {
    int id = engine.play("dc.wav", false, 0.5f);
    // Takes 1000 of the clip's 1600 device frames, leaving 600 for the next call.
    auto out = mix(1000);
    for (float s : out)
        ASSERT_NEAR(s, 0.25f, 1e-3f);
    engine.setVolume(id, 1.0f);
    out = mix(1000); // the clip ends 600 frames in: silence after it
    EXPECT_NEAR(out[0], 0.5f, 1e-3f);
    // The index is frame times two channels. Frames 590 and 620 lie on either side of the end at
    // 600, with room for the rate conversion to settle.
    EXPECT_NEAR(out[2 * 590], 0.5f, 1e-3f);
    EXPECT_EQ(out[2 * 620], 0.0f);
    EXPECT_EQ(out.back(), 0.0f);
}

TEST_F(AudioMixerTest, PausedVoicesAreSilentAndLoopsGoOn) {
    int id = engine.play("dc.wav", true);
    engine.pause(id);
    for (float s : mix(200))
        ASSERT_EQ(s, 0.0f);
    engine.resume(id);
    // With 1600 frames a round, 5000 frames cross the loop seam three times, so a gap there would
    // fail as a sample off 0.5.
    auto out = mix(5000); // three rounds of the clip
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], 0.5f, 1e-3f) << i;
    engine.stop(id);
    EXPECT_EQ(mixer->voiceCount(), 0u);
    EXPECT_EQ(mix(10)[0], 0.0f);
}

TEST_F(AudioMixerTest, VoicesSumAndClip) {
    engine.play("dc.wav");
    engine.play("dc_stereo.flac");
    auto out = mix(100);
    EXPECT_NEAR(out[0], 1.0f, 1e-6f); // 0.5 + 0.75 clipped
    // Volume is applied before clipping: 1.25 * 0.4 = 0.5, whereas clipping first would give 1.0 *
    // 0.4 = 0.4.
    engine.setMasterEffectVolume(0.4f);
    out = mix(100);
    EXPECT_NEAR(out[1], 0.5f, 1e-3f); // (0.5 + 0.75) * 0.4
}

TEST_F(AudioMixerTest, DecoderReadsTheWholeClipAndSeeks) {
    auto clip = eng::AudioClip::load("dc_stereo.flac", files);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frames(), 1600);
    auto decoder = clip->openDecoder();
    std::vector<float> buffer(2 * 4000);
    EXPECT_EQ(decoder->read(buffer.data(), 4000), 1600);
    // Last sample read: 1600 frames * 2 channels - 1. A read returns frames, not samples, and may
    // give fewer than asked.
    EXPECT_NEAR(buffer[3199], 0.75f, 1e-3f);
    EXPECT_TRUE(decoder->seek(1500));
    EXPECT_EQ(decoder->read(buffer.data(), 4000), 100);
    std::string error;
    EXPECT_FALSE(eng::AudioClip::fromBytes("x", "RIFF....WAVEfmt ", &error));
    EXPECT_FALSE(error.empty());
}

// The device thread mixes while the engine thread starts and stops sounds.
TEST_F(AudioMixerTest, ThreadedMixWhileTheEngineChangesVoices) {
    std::atomic<bool> stop{false};
    std::thread device([&] {
        std::vector<float> out(2 * 256);
        while (!stop.load()) {
            mixer->mix(out.data(), 256);
            std::this_thread::sleep_for(
                std::chrono::microseconds(50)); // a device asks now and then
        }
    });
    // The modulo steps mix both files, looped and single, paused and running. Looped and paused
    // voices do not run out by themselves, so the live count is cut back to zero once it passes 8.
    for (int i = 0; i < 200; ++i) {
        int id = engine.play(i % 2 ? "dc.wav" : "dc_stereo.flac", i % 3 == 0);
        engine.setVolume(id, 0.5f);
        if (i % 4 == 0) engine.pause(id);
        eng::Clock::instance().advanceSeconds(0.01);
        engine.update();
        if (engine.instances().size() > 8) engine.stopAll();
    }
    stop = true;
    // The thread uses stop and the mixer by reference, so it must have ended before either goes
    // away.
    device.join();
    engine.stopAll();
    EXPECT_EQ(mixer->voiceCount(), 0u);
}

} // namespace
