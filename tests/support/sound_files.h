#pragma once
// Writes small sound files for tests, in any container the sound library
// knows, whatever the file's name says.
#include <string>

namespace testsupport {

enum class SoundFormat { Wav, Flac, Ogg, Mp3 };

// A tone of `seconds` (a sine of `frequency` Hz, or a constant level when the
// frequency is 0) at `level` in [-1, 1]. False when it could not be written.
bool writeSound(const std::string& path, double seconds, int sampleRate = 22050, int channels = 1,
                SoundFormat format = SoundFormat::Wav, double level = 0.5, double frequency = 440);

} // namespace testsupport
