/*
 * Turns a text key into a sound recipe, and a recipe into samples. The three recipe makers hash
 * the key once for the note steps and other choices, and again with "#" added for the root pitch,
 * so the same key gives the same recipe. synthesize then plays the notes in order through
 * oscillator, noise mix and envelope.
 */
#include "core/sound_synth.h"

#include "core/hash.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace assetgen {
namespace {
// Cents above a base frequency, continuous so that two keys rarely meet.
double pitch(double base, uint32_t cents) {
    // 1200 cents make an octave: pitch(330, 1200) is 660 Hz.
    return base * std::pow(2.0, cents / 1200.0);
}

// Semitones above the root. Indexes must stay below eight: soundForKey reaches at most 3 + 3 = 6,
// tuneForKey 7 and voiceForKey 4.
constexpr int kPentatonic[] = {0, 2, 4, 7, 9, 12, 14, 16};
} // namespace

SoundRecipe soundForKey(std::string_view key) {
    const uint32_t h = stableHash(key);
    const uint32_t h2 = stableHash(std::string(key) + "#");
    SoundRecipe s;
    // The remainder 0..3 picks Sine, Square, Triangle or Saw by enum order, never Noise, so
    // reordering Wave changes the sounds of existing keys.
    s.wave = static_cast<Wave>(h % 4);
    const double root = pitch(330, h2 % 1800);
    const int count = 1 + static_cast<int>((h >> 3) % 4);
    const bool rising = ((h >> 6) & 1) != 0;
    s.notes.clear();
    for (int i = 0; i < count; ++i) {
        // Two hash bits give 0..3, and the second term climbs or falls with i. Three rising notes
        // with bits 1, 0, 3 get indexes 1, 1, 5, so steps 2, 2, 12.
        int step = kPentatonic[((h >> (8 + 3 * i)) % 4) + (rising ? i : count - 1 - i)];
        s.notes.push_back(root * std::pow(2.0, step / 12.0));
    }
    const double total = 0.15 + ((h >> 20) % 10) * 0.05; // 0.15 .. 0.6 s
    s.noteSeconds = total / count;
    s.glide = std::array<double, 4>{1.0, 1.0, 1.5, 0.7}[(h >> 24) % 4];
    s.vibratoHz = ((h >> 26) & 1) ? 7 : 0;
    s.vibratoDepth = s.vibratoHz > 0 ? 0.015 : 0;
    s.noise = ((h >> 27) % 4 == 0) ? 0.15 : 0;
    // Four notes in 0.15 s last 0.0375 s each, so the release shrinks to 0.01875 s, half the note.
    s.release = std::min(0.08, s.noteSeconds / 2);
    s.volume = 0.45;
    s.seed = h;
    return s;
}

SoundRecipe tuneForKey(std::string_view key, double seconds) {
    const uint32_t h = stableHash(key);
    SoundRecipe s;
    s.wave = (h & 1) ? Wave::Triangle : Wave::Sine;
    const double root = pitch(220, stableHash(std::string(key) + "#") % 1200);
    const int count = 8;
    s.notes.clear();
    for (int i = 0; i < count; ++i)
        s.notes.push_back(root * std::pow(2.0, kPentatonic[(h >> (i * 3)) % 8] / 12.0));
    s.noteSeconds = seconds / count;
    s.release = s.noteSeconds / 3;
    s.attack = 0.01;
    s.volume = 0.35;
    s.seed = h;
    return s;
}

SoundRecipe voiceForKey(std::string_view key, double seconds) {
    const uint32_t h = stableHash(key);
    SoundRecipe s;
    s.wave = Wave::Triangle;
    const double root = pitch(260, stableHash(std::string(key) + "#") % 600);
    // About six syllables a second, the pitch wandering over a few steps.
    const int count = std::max(1, static_cast<int>(std::lround(seconds * 6)));
    s.notes.clear();
    // i % 10 keeps the shift at 27 or less, inside the 32 bits, so the steps repeat after ten
    // syllables.
    for (int i = 0; i < count; ++i)
        s.notes.push_back(root * std::pow(2.0, kPentatonic[(h >> (i % 10 * 3)) % 5] / 12.0));
    s.noteSeconds = seconds / count;
    s.glide = 0.92;
    s.attack = 0.02;
    s.release = s.noteSeconds / 2;
    s.vibratoHz = 6;
    s.vibratoDepth = 0.02;
    s.volume = 0.4;
    s.seed = h;
    return s;
}

std::vector<int16_t> synthesize(const SoundRecipe& s) {
    const int rate = std::max(s.sampleRate, 8000);
    const size_t perNote = static_cast<size_t>(std::lround(s.noteSeconds * rate));
    std::vector<int16_t> out;
    out.reserve(perNote * s.notes.size());
    // Xorshift never leaves zero, so a zero seed becomes 1.
    uint32_t noise = s.seed ? s.seed : 1;
    // Phase runs on across notes, so the wave does not jump where the pitch changes; t restarts
    // with each note.
    double phase = 0;
    for (double f0 : s.notes) {
        for (size_t i = 0; i < perNote; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double along = perNote > 1 ? static_cast<double>(i) / (perNote - 1) : 0;
            // With glide 1.5 a 400 Hz note passes about 490 Hz halfway and ends at 600.
            double f = f0 * std::pow(s.glide, along);
            if (s.vibratoHz > 0)
                f *= 1 + s.vibratoDepth * std::sin(2 * std::numbers::pi * s.vibratoHz * t);
            phase += f / rate;
            phase -= std::floor(phase);
            double v = 0;
            switch (s.wave) {
            case Wave::Sine:
                v = std::sin(2 * std::numbers::pi * phase);
                break;
            case Wave::Square:
                v = phase < 0.5 ? 0.6 : -0.6;
                break;
            case Wave::Triangle:
                v = 4 * std::fabs(phase - 0.5) - 1;
                break;
            case Wave::Saw:
                v = (2 * phase - 1) * 0.7;
                break;
            case Wave::Noise:
                v = 0;
                break;
            }
            // xorshift: the same noise for the same seed.
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            double n = (noise / 4294967295.0) * 2 - 1;
            double mix = s.wave == Wave::Noise ? 1.0 : s.noise;
            v = v * (1 - mix) + n * mix;
            const double remaining = s.noteSeconds - t;
            double env = 1;
            if (s.attack > 0 && t < s.attack) env = t / s.attack;
            // Taking the lower value lets attack and release overlap in a very short note without
            // a jump.
            if (s.release > 0 && remaining < s.release) env = std::min(env, remaining / s.release);
            v *= std::clamp(env, 0.0, 1.0) * s.volume;
            out.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767)));
        }
    }
    return out;
}

} // namespace assetgen
