/*
 * Plays sounds from a temporary asset tree into an output that records events, and checks the
 * engine's answers against that record. Time is moved by hand: advance() shifts the process-wide
 * clock and then calls update(), during which sounds that have run out end and their callbacks
 * run. Because the recorded events carry clock time, a start, end or resume can be checked to the
 * microsecond. Instance ids count up from 0 in each fresh engine, which is why the tests can write
 * them as plain numbers.
 */
#include "engine/audio_engine.h"
#include "engine/clock.h"
#include "engine/file_utils.h"
#include "engine/recording_audio_output.h"
#include "support/log_capture.h"
#include "support/sound_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
using eng::AudioEngine;
using eng::AudioEvent;
using eng::AudioState;
using Kind = eng::AudioEvent::Kind;
using testsupport::SoundFormat;

// An asset tree whose names do not tell the formats: a WAV called .mp3, FLAC
// called .wav, MP3 called .ogg.
class AudioEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The clock outlives each test, so time left over from an earlier one would shift the
        // event times compared with t0().
        eng::Clock::instance().reset();
        files.setAssetRoot(assets.str());
        ASSERT_TRUE(testsupport::writeSound(assets.file("sound/one.mp3"), 1.0));
        ASSERT_TRUE(testsupport::writeSound(assets.file("sound/half.wav"), 0.5, 44100, 2,
                                            SoundFormat::Flac));
        ASSERT_TRUE(testsupport::writeSound(assets.file("sound/loop.ogg"), 0.25, 22050, 1,
                                            SoundFormat::Ogg));
        ASSERT_TRUE(testsupport::writeSound(assets.file("sound/voice.ogg"), 0.75, 22050, 1,
                                            SoundFormat::Mp3));
        // Opens like a tagged MP3 but holds no audio, so the file is found and then fails to load.
        // That is a different failure from a missing file, with its own log message.
        ASSERT_TRUE(files.writeFile(assets.file("sound/broken.mp3"), "ID3 but nothing after it"));
        engine.setOutput(heard);
    }
    // The clock moves first so that update() sees the new time. One call makes one update however
    // long the step, so a sound ending inside a long step is noticed at the step's end.
    void advance(double seconds) {
        eng::Clock::instance().advanceSeconds(seconds);
        engine.update();
    }
    int64_t t0() const { return eng::Clock::kStartMicros; }

    testsupport::TempDir assets;
    eng::FileUtils files;
    // Holds a pointer to files, so files must be declared above it: members are built in this
    // order and destroyed in reverse.
    AudioEngine engine{&files};
    std::shared_ptr<eng::RecordingAudioOutput> heard =
        std::make_shared<eng::RecordingAudioOutput>();
};

TEST_F(AudioEngineTest, InstancesAreNumberedAndMissingOrBrokenFilesGiveTheInvalidOne) {
    testsupport::LogCapture log;
    EXPECT_EQ(engine.play("sound/one.mp3"), 0);
    EXPECT_EQ(engine.play("sound/half.wav", false, 0.5f), 1);
    EXPECT_EQ(engine.play("sound/missing.mp3"), AudioEngine::kInvalidId);
    EXPECT_TRUE(log.contains("sound/missing.mp3: not found"));
    EXPECT_EQ(engine.play("sound/broken.mp3"), AudioEngine::kInvalidId);
    EXPECT_TRUE(log.contains("cannot play sound/broken.mp3"));
    EXPECT_EQ(engine.play(""), AudioEngine::kInvalidId);
    engine.stop(0);
    EXPECT_EQ(engine.play("sound/one.mp3"), 2); // failures and stops free no numbers
    EXPECT_EQ(engine.instances(), (std::vector<int>{1, 2}));
    int voice = engine.play("sound/voice.ogg");
    EXPECT_NEAR(engine.duration(voice), 0.75f, 0.01f);
    engine.stop(voice);

    // Lengths come from the headers, whatever the names say.
    EXPECT_FLOAT_EQ(engine.duration(1), 0.5f);
    EXPECT_FLOAT_EQ(engine.duration(2), 1.0f);
    // A stopped id and one not yet handed out look the same to callers: no state and an unknown
    // duration.
    EXPECT_EQ(engine.duration(0), AudioEngine::kTimeUnknown);
    EXPECT_EQ(engine.state(0), AudioState::None);
    EXPECT_EQ(engine.state(7), AudioState::None);
    // A new instance stays in Initialising until the first update(), even though its start has
    // already been reported to the output.
    EXPECT_EQ(engine.state(2), AudioState::Initialising);
    engine.update();
    EXPECT_EQ(engine.state(2), AudioState::Playing);

    // Four starts for ids 0 to 3: the missing, broken and empty names left no event in the output.
    auto starts = heard->eventsOf(Kind::Start);
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_EQ(starts[1].file, "sound/half.wav");
    EXPECT_EQ(starts[1].id, 1);
    EXPECT_FLOAT_EQ(starts[1].volume, 0.5f);
    EXPECT_EQ(starts[1].micros, t0());
    auto stops = heard->eventsOf(Kind::Stop);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].id, 0);
    EXPECT_EQ(stops[0].file, "sound/one.mp3");
}

TEST_F(AudioEngineTest, StopAllExceptSparesTheListedInstances) {
    for (int i = 0; i < 4; ++i)
        engine.play("sound/one.mp3", /*loop=*/true);
    // 42 names no instance and is ignored, so a caller may pass ids that have already ended.
    engine.stopAllExcept({1, 3, 42});
    EXPECT_EQ(engine.instances(), (std::vector<int>{1, 3}));
    // No update() has run in this test, so the output learns of starts and stops inside the calls
    // themselves.
    EXPECT_EQ(heard->sounding(), (std::vector<int>{1, 3}));
    EXPECT_EQ(heard->eventsOf(Kind::Stop).size(), 2u);
    engine.stopAllExcept({});
    EXPECT_TRUE(engine.instances().empty());
    EXPECT_TRUE(heard->sounding().empty());
}

TEST_F(AudioEngineTest, FinishCallbackRunsOnANaturalEndOnly) {
    std::vector<std::string> finished;
    auto note = [&](int id, const std::string& file) {
        finished.push_back(std::to_string(id) + " " + file);
    };
    int one = engine.play("sound/one.mp3");
    int half = engine.play("sound/half.wav");
    int looped = engine.play("sound/loop.ogg", true);
    int stopped = engine.play("sound/half.wav");
    for (int id : {one, half, looped, stopped})
        engine.setFinishCallback(id, note);
    // A callback may start another sound.
    engine.setFinishCallback(half, [&](int id, const std::string& file) {
        note(id, file);
        // Runs while update() is still delivering the finish of half, so the engine's set of
        // instances grows in the middle of that work. The new sound gets id 4, after 0 to 3.
        engine.setFinishCallback(engine.play("sound/loop.ogg"), note);
    });
    engine.stop(stopped);

    advance(0.4);
    EXPECT_TRUE(finished.empty());
    EXPECT_NEAR(engine.currentTime(looped), 0.15f, 1e-4); // 0.4 s into a 0.25 s loop
    advance(0.1);
    EXPECT_EQ(finished, (std::vector<std::string>{"1 sound/half.wav"}));
    EXPECT_EQ(engine.state(half), AudioState::None);
    EXPECT_EQ(engine.instances().size(), 3u); // one, looped, the new one
    // Now at 0.99 s. The sound begun at 0.5 s ran out at 0.75 s, while one.mp3 still has 0.01 s to
    // go.
    advance(0.49);
    ASSERT_EQ(finished.size(), 2u); // the sound started by the callback (0.25 s)
    EXPECT_EQ(finished[1], "4 sound/loop.ogg");
    advance(0.01);
    EXPECT_EQ(finished.back(), "0 sound/one.mp3");
    advance(10);
    EXPECT_EQ(finished.size(), 3u); // neither the loop nor the stopped one ever finishes
    EXPECT_EQ(engine.state(looped), AudioState::Playing);

    // A stop by code is not an End event, so the stopped instance is absent here. The first and
    // last ends fall exactly on a step, at 0.5 s and 1.0 s, so their times can be compared
    // exactly; the middle one ended inside a step.
    auto ends = heard->eventsOf(Kind::End);
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0].micros, t0() + 500000);
    EXPECT_EQ(ends[2].micros, t0() + 1000000);
}

TEST_F(AudioEngineTest, PauseAndResumeOfAllFreezeAndContinueTime) {
    int a = engine.play("sound/one.mp3");
    int b = engine.play("sound/one.mp3", true);
    bool done = false;
    engine.setFinishCallback(a, [&](int, const std::string&) { done = true; });
    // Played time adds up as 0.3 + 0.6 + 0.1 = 1.0 s, the length of the file. The 5 s spent paused
    // count for nothing, so a finishes on the last of these steps and not before.
    advance(0.3);
    engine.pauseAll();
    EXPECT_EQ(engine.state(a), AudioState::Paused);
    EXPECT_EQ(engine.state(b), AudioState::Paused);
    advance(5); // the app sits in the background
    EXPECT_FALSE(done);
    EXPECT_NEAR(engine.currentTime(a), 0.3f, 1e-5);
    engine.resumeAll();
    EXPECT_EQ(engine.state(a), AudioState::Playing);
    advance(0.6);
    EXPECT_FALSE(done);
    EXPECT_NEAR(engine.currentTime(b), 0.9f, 1e-5);
    advance(0.1);
    EXPECT_TRUE(done);
    EXPECT_EQ(heard->eventsOf(Kind::Pause).size(), 2u);
    EXPECT_EQ(heard->eventsOf(Kind::Resume).size(), 2u);
    // 0.3 s played plus 5 s paused: the events keep clock time, which runs on during a pause,
    // unlike the position in the sound.
    EXPECT_EQ(heard->eventsOf(Kind::Resume)[0].micros, t0() + 5300000);

    // Single instances too; resuming what plays changes nothing.
    engine.pause(b);
    engine.pause(b);
    engine.resume(b);
    engine.resume(b);
    // Two calls each for pause and resume add one event each to the two from pauseAll and
    // resumeAll.
    EXPECT_EQ(heard->eventsOf(Kind::Pause).size(), 3u);
    EXPECT_EQ(heard->eventsOf(Kind::Resume).size(), 3u);
}

TEST_F(AudioEngineTest, MasterEffectVolumeSkipsTheExcludedInstance) {
    int music = engine.play("sound/one.mp3", true, 0.8f);
    int effect = engine.play("sound/half.wav", true, 0.5f);
    // What is heard is the instance's own volume times the master level. The id given here is left
    // out, so music stays at 0.8 while effect drops to 0.5 * 0 = 0.
    engine.setMasterEffectVolume(0.0f, music);
    EXPECT_FLOAT_EQ(engine.heardVolume(music), 0.8f);
    EXPECT_FLOAT_EQ(engine.heardVolume(effect), 0.0f);
    EXPECT_FLOAT_EQ(engine.volume(effect), 0.5f); // its own volume is kept
    // The master level stays in force for sounds started later: this one begins silent at full
    // volume of its own, and the next opts out through its last argument.
    int muted = engine.play("sound/half.wav", false, 1.0f);
    int forced = engine.play("sound/half.wav", false, 1.0f, /*underMaster=*/false);
    EXPECT_FLOAT_EQ(heard->volumeOf(muted), 0.0f);
    EXPECT_FLOAT_EQ(heard->volumeOf(forced), 1.0f);
    engine.setMasterEffectVolume(7.0f, music); // clamped to 1
    EXPECT_FLOAT_EQ(engine.masterEffectVolume(), 1.0f);
    EXPECT_FLOAT_EQ(heard->volumeOf(effect), 0.5f);
    EXPECT_FLOAT_EQ(heard->volumeOf(muted), 1.0f);

    engine.setVolume(music, -3.0f);
    EXPECT_FLOAT_EQ(engine.volume(music), 0.0f);
    engine.setVolume(music, 0.25f);
    auto changes = heard->eventsOf(Kind::Volume, "sound/one.mp3");
    // Two events, both from setVolume. The two master changes sent none for the excluded instance,
    // and -3 reached the output already clamped to 0.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FLOAT_EQ(changes[0].volume, 0.0f);
    EXPECT_FLOAT_EQ(changes[1].volume, 0.25f);
    EXPECT_EQ(engine.volume(99), 0.0f);
}

TEST_F(AudioEngineTest, PreloadAndUncache) {
    testsupport::LogCapture log;
    EXPECT_TRUE(engine.preload("sound/one.mp3"));
    EXPECT_TRUE(engine.isCached("sound/one.mp3"));
    EXPECT_FALSE(engine.preload("sound/none.mp3"));
    EXPECT_TRUE(log.contains("cannot preload sound/none.mp3"));
    int a = engine.play("sound/one.mp3");
    int b = engine.play("sound/half.wav");
    bool called = false;
    engine.setFinishCallback(a, [&](int, const std::string&) { called = true; });
    engine.uncache("sound/one.mp3"); // stops its instances by code
    EXPECT_FALSE(engine.isCached("sound/one.mp3"));
    EXPECT_EQ(engine.state(a), AudioState::None);
    EXPECT_NE(engine.state(b), AudioState::None);
    // Long past the 1 s length of one.mp3, so a callback that had survived uncache would have run
    // by now.
    advance(2);
    EXPECT_FALSE(called);
    // Ids go on from 2; dropping a file from the cache does not restart the numbering.
    EXPECT_EQ(engine.play("sound/one.mp3"), 2); // loads again
    engine.uncacheAll();
    EXPECT_TRUE(engine.instances().empty());
    EXPECT_FALSE(engine.isCached("sound/half.wav"));
}

TEST_F(AudioEngineTest, CurrentTimeSeekAndLoopSwitch) {
    int id = engine.play("sound/one.mp3", true);
    advance(2.25);
    EXPECT_NEAR(engine.currentTime(id), 0.25f, 1e-5);
    EXPECT_TRUE(engine.setCurrentTime(id, 0.75f));
    // A position outside the sound is refused rather than clamped: the time stays at 0.75 and no
    // Seek event is sent.
    EXPECT_FALSE(engine.setCurrentTime(id, 3.0f));
    EXPECT_FALSE(engine.setCurrentTime(id, -1.0f));
    EXPECT_NEAR(engine.currentTime(id), 0.75f, 1e-5);
    ASSERT_EQ(heard->eventsOf(Kind::Seek).size(), 1u);
    EXPECT_DOUBLE_EQ(heard->eventsOf(Kind::Seek)[0].seconds, 0.75);
    // The position is 0.75 of a 1 s sound. The next step brings it to 0.95, still playing, and the
    // last to 1.0, where it ends instead of wrapping.
    engine.setLoop(id, false); // plays out the current round, then ends
    EXPECT_FALSE(engine.isLoop(id));
    advance(0.2);
    EXPECT_EQ(engine.state(id), AudioState::Playing);
    advance(0.05);
    EXPECT_EQ(engine.state(id), AudioState::None);
    EXPECT_EQ(engine.currentTime(id), AudioEngine::kTimeUnknown);
}

TEST_F(AudioEngineTest, TooManyInstancesAreRefused) {
    testsupport::LogCapture log;
    // Looped sounds do not run out, so the instances stay alive and fill the limit.
    for (int i = 0; i < AudioEngine::kMaxInstances; ++i)
        ASSERT_NE(engine.play("sound/loop.ogg", true), AudioEngine::kInvalidId);
    EXPECT_EQ(engine.play("sound/loop.ogg"), AudioEngine::kInvalidId);
    EXPECT_TRUE(log.contains("already play"));
    // The limit counts live instances, not ids handed out, so stopping one makes room again.
    engine.stop(0);
    EXPECT_NE(engine.play("sound/loop.ogg"), AudioEngine::kInvalidId);
}

} // namespace
