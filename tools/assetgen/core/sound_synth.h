#pragma once
// Short synthesized sounds: a few notes of a simple wave with a soft attack and
// release, optional glide, vibrato and noise. Every parameter set gives the same
// samples on every run. `soundForKey` derives a distinct effect from a sound
// key ("Common:button", "Spa:006" ...), `tuneForKey` a little loop for music
// keys, so a sound table can give every row its own file.
#include <cstdint>
#include <string_view>
#include <vector>

namespace assetgen {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct SoundRecipe {
    Wave wave = Wave::Sine;
    std::vector<double> notes{660}; // frequencies in Hz, played one after another
    double noteSeconds = 0.12;
    double glide = 1.0;                     // each note ends at its frequency × glide
    double attack = 0.005;                  // seconds, per note
    double release = 0.05;                  // seconds, per note
    double volume = 0.5;                    // peak, 0..1
    double vibratoHz = 0, vibratoDepth = 0; // depth as a fraction of the frequency
    double noise = 0;                       // 0..1: how much noise is mixed in
    int sampleRate = 22050;
    uint32_t seed = 1; // for the noise

    double seconds() const { return noteSeconds * static_cast<double>(notes.size()); }
};

// A short effect (about 0.15 to 0.6 s) of its own for the key.
SoundRecipe soundForKey(std::string_view key);
// A looping tune of about `seconds` for a music key.
SoundRecipe tuneForKey(std::string_view key, double seconds = 2.0);
// A spoken line of about `seconds`: quick syllables rising and falling like
// speech, for voices that what follows waits on.
SoundRecipe voiceForKey(std::string_view key, double seconds = 2.5);

// Mono 16-bit samples.
std::vector<int16_t> synthesize(const SoundRecipe& recipe);

} // namespace assetgen
