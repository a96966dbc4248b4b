#pragma once
// The window's sound: the default SDL2 audio device, fed by an engine mixer.
// Only built when SDL2 is found (host/CMakeLists.txt compiles sdl_*.cpp then).
//
//   if (auto mixer = host::openSdlAudio())
//       eng::AudioEngine::instance().setOutput(mixer);
#include <memory>

namespace eng {
class AudioMixer;
}

namespace host {

// Opens the device (float samples, stereo, its preferred rate) and starts it.
// Null with a log line when there is no device; the engine then keeps its
// recording output and the game plays on silently.
std::shared_ptr<eng::AudioMixer> openSdlAudio();
// Stops and closes the device; the mixer may live on, unheard.
void closeSdlAudio();

} // namespace host
