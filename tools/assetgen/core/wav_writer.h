#pragma once
// WAV files (mono, 16-bit PCM) written through libsndfile, in memory.
#include <cstdint>
#include <vector>

namespace assetgen {

// Empty on failure (with a log line).
std::vector<uint8_t> encodeWav(const std::vector<int16_t>& samples, int sampleRate);

// The number of frames and the sample rate of a sound file's bytes, read back
// through libsndfile (whatever its format); false when it cannot be read.
bool readSoundInfo(const std::vector<uint8_t>& bytes, int64_t* frames, int* sampleRate);

} // namespace assetgen
