#pragma once
// The game's one audio controller and the preload of the common sounds.
//
// A room plays a key with `Common::sound.play("Spa:006")` (the row's own
// settings) or the full form with its own duration, delay, loop and volume;
// music with `Common::sound.playBackgroundMusic("BGM:015", -1)`.
//
// `Common` is a namespace that other parts of the game add their own helpers
// to; this header holds only the sound. `sound` is made before main and never
// destroyed (its tick stays valid to the very end); do not use it from other
// static initialisers.
#include "data/hn_audio_controller.h"
#include "data/sound_template.h"

namespace Common {

extern HNAudioControllerT<SoundTemplate>& sound;

// Preloads every key of the group "Common" on `sound` (at start-up and after
// every clear-out between scenes), so clicks play without a delay.
void loadCommonEffect();

} // namespace Common
