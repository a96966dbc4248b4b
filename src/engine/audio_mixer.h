#pragma once
// An audio output that mixes the sounding instances into float samples for a
// sound device. The engine thread tells it what plays (as any AudioOutput);
// the device's thread pulls `mix` for as many frames as it wants. Each voice
// decodes its clip as it goes, converted to the device's rate (linear
// interpolation) and channel count, scaled by its heard volume.
#include "engine/audio_output.h"

#include <memory>
#include <mutex>
#include <vector>

namespace eng {

class AudioDecoder;

class AudioMixer : public AudioOutput {
  public:
    AudioMixer(int sampleRate, int channels);
    ~AudioMixer() override;

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }

    void voiceStarted(const AudioVoiceStart& start) override;
    void voiceStopped(int id, AudioStopReason reason) override;
    void voicePaused(int id) override;
    void voiceResumed(int id) override;
    void voiceVolumeChanged(int id, float volume) override;
    void voiceSeeked(int id, double seconds) override;

    // Writes `frames` interleaved frames (frames × channels floats in [-1, 1]) to `out`.
    // Device thread; safe against the engine thread's calls.
    void mix(float* out, int frames);
    size_t voiceCount() const;

  private:
    struct Voice;
    Voice* find(int id);

    const int sampleRate_;
    const int channels_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Voice>> voices_;
};

} // namespace eng
