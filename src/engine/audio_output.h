#pragma once
// Where the audio engine's instances go to be heard.
//
// The engine keeps time and state on the engine clock and tells its output what
// happens to every instance; an output either records it (the default, for the
// headless player and tests) or mixes it to a sound device (AudioMixer, pulled
// by a host backend). Calls come from the engine thread, in the order things
// happen; an output that is read from another thread guards itself.
#include <memory>
#include <string>

namespace eng {

class AudioClip;

// Why an instance stopped sounding.
enum class AudioStopReason {
    Stopped,  // by code: stop, stop all, stop all except, uncache
    Finished, // it reached its end by itself
};

struct AudioVoiceStart {
    int id = -1;
    std::string file; // the name the caller played
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    float volume = 1; // what is heard: the instance volume times the master effect volume
};

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    virtual void voiceStarted(const AudioVoiceStart& start) = 0;
    virtual void voiceStopped(int id, AudioStopReason reason) = 0;
    virtual void voicePaused(int id) = 0;
    virtual void voiceResumed(int id) = 0;
    virtual void voiceVolumeChanged(int id, float volume) = 0;
    virtual void voiceSeeked(int id, double seconds) = 0;
};

} // namespace eng
