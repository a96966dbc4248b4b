#pragma once
// The output of the headless player and tests: nothing is played, everything
// is written down with the engine clock's time, so a test can assert what was
// heard (which file, which instance, when it started and stopped, its volume).
#include "engine/audio_output.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct AudioEvent {
    enum class Kind { Start, Stop, End, Pause, Resume, Volume, Seek };
    Kind kind = Kind::Start;
    int id = -1;
    std::string file;   // the instance's file
    int64_t micros = 0; // engine clock
    float volume = 0;   // heard volume after the event
    bool loop = false;
    double seconds = 0; // Seek: the new position
};

const char* audioEventKindName(AudioEvent::Kind kind);

class RecordingAudioOutput : public AudioOutput {
  public:
    // Keeps at most this many events (the oldest go first), for long headless runs.
    explicit RecordingAudioOutput(size_t capacity = 100000) : capacity_(capacity) {}

    void voiceStarted(const AudioVoiceStart& start) override;
    void voiceStopped(int id, AudioStopReason reason) override;
    void voicePaused(int id) override;
    void voiceResumed(int id) override;
    void voiceVolumeChanged(int id, float volume) override;
    void voiceSeeked(int id, double seconds) override;

    std::vector<AudioEvent> events() const;
    // Events of one kind (and one file when given), in order.
    std::vector<AudioEvent> eventsOf(AudioEvent::Kind kind, std::string_view file = {}) const;
    // The heard volume of a sounding instance; -1 when it is not sounding.
    float volumeOf(int id) const;
    // Instances started and not yet stopped or ended.
    std::vector<int> sounding() const;
    void clear();

  private:
    struct Voice {
        int id;
        std::string file;
        float volume;
        bool loop;
    };
    void add(AudioEvent event);
    const Voice* voice(int id) const;

    mutable std::mutex mutex_;
    size_t capacity_;
    std::vector<AudioEvent> events_;
    std::vector<Voice> voices_;
};

} // namespace eng
