#pragma once
// The sounds start-up itself makes: preloading the "Common" group of the sound
// table, playing a key for the more-games dialog, and pausing and resuming
// everything around the background. They go to the audio engine through the
// sound table; the keyed audio controller takes them over by installing its
// own handlers. Engine thread only.
#include <functional>
#include <string_view>

namespace AppSounds {

struct Handlers {
    std::function<void()> preloadCommon;
    std::function<void(std::string_view key)> play;
    std::function<void()> pauseAll;
    std::function<void()> resumeAll;
};
// Empty members keep the table-and-audio-engine default.
void setHandlers(Handlers handlers);

// Preloads the files of every row of the group "Common".
void preloadCommonEffects();
// Plays the first file of the key's row once at the row's volume; an unknown
// key plays nothing (with a log line).
void play(std::string_view key);
void pauseAll();
void resumeAll();

} // namespace AppSounds
