#include "sdl_audio_output.h"

#include "engine/audio_mixer.h"
#include "engine/log.h"

#include <SDL.h>

namespace host {
namespace {

struct Device {
    SDL_AudioDeviceID id = 0;
    std::shared_ptr<eng::AudioMixer> mixer;
};

Device& device() {
    static Device d;
    return d;
}

// SDL's audio thread: pull the mix straight into its buffer.
void pull(void* user, Uint8* stream, int bytes) {
    auto* mixer = static_cast<eng::AudioMixer*>(user);
    int frames = bytes / static_cast<int>(sizeof(float)) / mixer->channels();
    mixer->mix(reinterpret_cast<float*>(stream), frames);
}

} // namespace

std::shared_ptr<eng::AudioMixer> openSdlAudio() {
    Device& d = device();
    if (d.id) return d.mixer;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ENG_WARN("SdlAudio", "no audio: %s", SDL_GetError());
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = pull;
    // No changes allowed: SDL converts our 44.1 kHz stereo floats to whatever
    // the device wants, so the mixer's format is fixed.
    auto mixer = std::make_shared<eng::AudioMixer>(want.freq, want.channels);
    want.userdata = mixer.get();
    SDL_AudioSpec have{};
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!id) {
        ENG_WARN("SdlAudio", "cannot open the sound device: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    d.id = id;
    d.mixer = mixer;
    SDL_PauseAudioDevice(id, 0);
    ENG_LOG("SdlAudio", "sound device open");
    return mixer;
}

void closeSdlAudio() {
    Device& d = device();
    if (!d.id) return;
    SDL_CloseAudioDevice(d.id); // waits for the callback to return
    d.id = 0;
    d.mixer.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace host
