#pragma once
// The audio output of the game program: it notes every sound that starts (for
// the script's "expect sound") and passes everything on to the sound device's
// mixer when the window has one.
#include "engine/audio_output.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class SoundLog : public eng::AudioOutput {
  public:
    // Keeps the last this many starts.
    static constexpr size_t kCapacity = 4096;

    explicit SoundLog(std::shared_ptr<eng::AudioOutput> next = nullptr) : next_(std::move(next)) {}

    void voiceStarted(const eng::AudioVoiceStart& start) override;
    void voiceStopped(int id, eng::AudioStopReason reason) override;
    void voicePaused(int id) override;
    void voiceResumed(int id) override;
    void voiceVolumeChanged(int id, float volume) override;
    void voiceSeeked(int id, double seconds) override;

    // Starts so far; a mark for `startedSince`.
    uint64_t startCount() const;
    // The files started after the mark, in order.
    std::vector<std::string> startedSince(uint64_t mark) const;

  private:
    std::shared_ptr<eng::AudioOutput> next_;
    mutable std::mutex mutex_;
    uint64_t starts_ = 0;
    std::deque<std::string> recent_;
};

// The sound file (as the game played it) is the one a script names: the same
// path, a path ending in "/" + the name, or, for a sound key ("Spa:006"), one
// of the key's files.
bool soundMatches(std::string_view played, std::string_view wanted);

} // namespace host
