/*
 * Checks a log that sits in front of an audio device, forwarding voice events while remembering
 * which files were started. A caller takes startCount as a mark, lets sounds play, then asks
 * startedSince for the files begun after it. The log also works with no device and keeps a bounded
 * number of starts. A second test checks how a script's name for a sound is matched to the file
 * played.
 */
#include "engine/audio_output.h"
#include "host/sound_log.h"

#include <gtest/gtest.h>

namespace {
using namespace host;

// Counts what reaches the device behind the log.
class CountingOutput : public eng::AudioOutput {
  public:
    void voiceStarted(const eng::AudioVoiceStart&) override { ++calls; }
    void voiceStopped(int, eng::AudioStopReason) override { ++calls; }
    void voicePaused(int) override { ++calls; }
    void voiceResumed(int) override { ++calls; }
    void voiceVolumeChanged(int, float) override { ++calls; }
    void voiceSeeked(int, double) override { ++calls; }
    int calls = 0;
};

eng::AudioVoiceStart start(int id, const std::string& file) {
    eng::AudioVoiceStart s;
    s.id = id;
    s.file = file;
    return s;
}

TEST(SoundLog, TellsTheSoundsStartedSinceAMarkAndPassesAllOn) {
    auto device = std::make_shared<CountingOutput>();
    SoundLog log(device);
    log.voiceStarted(start(0, "sound/a.mp3"));
    // The count is 1 here, so the mark leaves out a.mp3 and asking at once gives an empty list.
    uint64_t mark = log.startCount();
    EXPECT_TRUE(log.startedSince(mark).empty());
    log.voiceStarted(start(1, "sound/b.mp3"));
    log.voiceVolumeChanged(1, 0.5f);
    log.voiceStopped(1, eng::AudioStopReason::Stopped);
    log.voiceStarted(start(2, "sound/c.mp3"));
    EXPECT_EQ(log.startedSince(mark), (std::vector<std::string>{"sound/b.mp3", "sound/c.mp3"}));
    EXPECT_EQ(log.startedSince(0).size(), 3u);
    // Three starts, one volume change and one stop make five; the queries add nothing.
    EXPECT_EQ(device->calls, 5);

    SoundLog alone; // no device: the headless player
    // Ten starts beyond the capacity push out files 0 to 9.
    for (size_t i = 0; i < SoundLog::kCapacity + 10; ++i)
        alone.voiceStarted(start(int(i), "sound/" + std::to_string(i) + ".mp3"));
    EXPECT_EQ(alone.startedSince(0).size(), SoundLog::kCapacity) << "only the recent ones kept";
    EXPECT_EQ(alone.startedSince(alone.startCount() - 1).front(),
              "sound/" + std::to_string(SoundLog::kCapacity + 9) + ".mp3");
}

TEST(SoundLog, AScriptNamesASoundByFileFileNameOrKey) {
    struct Case {
        const char* played;
        const char* wanted;
        bool matches;
    };
    // A bare file name has to match from its beginning, so ton01.mp3 fails although the path ends
    // in it.
    const Case cases[] = {
        {"sound/button01.mp3", "sound/button01.mp3", true},
        {"sound/button01.mp3", "button01.mp3", true},
        {"sound/button01.mp3", "ton01.mp3", false},
        {"sound/button01.mp3", "Common:button", true}, // the table names its file
        {"sound/Common_013.mp3", "Common:013", true},  // the naming rule
        {"sound/Common_013.mp3", "Common:014", false},
        {"sound/button01.mp3", "Common:button02", false},
        {"sound/button01.mp3", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(soundMatches(c.played, c.wanted), c.matches) << c.played << " / " << c.wanted;
}

} // namespace
