/*
 * Checks how a sound controller turns keys into started, delayed, timed, blocked and looping
 * sounds, using the sound table and generated audio files. The fixture gives each test a fresh
 * controller; a test typically plays keys, moves time on with seconds() and compares the key's
 * record with the Start, Stop and End events heard. Both sides are checked because a record's
 * state alone does not tell whether a sound is still going. The last test works on the shared
 * Common::sound instead and clears it before and after. Expected counts, such as six files or 29
 * rows, depend on the table's contents.
 */
#include "data/common_sound.h"
#include "data/config_data_template.h"
#include "data/hn_audio_controller.h"
#include "data/sound_template.h"
#include "engine/ref.h"
#include "platform/kv_utils.h"
#include "support/log_capture.h"
#include "support/sound_stage.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Controller = HNAudioControllerT<SoundTemplate>;
using Param = Controller::ConParam;
using Sounds = ConfigDataTemplate<SoundTemplate>;

// Every file the sound table names, 2 s long, written once for the suite.
class AudioController : public testsupport::SoundStage {
  protected:
    // Collects the names in a set first, because several keys can share a file and one row can
    // list a file twice. The 2 s length is what the waits of 2.1 s and 3 s in the tests are
    // measured against.
    static void SetUpTestSuite() {
        s_assets = std::make_unique<testsupport::TempDir>();
        std::set<std::string> files;
        for (const auto& [key, row] : Sounds::rows())
            for (const std::string& file : SoundTemplate::splitFiles(row->files))
                files.insert(file);
        for (const std::string& file : files)
            ASSERT_TRUE(testsupport::writeSound(s_assets->file(file), 2.0, 8000, 1,
                                                testsupport::SoundFormat::Wav, 0.5, 0));
    }
    static void TearDownTestSuite() { s_assets.reset(); }
    std::string assetRoot() const override { return s_assets->str(); }

    void SetUp() override {
        SoundStage::SetUp();
        // The controller is made after the stage is set up and released before the stage is taken
        // down, so it lives entirely within it.
        ctl = eng::RefPtr<Controller>(Controller::create());
    }
    void TearDown() override {
        ctl = nullptr;
        SoundStage::TearDown();
    }

    // Returns the controller's own record, not a copy, so a test that compares before and after
    // must copy it. ASSERT macros need a void function; a missing key therefore fails the test
    // through EXPECT and yields an empty record instead of a null dereference.
    const Param& record(const std::string& key) const {
        static const Param none;
        const Param* p = ctl->findConParam(key);
        EXPECT_NE(p, nullptr) << key;
        return p ? *p : none;
    }
    std::vector<std::string> startedFiles() const {
        std::vector<std::string> files;
        for (const auto& e : events(Kind::Start))
            files.push_back(e.file);
        return files;
    }

    static inline std::unique_ptr<testsupport::TempDir> s_assets;
    eng::RefPtr<Controller> ctl;
};

TEST_F(AudioController, SplitKeepsEmptyPiecesAndAppends) {
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    };
    // There is always one piece more than there are separators, so an empty text still gives one
    // empty piece and "a:" gives two.
    const Case cases[] = {
        {"a:b", {"a", "b"}},      {"", {""}},      {"abc", {"abc"}},
        {"a::b", {"a", "", "b"}}, {":", {"", ""}}, {"a:", {"a", ""}},
    };
    for (const Case& c : cases) {
        // The entry already present shows that split appends to the vector rather than replacing
        // its contents.
        std::vector<std::string> out = {"kept"};
        Controller::split(c.text, ':', out);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, expected) << c.text;
    }
}

TEST_F(AudioController, AKeyIsPreloadedOncePerFileThenPlaysItsRow) {
    EXPECT_FALSE(ctl->isScheduled());
    ctl->preloadOne("Common:choose02");
    ctl->preloadOne("Common:choose03");
    ctl->preloadOne("Common:choose03"); // has a record: nothing more
    EXPECT_EQ(record("Common:choose02").state, Param::kIdle);
    // Two keys share this file, so its count is 2, while the repeated preload of choose03 adds
    // nothing.
    EXPECT_EQ(ctl->fileRefCount("sound/choose_002.mp3"), 2);
    EXPECT_EQ(KVUtils::registeredEffects().size(), 1u); // one file, registered once
    EXPECT_TRUE(events(Kind::Start).empty());
    EXPECT_FALSE(ctl->isScheduled()); // a preload schedules nothing

    const int id = ctl->play("Common:button");
    ASSERT_GE(id, 0);
    EXPECT_TRUE(ctl->isScheduled());
    EXPECT_EQ(startedFiles(), std::vector<std::string>{"sound/button01.mp3"});
    const Param& p = record("Common:button");
    EXPECT_EQ(p.state, Param::kStarted);
    EXPECT_EQ(p.effectId, id);
    EXPECT_EQ(p.name, "button01");
    EXPECT_FALSE(p.loop);
    EXPECT_TRUE(ctl->isPlaying("Common:button"));

    // A natural end is noticed: the key no longer sounds.
    seconds(2.1);
    EXPECT_EQ(eventsOfId(Kind::End, id).size(), 1u);
    EXPECT_FALSE(ctl->isPlaying("Common:button"));
    // The state stays kStarted after the end, so isPlaying has to depend on more than the state.
    EXPECT_EQ(record("Common:button").state, Param::kStarted);
}

TEST_F(AudioController, UnknownKeysAndEmptyFilesPlayNothingAndMakeNoRecord) {
    testsupport::LogCapture log;
    for (const char* key : {"Common:revert", "Match:005", "Story:008", ""}) {
        // A refusal must hold for each entry point, since any of them could leave a record behind
        // that findConParam would then return.
        EXPECT_EQ(ctl->play(key), -1) << key;
        EXPECT_EQ(ctl->play(key, 0, 0, false, nullptr, 1), -1) << key;
        ctl->preloadOne(key);
        ctl->playBackgroundMusic(key, -1);
        ctl->stop(key);
        EXPECT_FALSE(ctl->isPlaying(key));
        EXPECT_EQ(ctl->findConParam(key), nullptr) << key;
        EXPECT_EQ(ctl->getSoundFilePath(key, nullptr), "");
    }
    // "Map:002" has no file: nothing is registered or heard.
    EXPECT_EQ(ctl->play("Map:002"), -1);
    EXPECT_TRUE(log.contains("Not found sound file"));
    EXPECT_FALSE(ctl->isPlaying("Map:002"));
    EXPECT_TRUE(KVUtils::registeredEffects().empty());
    EXPECT_TRUE(events(Kind::Start).empty());
    EXPECT_EQ(KVUtils::getBackgroundMusicId(), -1);
}

TEST_F(AudioController, ATimedKeyBlocksItselfAndIsCutOnTheTickAfterItsDuration) {
    const int id = ctl->play("Nail:004");
    ASSERT_GE(id, 0);
    EXPECT_EQ(record("Nail:004").state, Param::kTimed);
    EXPECT_TRUE(ctl->isPlaying("Nail:004"));

    // Refused while it sounds: no new instance, the record untouched.
    seconds(0.2);
    // Copied on purpose: a reference would follow the record and make the comparisons below always
    // true.
    const Param before = record("Nail:004");
    EXPECT_EQ(ctl->play("Nail:004"), -1);
    EXPECT_EQ(ctl->play("Nail:004", 0, 0, false, nullptr, 1), -1);
    EXPECT_EQ(events(Kind::Start).size(), 1u);
    EXPECT_EQ(record("Nail:004").effectId, before.effectId);
    EXPECT_FLOAT_EQ(record("Nail:004").duration, before.duration);
    EXPECT_EQ(ctl->fileRefCount("sound/Spa_006_1.mp3"), 2); // the row lists the file twice

    seconds(0.5); // 0.7 s: not yet
    EXPECT_TRUE(sounding(id));
    seconds(0.1); // the next tick cuts it
    EXPECT_EQ(eventsOfId(Kind::Stop, id).size(), 1u);
    // Times are in microseconds: the stop is expected 0.8 s after the start, give or take 20 ms.
    EXPECT_NEAR(eventsOfId(Kind::Stop, id)[0].micros - events(Kind::Start)[0].micros, 800000,
                20000);
    EXPECT_EQ(record("Nail:004").state, Param::kStarted);
    EXPECT_FALSE(ctl->isPlaying("Nail:004"));
    EXPECT_GT(ctl->play("Nail:004"), id);
}

TEST_F(AudioController, ADelayedKeyStartsOnTheTickItsDelayIsOver) {
    // The delay postpones the start, so no effect id exists yet and the answer is -1 although the
    // request was accepted. The record's state tells this apart from a refusal.
    EXPECT_EQ(ctl->play("Common:011"), -1); // nothing started yet: the previous id
    EXPECT_EQ(record("Common:011").state, Param::kDelayed);
    seconds(0.45);
    EXPECT_TRUE(events(Kind::Start).empty());
    EXPECT_FALSE(ctl->isPlaying("Common:011"));
    seconds(0.05);
    ASSERT_EQ(startedFiles(), std::vector<std::string>{"sound/Common_011.mp3"});
    // Measured from the clock's start, because the request was made before any time passed: 0.5 s,
    // within 1 ms.
    EXPECT_NEAR(events(Kind::Start)[0].micros - eng::Clock::kStartMicros, 500000, 1000);
    EXPECT_EQ(record("Common:011").state, Param::kStarted);
    const int id = record("Common:011").effectId;
    EXPECT_TRUE(ctl->isPlaying("Common:011"));

    // A second request answers the id it has, not the one it will get.
    EXPECT_EQ(ctl->play("Common:011"), id);

    // Delay and duration together: started after the one, cut after the other.
    seconds(3);
    // The second argument is the duration and the third the delay: the sound starts by 0.2 s and
    // is cut about 0.3 s later, which the check at 0.6 s in total allows for.
    ctl->play("Common:012", 0.3f, 0.2f, false, nullptr, 0.5f);
    seconds(0.2);
    EXPECT_EQ(record("Common:012").state, Param::kTimed);
    const int timed = record("Common:012").effectId;
    EXPECT_FLOAT_EQ(heard->volumeOf(timed), 0.5f);
    seconds(0.4);
    EXPECT_EQ(eventsOfId(Kind::Stop, timed).size(), 1u);
}

TEST_F(AudioController, StopCancelsAPendingStartAndStopsTheKeysLatestEffect) {
    ctl->play("Common:011");
    seconds(0.2);
    ctl->stop("Common:011");
    // Cancelling leaves the record in place but takes it out of the delayed state, so the later
    // ticks find nothing to start.
    EXPECT_EQ(record("Common:011").state, Param::kStarted);
    seconds(1);
    EXPECT_TRUE(events(Kind::Start).empty());

    // Played again, the key's record follows the newer effect; the earlier one
    // plays on (quick repeats overlap) and is no longer the key's to stop.
    const int first = ctl->play("Common:button");
    const int second = ctl->play("Common:button");
    EXPECT_NE(first, second);
    EXPECT_EQ(record("Common:button").effectId, second);
    ctl->stop("Common:button");
    EXPECT_FALSE(sounding(second));
    EXPECT_TRUE(sounding(first));
    EXPECT_FALSE(ctl->isPlaying("Common:button"));
}

TEST_F(AudioController, ABlockingKeyRefusesWhileItSoundsOrIsPausedUntilItsNaturalEnd) {
    const int id = ctl->play("Common:014");
    ASSERT_GE(id, 0);
    EXPECT_EQ(ctl->play("Common:014"), -1);
    KVUtils::pauseEffect(id);
    // More than the file's whole length passes while paused; were paused time counted, the key
    // would be free again by now.
    seconds(3);
    EXPECT_EQ(ctl->play("Common:014"), -1); // paused still blocks
    KVUtils::resumeEffect(id);
    seconds(2.1);
    EXPECT_EQ(eventsOfId(Kind::End, id).size(), 1u);
    const int again = ctl->play("Common:014");
    EXPECT_GT(again, id);
    // Two starts in all: the refused requests made no sound of their own.
    EXPECT_EQ(events(Kind::Start).size(), 2u);

    // A blocker without a record blocks nothing; keys are split on ','.
    SoundTemplate row = *Sounds::Tem("Common:button");
    // Common:014 is sounding again at this point, so it blocks from second place in the list. The
    // row is a local copy, which leaves the table unchanged.
    row.blockingKeys = "Hair:005,Common:014";
    EXPECT_EQ(ctl->play("Common:button", 0, 0, false, &row, 1), -1);
    row.blockingKeys = "Hair:005,Nail:008";
    EXPECT_GE(ctl->play("Common:button", 0, 0, false, &row, 1), 0);
}

TEST_F(AudioController, MutedEffectsKeepTheStateMachineAndPlaySilently) {
    KVUtils::setIsEffectMute(true);
    const int id = ctl->play("Common:014");
    ASSERT_GE(id, 0);
    // Muting sets the volume to 0 but still starts a real instance with an id, which is why
    // blocking, timing and the later unmute all work.
    EXPECT_FLOAT_EQ(heard->volumeOf(id), 0.0f);
    EXPECT_TRUE(ctl->isPlaying("Common:014"));
    EXPECT_EQ(ctl->play("Common:014"), -1); // still blocks while silent
    const int timed = ctl->play("Spa:006");
    EXPECT_FLOAT_EQ(heard->volumeOf(timed), 0.0f);
    EXPECT_EQ(record("Spa:006").state, Param::kTimed);

    KVUtils::setIsEffectMute(false);
    EXPECT_FLOAT_EQ(heard->volumeOf(id), 1.0f);
    // The timed key is still cut on schedule although it began muted.
    seconds(0.8);
    EXPECT_EQ(eventsOfId(Kind::Stop, timed).size(), 1u);
}

TEST_F(AudioController, NoRepetitionRandomNeverRepeatsTheLastFile) {
    ctl->play("Common:button"); // the first play seeds the generator from the fixed clock
    // Drops the button's start event, so that the count of 8 further down covers only the DressUp
    // plays.
    heard->clear();
    std::vector<std::string> chosen;
    for (int i = 0; i < 60; ++i)
        chosen.push_back(ctl->getSoundFilePath("Makeup:002", nullptr));
    std::set<std::string> distinct(chosen.begin(), chosen.end());
    // Sixty draws are enough to meet all six files, and the fixed seed makes the outcome the same
    // on every run.
    EXPECT_EQ(distinct.size(), 6u);
    for (size_t i = 1; i < chosen.size(); ++i)
        EXPECT_NE(chosen[i], chosen[i - 1]) << i;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ctl->getSoundFilePath("Spa:004", nullptr), "sound/tina036.mp3");

    // What is heard follows the choice.
    for (int i = 0; i < 8; ++i) {
        ASSERT_GE(ctl->play("DressUp:002"), 0);
        seconds(0.1);
    }
    std::vector<std::string> files = startedFiles();
    ASSERT_EQ(files.size(), 8u);
    for (size_t i = 1; i < files.size(); ++i)
        EXPECT_NE(files[i], files[i - 1]);
}

TEST_F(AudioController, OrderCyclesAndStartsAgainAfterAClearOut) {
    SoundTemplate row;
    row.key = "Test:order";
    row.files = "sound/tina016.mp3:sound/tina017.mp3:sound/tina018.mp3";
    row.playMode = "Order";
    std::vector<std::string> chosen;
    // Three files and five requests: the order runs 16, 17, 18 and then wraps to 16, 17.
    for (int i = 0; i < 5; ++i)
        chosen.push_back(ctl->getSoundFilePath(row.key, &row));
    EXPECT_EQ(chosen, (std::vector<std::string>{"sound/tina016.mp3", "sound/tina017.mp3",
                                                "sound/tina018.mp3", "sound/tina016.mp3",
                                                "sound/tina017.mp3"}));
    ctl->clearAllExcept();
    // Clearing also forgets the position in the order, so the first file comes up again.
    EXPECT_EQ(ctl->getSoundFilePath(row.key, &row), "sound/tina016.mp3");

    // A caller's row with fewer files than the last index wraps instead of overrunning.
    ctl->getSoundFilePath(row.key, &row);
    ctl->getSoundFilePath(row.key, &row); // index 2
    SoundTemplate two = row;
    two.files = "sound/tina016.mp3:sound/tina017.mp3";
    // The last index was 2, which lies past the end of a two-file row, so the choice goes back to
    // the first file.
    EXPECT_EQ(ctl->getSoundFilePath(row.key, &two), "sound/tina016.mp3");

    // A caller's own row is registered and played as given.
    ASSERT_GE(ctl->play("Test:order", 0, 0, true, &row, 0.5f), 0);
    EXPECT_EQ(ctl->fileRefCount("sound/tina018.mp3"), 1);
    ASSERT_EQ(events(Kind::Start).size(), 1u);
    EXPECT_TRUE(events(Kind::Start)[0].loop);
}

TEST_F(AudioController, StopAllExceptKeepsTheNamedKeysAndTheMusicAndCancelsTheRest) {
    ctl->playBackgroundMusic("BGM:002", -1);
    const int track = KVUtils::getBackgroundMusicId();
    const int click = ctl->play("Common:button");
    const int loop = ctl->play("Spa:007");
    const int timed = ctl->play("Nail:004");
    ctl->play("Common:011"); // pending

    // The null ends the list of names, so Spa:007 after it is not kept and its loop is stopped.
    ctl->stopAllExcept("Common:button", nullptr, "Spa:007");
    EXPECT_TRUE(sounding(click));
    EXPECT_TRUE(sounding(track));
    EXPECT_FALSE(sounding(loop));
    EXPECT_FALSE(sounding(timed));
    EXPECT_EQ(record("Spa:007").state, Param::kStarted);
    EXPECT_EQ(record("Nail:004").state, Param::kStarted);
    EXPECT_EQ(record("Common:011").state, Param::kStarted);
    seconds(1);
    // Music, click, loop and timed sound make four; Common:011 would have been the fifth.
    EXPECT_EQ(events(Kind::Start).size(), 4u); // the delayed start never came
    // The second that passed covers the timed key's own cut-off, yet it is stopped only once.
    EXPECT_EQ(eventsOfId(Kind::Stop, timed).size(), 1u);

    // An empty list keeps no key at all, and still the music plays on, since it is not one of the
    // controller's effects.
    ctl->stopAllExcept(std::vector<std::string>{});
    EXPECT_EQ(heard->sounding(), std::vector<int>{track});
}

TEST_F(AudioController, ClearAllExceptForgetsRecordsCountsAndRegistrations) {
    ctl->play("Common:button");
    ctl->play("Common:choose02");
    ctl->play("Common:choose03");
    ctl->preloadOne("Hair:001");
    ctl->clearAllExcept("Common:choose02", nullptr);
    EXPECT_EQ(ctl->findConParam("Common:button"), nullptr);
    EXPECT_EQ(ctl->findConParam("Hair:001"), nullptr);
    EXPECT_NE(ctl->findConParam("Common:choose02"), nullptr);
    // The count was 2 and drops to 0 even though choose02 keeps its record and its file stays
    // registered: counts are cleared for kept keys too.
    EXPECT_EQ(ctl->fileRefCount("sound/choose_002.mp3"), 0);
    EXPECT_EQ(KVUtils::getEffectFileNameByKey("choose_002"), "sound/choose_002.mp3");
    // The effect name is the file name without folder and extension; -1 means that it is no longer
    // registered.
    EXPECT_EQ(KVUtils::getEffectIndexByKey("button01"), -1);

    ctl->clearAllExcept();
    EXPECT_TRUE(KVUtils::registeredEffects().empty());
    // The next play registers its file again.
    ASSERT_GE(ctl->play("Common:button"), 0);
    EXPECT_EQ(KVUtils::getEffectFileNameByKey("button01"), "sound/button01.mp3");
    EXPECT_EQ(ctl->fileRefCount("sound/button01.mp3"), 1);
    EXPECT_EQ(events(Kind::Start).back().file, "sound/button01.mp3");
}

TEST_F(AudioController, MusicGoesToTheBackgroundTrackByKeyWithoutARecord) {
    ctl->playBackgroundMusic("BGM:002", -1);
    ASSERT_EQ(events(Kind::Start).size(), 1u);
    EXPECT_EQ(events(Kind::Start)[0].file, "sound/BGM_004.mp3");
    // The volume of -1 passed above stands for the default, which comes out as full volume here.
    EXPECT_FLOAT_EQ(events(Kind::Start)[0].volume, 1.0f);
    EXPECT_TRUE(events(Kind::Start)[0].loop);
    EXPECT_EQ(ctl->findConParam("BGM:002"), nullptr);
    // "BGM:004" plays the same file: the track goes on.
    ctl->playBackgroundMusic("BGM:004", 0.3f);
    EXPECT_EQ(events(Kind::Start).size(), 1u);
    ctl->playBackgroundMusic("BGM:stage001", 0.3f);
    EXPECT_EQ(events(Kind::Start).back().file, "sound/BGM_stage001.mp3");
    EXPECT_FLOAT_EQ(heard->volumeOf(KVUtils::getBackgroundMusicId()), 0.3f);
    // Muted music starts silent.
    KVUtils::setIsBGMusicMute(true);
    ctl->playBackgroundMusic("BGM:001", -1);
    EXPECT_FLOAT_EQ(heard->volumeOf(KVUtils::getBackgroundMusicId()), 0.0f);
}

TEST_F(AudioController, TheCommonPreloadRegistersEveryCommonFileAndSurvivesASceneChange) {
    // This object outlives single tests, so records left by earlier use have to go before the
    // counts below can be exact.
    Common::sound.clearAllExcept();
    Common::loadCommonEffect();
    const auto& commons = Sounds::Lis("Common");
    ASSERT_EQ(commons.size(), 29u);
    std::set<std::string> files;
    for (const SoundTemplate* row : commons) {
        const auto* p = Common::sound.findConParam(row->key);
        ASSERT_NE(p, nullptr) << row->key;
        EXPECT_EQ(p->state, Param::kIdle);
        // The files text goes in unsplit, so the checks on this set rely on each Common row naming
        // exactly one file.
        files.insert(row->files);
    }
    // Three counts for one file, but a single registration: the set removes such repeats, which is
    // why its size can be compared.
    EXPECT_EQ(Common::sound.fileRefCount("sound/choose_002.mp3"), 3);
    EXPECT_EQ(KVUtils::registeredEffects().size(), files.size()); // each file once
    for (const std::string& file : files)
        EXPECT_TRUE(eng::AudioEngine::instance().isCached(file)) << file;
    EXPECT_TRUE(events(Kind::Start).empty());

    // A click, a scene change with the loading scene's order, and the next click.
    const int click = Common::sound.play("Common:button");
    const int other = Common::sound.play("Common:popup");
    // Common:popup is not among the kept names, so it is stopped while the button's click rings on
    // across the change.
    Common::sound.stopAllExcept("Common:button", "Common:button02", "Common:014", nullptr);
    EXPECT_TRUE(sounding(click));
    EXPECT_FALSE(sounding(other));
    Common::sound.clearAllExcept();
    EXPECT_TRUE(KVUtils::registeredEffects().empty());
    Common::loadCommonEffect();
    EXPECT_EQ(KVUtils::registeredEffects().size(), files.size());
    EXPECT_GE(Common::sound.play("Common:button"), 0);
    // A button's click sound goes straight to the registry by effect name.
    EXPECT_GE(KVUtils::playEffect("button01", false, 1.0f), 0);
    EXPECT_EQ(events(Kind::Start).back().file, "sound/button01.mp3");
    // Leaves the shared controller empty for whatever test runs next.
    Common::sound.clearAllExcept();
}

} // namespace
