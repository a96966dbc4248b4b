/*
 * Checks the sound layer of KVUtils: one looping background track, a registry of named effects,
 * two stored mute switches, and timed volume fades. Calls go in through KVUtils, and the results
 * are read back from the events and volumes that the sound stage records for each instance id, so
 * the tests judge what would be heard and not just what the getters say. Time moves only when a
 * test asks for frames or seconds. Switches, registry and bridge handlers are shared state, which
 * is why some tests reset them explicitly.
 */
#include "engine/audio_engine.h"
#include "engine/user_defaults.h"
#include "platform/java_side.h"
#include "platform/kv_utils.h"
#include "support/log_capture.h"
#include "support/sound_stage.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using eng::AudioEngine;

// The clip lengths matter to the tests: the short effect can end by itself within a second, while
// the long ones and the tracks outlast the short waits.
class SoundPrimitives : public testsupport::SoundStage {
  protected:
    void SetUp() override {
        SoundStage::SetUp();
        writeClip("sound/short.mp3", 0.5);
        writeClip("sound/long.mp3", 3.0);
        writeClip("sound/other.wav", 3.0);
        writeClip("music/track.mp3", 4.0);
        writeClip("music/next.mp3", 4.0);
    }
    static AudioEngine& engine() { return AudioEngine::instance(); }
    float heardVolume(int id) const { return heard->volumeOf(id); }
};

// ---- background track ------------------------------------------------------------------

TEST_F(SoundPrimitives, TheSameBackgroundFileIsNotRestartedWhilePlayingOrPaused) {
    // -1 stands for no track, both before the first play and after a stop.
    EXPECT_EQ(KVUtils::getBackgroundMusicId(), -1);
    const int id = KVUtils::playBackgroundMusic("music/track.mp3", 0.6f);
    ASSERT_GE(id, 0);
    ASSERT_EQ(events(Kind::Start).size(), 1u);
    EXPECT_TRUE(events(Kind::Start)[0].loop);
    EXPECT_FLOAT_EQ(events(Kind::Start)[0].volume, 0.6f);
    EXPECT_TRUE(KVUtils::isBackgroundMusicPlaying());

    seconds(1);
    // A request for the current file returns the running id and drops the new volume of 0.2 as
    // well.
    EXPECT_EQ(KVUtils::playBackgroundMusic("music/track.mp3", 0.2f), id);
    KVUtils::pauseBackgroundMusic();
    // Paused counts as current too, so the request neither restarts nor resumes the track;
    // resuming takes the separate call below.
    EXPECT_EQ(KVUtils::playBackgroundMusic("music/track.mp3"), id);
    EXPECT_EQ(events(Kind::Start).size(), 1u);
    EXPECT_FLOAT_EQ(KVUtils::getBackgroundMusicVolume(), 0.6f); // the ignored request kept nothing
    KVUtils::resumeBackgroundMusic();

    // A loop outlives its file's length.
    seconds(6);
    EXPECT_TRUE(sounding(id));

    // Another file replaces the track.
    const int next = KVUtils::playBackgroundMusic("music/next.mp3", 0.8f);
    EXPECT_NE(next, id);
    // The old track must be stopped exactly once, or two loops would sound together.
    EXPECT_EQ(eventsOfId(Kind::Stop, id).size(), 1u);
    EXPECT_EQ(KVUtils::getBackgroundMusicId(), next);

    KVUtils::stopBackgroundMusic();
    EXPECT_EQ(KVUtils::getBackgroundMusicId(), -1);
    EXPECT_FALSE(KVUtils::isBackgroundMusicPlaying());
    EXPECT_TRUE(heard->sounding().empty());
    // After a stop the same file starts afresh.
    EXPECT_GT(KVUtils::playBackgroundMusic("music/next.mp3", 0.8f), next);
}

TEST_F(SoundPrimitives, MutingMusicSilencesTheTrackAtOnceAndUnmutingRestoresItsLastVolume) {
    const int id = KVUtils::playBackgroundMusic("music/track.mp3", 0.6f);
    // A volume set while unmuted is both heard and remembered; the steps below separate the two.
    KVUtils::setBackgroundMusicVolume(0.4f);
    EXPECT_FLOAT_EQ(heardVolume(id), 0.4f);

    KVUtils::setIsBGMusicMute(true);
    EXPECT_TRUE(KVUtils::getIsBGMusicMute());
    EXPECT_FLOAT_EQ(heardVolume(id), 0.0f);
    KVUtils::setBackgroundMusicVolume(0.3f); // remembered, not heard
    EXPECT_FLOAT_EQ(heardVolume(id), 0.0f);

    // A new track starts silent while muted.
    const int next = KVUtils::playBackgroundMusic("music/next.mp3", 0.7f);
    EXPECT_FLOAT_EQ(heardVolume(next), 0.0f);

    KVUtils::setIsBGMusicMute(false);
    EXPECT_FLOAT_EQ(heardVolume(next), 0.7f); // the last background volume, not 1
    // The effect switch never touches the track.
    KVUtils::setIsEffectMute(true);
    EXPECT_FLOAT_EQ(heardVolume(next), 0.7f);
}

TEST_F(SoundPrimitives, MuteSwitchesAreFlushedAndSurviveARestartOfTheStore) {
    EXPECT_FALSE(KVUtils::getIsBGMusicMute());
    EXPECT_FALSE(KVUtils::getIsEffectMute());
    KVUtils::setIsBGMusicMute(true);
    KVUtils::setIsEffectMute(true);

    // Flushed at once: a second connection to the file sees them already.
    const std::string path = eng::UserDefaults::instance().path();
    {
        // A separate object on the same path reads what was really written. The default of -1
        // tells a missing key from a stored 0 or 1.
        eng::UserDefaults other(path);
        EXPECT_EQ(other.getIntegerForKey("isBGMusicMute", -1), 1);
        EXPECT_EQ(other.getIntegerForKey("isEffectMute", -1), 1);
    }

    // A restart: the store is opened anew and the switches read again.
    eng::UserDefaults::closeInstance();
    KVUtils::resetSoundState();
    EXPECT_TRUE(KVUtils::getIsBGMusicMute());
    EXPECT_TRUE(KVUtils::getIsEffectMute());

    KVUtils::setIsEffectMute(false);
    eng::UserDefaults::closeInstance();
    KVUtils::resetSoundState();
    EXPECT_TRUE(KVUtils::getIsBGMusicMute());
    EXPECT_FALSE(KVUtils::getIsEffectMute());
    // Switching the mute off stores a 0 and does not remove the key, otherwise the default of -1
    // would come back.
    EXPECT_EQ(eng::UserDefaults::instance().getIntegerForKey("isEffectMute", -1), 0);

    // Read once: a change behind the cache's back is not seen until the next start.
    eng::UserDefaults::instance().setIntegerForKey("isEffectMute", 1);
    EXPECT_FALSE(KVUtils::getIsEffectMute());
}

// ---- the effect registry ---------------------------------------------------------------

TEST_F(SoundPrimitives, EffectNamesAreFileNamesWithoutFoldersAndExtension) {
    // The name runs from after the last slash to the last dot behind it. So "x.y.mp3" keeps its
    // inner dot, the dot in "dir.v2/file" is ignored, and ".hidden" leaves nothing because its
    // only dot comes first.
    const std::pair<const char*, const char*> cases[] = {
        {"a/b.mp3", "b"},        {"sound/tina011.mp3", "tina011"},
        {"plain", "plain"},      {"x.y.mp3", "x.y"},
        {"dir.v2/file", "file"}, {"a/b/", ""},
        {"sound/.hidden", ""},   {"", ""},
    };
    for (const auto& [file, name] : cases)
        EXPECT_EQ(KVUtils::getEffectKeyByFileName(file), name) << file;
}

TEST_F(SoundPrimitives, RegistryKeepsFoundFilesOnlyAndLooksUpTheFirstEntry) {
    testsupport::LogCapture log;
    KVUtils::addEffect("sound/missing.mp3");
    KVUtils::addEffect("");
    EXPECT_TRUE(
        log.contains("KVUtils: WARNING addEffect: Not found sound file: sound/missing.mp3"));
    EXPECT_TRUE(KVUtils::registeredEffects().empty());

    KVUtils::addEffect("sound/short.mp3");
    EXPECT_TRUE(engine().isCached("sound/short.mp3")); // preloaded
    // The file is registered already, so this adds no second entry, whereas the two plain calls
    // below both keep the name "twice".
    KVUtils::addEffectOnce("sound/short.mp3");
    KVUtils::addEffect("twice", "sound/long.mp3");
    KVUtils::addEffect("twice", "sound/other.wav");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"short", "sound/short.mp3"}, {"twice", "sound/long.mp3"}, {"twice", "sound/other.wav"}};
    EXPECT_EQ(KVUtils::registeredEffects(), expected);
    // Entries keep the order in which they were added: "short" is 0 and the first "twice" is 1.
    EXPECT_EQ(KVUtils::getEffectIndexByKey("twice"), 1);
    EXPECT_EQ(KVUtils::getEffectFileNameByKey("twice"), "sound/long.mp3");
    // A custom name stands instead of the file name, so "long" is unknown although its file is
    // registered.
    EXPECT_EQ(KVUtils::getEffectIndexByKey("long"), -1);
    EXPECT_EQ(KVUtils::getEffectFileNameByKey("long"), "");

    // Unregistered names and positions outside the registry play nothing.
    EXPECT_EQ(KVUtils::playEffect("missing"), -1);
    // Valid positions are 0 to 2 here, so 3 is the first one past the end.
    for (int index : {-1, 3, 100})
        EXPECT_EQ(KVUtils::playEffectByIndex(index), -1) << index;
    EXPECT_EQ(KVUtils::playEffectForceByIndex(3), -1);
    EXPECT_TRUE(events(Kind::Start).empty());

    // Position 2 reaches the second "twice" entry, which a look-up by name would pass over in
    // favour of long.mp3.
    const int id = KVUtils::playEffectByIndex(2, true, 0.5f);
    ASSERT_EQ(events(Kind::Start).size(), 1u);
    EXPECT_EQ(events(Kind::Start)[0].file, "sound/other.wav");
    EXPECT_TRUE(events(Kind::Start)[0].loop);
    EXPECT_FLOAT_EQ(heardVolume(id), 0.5f);
}

// ---- playing, muting, stopping -----------------------------------------------------------

TEST_F(SoundPrimitives, MutedEffectsPlaySilentlyWithIdsAndForcedOnesAreHeard) {
    KVUtils::addEffect("sound/long.mp3");
    const int track = KVUtils::playBackgroundMusic("music/track.mp3", 0.5f);
    const int before = KVUtils::playEffect("long", false, 0.8f);
    KVUtils::setIsEffectMute(true);
    // The switch also silences effects that are already running, and leaves the track alone.
    EXPECT_FLOAT_EQ(heardVolume(before), 0.0f);
    EXPECT_FLOAT_EQ(heardVolume(track), 0.5f);

    const int muted = KVUtils::playEffect("long", false, 0.8f);
    // A muted effect is really started and gets a valid id, so callers can still stop it, query it
    // or let it become audible later.
    ASSERT_GE(muted, 0);
    EXPECT_FLOAT_EQ(heardVolume(muted), 0.0f);
    EXPECT_TRUE(KVUtils::isEffectPlaying(muted));
    // Forcing bypasses the switch for this one instance; the muted one beside it stays silent.
    const int forced = KVUtils::playEffectForce("long", false, 0.8f);
    EXPECT_FLOAT_EQ(heardVolume(forced), 0.8f);

    KVUtils::setIsEffectMute(false);
    // Both return to the 0.8 they were played with, including the one that was started while
    // muted.
    EXPECT_FLOAT_EQ(heardVolume(before), 0.8f);
    EXPECT_FLOAT_EQ(heardVolume(muted), 0.8f);
    EXPECT_FLOAT_EQ(heardVolume(track), 0.5f);
}

TEST_F(SoundPrimitives, AMuteReadFromTheStoreSilencesTheFirstEffect) {
    // Muted in an earlier run: the engine's master volume is still 1.
    eng::UserDefaults::instance().setIntegerForKey("isEffectMute", 1);
    KVUtils::addEffect("sound/long.mp3");
    const int id = KVUtils::playEffect("long");
    ASSERT_GE(id, 0);
    EXPECT_FLOAT_EQ(heardVolume(id), 0.0f);
}

TEST_F(SoundPrimitives, StateQueriesFollowTheInstance) {
    KVUtils::addEffect("sound/long.mp3");
    const int id = KVUtils::playEffect("long");
    // No frame has passed since the start, so callers may ask about an id as soon as they receive
    // it.
    EXPECT_TRUE(KVUtils::isEffectPlaying(id)); // initialising counts
    frames(1);
    EXPECT_TRUE(KVUtils::isEffectPlaying(id));
    KVUtils::pauseEffect(id);
    // Paused is not playing; code that wants to know whether an instance still exists needs the
    // second query.
    EXPECT_FALSE(KVUtils::isEffectPlaying(id));
    EXPECT_TRUE(KVUtils::isEffectPlayingOrPaused(id));
    KVUtils::resumeEffect(id);
    EXPECT_TRUE(KVUtils::isEffectPlaying(id));
    EXPECT_FLOAT_EQ(KVUtils::getEffectDuration(id), 3.0f);
    KVUtils::stopEffect(id);
    EXPECT_FALSE(KVUtils::isEffectPlayingOrPaused(id));
    // Once stopped, the instance has no duration left to report, and -1 takes the place of the
    // clip's 3 seconds.
    EXPECT_FLOAT_EQ(KVUtils::getEffectDuration(id), -1.0f);
    // -1 is what a failed play returns, so passing it on unchecked must be harmless, as must an id
    // that was never handed out.
    for (int none : {-1, 999}) {
        EXPECT_FALSE(KVUtils::isEffectPlaying(none));
        EXPECT_FALSE(KVUtils::isEffectPlayingOrPaused(none));
        KVUtils::stopEffect(none); // ignored
    }
}

TEST_F(SoundPrimitives, OnlyANaturalEndRunsTheFinishCallback) {
    KVUtils::addEffect("sound/short.mp3");
    std::vector<int> finished;
    auto note = [&finished](int id, const std::string&) { finished.push_back(id); };
    // Three instances of one 0.5 second clip differ only in how they end: by running out, by a
    // direct stop, and by a fade that stops them.
    const int ends = KVUtils::playEffect("short");
    const int stopped = KVUtils::playEffect("short");
    const int fadedOut = KVUtils::playEffect("short");
    for (int id : {ends, stopped, fadedOut})
        KVUtils::setEffectFinishCallback(id, note);
    KVUtils::stopEffect(stopped);
    KVUtils::stopEffectFadeOut(fadedOut, 0.1f);
    // Only director frames pass: the audio engine is updated by the frame.
    seconds(1);
    EXPECT_EQ(finished, std::vector<int>{ends});
    // The engine records a natural end as End and a stop as Stop, which is the distinction the
    // callback follows.
    EXPECT_EQ(eventsOfId(Kind::End, ends).size(), 1u);
    EXPECT_EQ(eventsOfId(Kind::Stop, stopped).size(), 1u);
    EXPECT_EQ(eventsOfId(Kind::Stop, fadedOut).size(), 1u);
}

TEST_F(SoundPrimitives, StopAllSparesTheListedIdsAndTheTrack) {
    KVUtils::addEffect("sound/long.mp3");
    const int track = KVUtils::playBackgroundMusic("music/track.mp3");
    const int a = KVUtils::playEffect("long");
    const int b = KVUtils::playEffect("long");
    const int c = KVUtils::playEffect("long");
    const int d = KVUtils::playEffect("long");

    // The ids to spare are passed as arguments. The track was not listed and still survives,
    // because it does not count as an effect.
    KVUtils::stopAllEffectExcept(b, d);
    EXPECT_FALSE(sounding(a));
    EXPECT_FALSE(sounding(c));
    EXPECT_TRUE(sounding(b) && sounding(d) && sounding(track));

    // An empty list spares no effect, so b and d go now and only the track is left.
    KVUtils::stopAllEffectExcept({});
    EXPECT_EQ(heard->sounding(), std::vector<int>{track});

    const int e = KVUtils::playEffect("long");
    KVUtils::stopAllEffect();
    EXPECT_FALSE(sounding(e));
    EXPECT_EQ(heard->sounding(), std::vector<int>{track});
}

TEST_F(SoundPrimitives, PauseAndResumeTakeEveryInstance) {
    KVUtils::addEffect("sound/long.mp3");
    const int track = KVUtils::playBackgroundMusic("music/track.mp3");
    const int fx = KVUtils::playEffect("long");
    KVUtils::pauseSound3x();
    EXPECT_EQ(eventsOfId(Kind::Pause, track).size(), 1u);
    EXPECT_EQ(eventsOfId(Kind::Pause, fx).size(), 1u);
    // Five seconds is more than the 3 second clip, so the effect would have ended if its time had
    // kept running.
    seconds(5); // paused time does not run out the effect
    EXPECT_TRUE(KVUtils::isEffectPlayingOrPaused(fx));
    KVUtils::resumeSound();
    EXPECT_TRUE(KVUtils::isEffectPlaying(fx));
    EXPECT_EQ(eventsOfId(Kind::Resume, track).size(), 1u);
}

TEST_F(SoundPrimitives, TheJavaSidesInterruptionSilencesAllAndRestoresByTheSwitches) {
    KVUtils::resetBridge(); // the sound primitives install their handlers on first play
    KVUtils::addEffect("sound/long.mp3");
    const int track = KVUtils::playBackgroundMusic("music/track.mp3", 0.4f);
    const int fx = KVUtils::playEffect("long", false, 0.5f);
    // Code 94 silences both the track and the effect; 95 below, and 76 further down, bring the
    // sound back. The outcome is checked after a frame has passed.
    KVUtils::cppCallback(0, "", 94);
    frames(1);
    EXPECT_FLOAT_EQ(heardVolume(track), 0.0f);
    EXPECT_FLOAT_EQ(heardVolume(fx), 0.0f);
    KVUtils::cppCallback(0, "", 95);
    frames(1);
    EXPECT_FLOAT_EQ(heardVolume(track), 0.4f); // the track's own volume, not 1
    // The effect was played at 0.5 but comes back at 1: a restore does not bring back an effect's
    // own volume, unlike the track's.
    EXPECT_FLOAT_EQ(heardVolume(fx), 1.0f);

    // Muted music stays silent through a restore.
    KVUtils::setIsBGMusicMute(true);
    KVUtils::cppCallback(0, "", 94);
    // Silence and restore arrive within the same frame here. The effect ends up audible, and the
    // track obeys its mute switch.
    KVUtils::cppCallback(0, "", 76);
    frames(1);
    EXPECT_FLOAT_EQ(heardVolume(track), 0.0f);
    EXPECT_FLOAT_EQ(heardVolume(fx), 1.0f);
    // The handlers installed by the first play would otherwise stay in the bridge for later tests.
    KVUtils::resetBridge();
}

// ---- clearing ------------------------------------------------------------------------------

TEST_F(SoundPrimitives, ClearingRemovesNameAndFileTogetherAndKeepsListedFiles) {
    KVUtils::addEffect("custom", "sound/short.mp3");
    KVUtils::addEffect("sound/long.mp3");
    KVUtils::addEffect("sound/other.wav");
    const int shortId = KVUtils::playEffect("custom");
    const int longId = KVUtils::playEffect("long");

    // The list ends at the first null, so other.wav behind it is not kept and loses its entry and
    // its cached data.
    KVUtils::clearAllEffectExcept("sound/long.mp3", nullptr, "sound/other.wav");
    // Only what comes before the null counts.
    const std::vector<std::pair<std::string, std::string>> left = {{"long", "sound/long.mp3"}};
    EXPECT_EQ(KVUtils::registeredEffects(), left);
    // A custom name goes with its own file: no look-up answers another entry's file.
    EXPECT_EQ(KVUtils::getEffectFileNameByKey("custom"), "");
    EXPECT_EQ(KVUtils::getEffectFileNameByKey("long"), "sound/long.mp3");
    EXPECT_FALSE(engine().isCached("sound/short.mp3"));
    EXPECT_FALSE(engine().isCached("sound/other.wav"));
    EXPECT_TRUE(engine().isCached("sound/long.mp3"));
    EXPECT_FALSE(sounding(shortId)); // uncached files stop sounding
    EXPECT_TRUE(sounding(longId));

    // Releasing only drops the cached audio. The entry stays, so name and file can still be looked
    // up until the registry is cleared.
    KVUtils::releaseEffectByKey("long"); // out of the cache, still registered
    EXPECT_FALSE(engine().isCached("sound/long.mp3"));
    EXPECT_EQ(KVUtils::registeredEffects(), left);
    KVUtils::clearAllEffect();
    EXPECT_TRUE(KVUtils::registeredEffects().empty());
}

TEST_F(SoundPrimitives, ClearingNeverStopsTheBackgroundTrack) {
    // The track's file is registered as an effect too, so clearing the registry would uncache it,
    // and uncaching a file stops the instances that play it.
    KVUtils::addEffect("music/track.mp3");
    const int track = KVUtils::playBackgroundMusic("music/track.mp3");
    const int fx = KVUtils::playEffect("track");
    KVUtils::clearAllEffect();
    EXPECT_TRUE(KVUtils::registeredEffects().empty());
    EXPECT_TRUE(sounding(track));
    EXPECT_TRUE(sounding(fx)); // the same file, so it stays cached and on
    KVUtils::clearEffect();
    EXPECT_TRUE(sounding(track));
}

// ---- fades ---------------------------------------------------------------------------------

TEST_F(SoundPrimitives, AFadeStepsEveryFrameFromTheVolumeItFindsToItsTarget) {
    KVUtils::addEffect("sound/long.mp3");
    const int id = KVUtils::playEffect("long", false, 1.0f);
    int done = 0;
    // The arguments are id, duration, target volume, delay, whether to stop at the end, and the
    // callback: here a one second fade to 0.2 after half a second.
    const std::string key =
        KVUtils::setEffectVolumeFadeTo(id, 1.0f, 0.2f, 0.5f, false, [&done] { ++done; });
    EXPECT_EQ(key, "_effectTimer0");
    // A call with an invalid id still uses up a key, so the numbers count calls and not running
    // fades.
    EXPECT_EQ(KVUtils::setEffectVolumeFadeTo(-1, 0.1f, 0.0f), "_effectTimer1");

    KVUtils::setEffectVolume(id, 0.8f); // changed during the delay: the fade starts from here
    seconds(0.5);
    EXPECT_FLOAT_EQ(KVUtils::getEffectVolume(id), 0.8f);
    // Half way from 0.8 to 0.2 is 0.5. Had the fade kept the volume from when it was requested,
    // 1.0, this would be 0.6.
    seconds(0.5);
    EXPECT_NEAR(KVUtils::getEffectVolume(id), 0.5f, 0.02f); // half way
    // At nine tenths the volume is about 0.26, still above the target, so the callback must not
    // have run.
    seconds(0.4);
    EXPECT_GT(KVUtils::getEffectVolume(id), 0.2f);
    EXPECT_EQ(done, 0);
    seconds(0.2);
    EXPECT_FLOAT_EQ(KVUtils::getEffectVolume(id), 0.2f);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(sounding(id)); // no stop flag
    seconds(1);
    EXPECT_EQ(done, 1);

    // The volumes heard came in small steps, falling.
    auto steps = eventsOfId(Kind::Volume, id);
    // More than fifty changes in a one second fade rule out a few coarse jumps.
    ASSERT_GT(steps.size(), 50u);
    // Starting at 2 leaves the first recorded change out of the comparison.
    for (size_t i = 2; i < steps.size(); ++i)
        EXPECT_LE(steps[i].volume, steps[i - 1].volume);
}

TEST_F(SoundPrimitives, ABrokenFadeLeavesTheVolumeAndNeverCallsBack) {
    KVUtils::addEffect("sound/long.mp3");
    const int id = KVUtils::playEffect("long");
    bool called = false;
    const std::string key =
        KVUtils::stopEffectFadeOut(id, 1.0f, 0.0f, [&called] { called = true; });
    // Half of the one second fade from 1 to 0 leaves about 0.5; the bounds below leave room for
    // frame steps.
    seconds(0.5);
    KVUtils::breakEffectVolumeFade(key);
    const float left = KVUtils::getEffectVolume(id);
    EXPECT_GT(left, 0.3f);
    EXPECT_LT(left, 0.7f);
    // Long enough for the fade to have finished, so an unchanged volume shows that its timer is
    // gone.
    seconds(1);
    EXPECT_FLOAT_EQ(KVUtils::getEffectVolume(id), left);
    EXPECT_TRUE(sounding(id));
    EXPECT_FALSE(called);
    KVUtils::breakEffectVolumeFade("_effectTimer99"); // unknown keys are ignored
}

TEST_F(SoundPrimitives, AFadeOnTheTrackSetsTheBackgroundVolumeAndCanStopIt) {
    const int track = KVUtils::playBackgroundMusic("music/track.mp3", 1.0f);
    KVUtils::setEffectVolumeFadeTo(track, 0.5f, 0.3f);
    seconds(1);
    // A fade given the track's id must also update the remembered background volume, or the unmute
    // below would jump back to 1.
    EXPECT_FLOAT_EQ(KVUtils::getBackgroundMusicVolume(), 0.3f);
    KVUtils::setIsBGMusicMute(true);
    KVUtils::setIsBGMusicMute(false);
    EXPECT_FLOAT_EQ(heardVolume(track), 0.3f); // the unmute uses the fade's target

    // A zero-length fade out ends on its first frame and stops the track properly.
    bool done = false;
    KVUtils::stopEffectFadeOut(track, 0.0f, 0.0f, [&done] { done = true; });
    frames(2);
    EXPECT_TRUE(done);
    // The background id is cleared as well as the sound stopped, so a later play of the same file
    // is not taken for a running track.
    EXPECT_EQ(KVUtils::getBackgroundMusicId(), -1);
    EXPECT_FALSE(KVUtils::isBackgroundMusicPlaying());
    EXPECT_EQ(eventsOfId(Kind::Stop, track).size(), 1u);
}

TEST_F(SoundPrimitives, AFadeMayStartTheNextFadeFromItsCallback) {
    KVUtils::addEffect("sound/long.mp3");
    const int id = KVUtils::playEffect("long");
    std::string second;
    KVUtils::setEffectVolumeFadeTo(id, 0.2f, 0.5f, 0.0f, false, [&] {
        // This starts a new fade while the first is still being finished, so the fade code must
        // tolerate a change to its timers from within a callback.
        second = KVUtils::setEffectVolumeFadeTo(id, 0.2f, 0.1f);
    });
    // Both fades last 0.2 seconds, so one second covers the pair, and the captured locals are
    // still alive when the callback runs.
    seconds(1);
    EXPECT_EQ(second, "_effectTimer1");
    EXPECT_FLOAT_EQ(KVUtils::getEffectVolume(id), 0.1f);
}

} // namespace
