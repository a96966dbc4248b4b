/*
 * Fills a buffer with one sine or constant level and writes it through libsndfile, picking
 * container and codec from the format argument, not from the path's extension.
 */
#include "support/sound_files.h"

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

namespace testsupport {

bool writeSound(const std::string& path, double seconds, int sampleRate, int channels,
                SoundFormat format, double level, double frequency) {
    std::error_code ec;
    // The error code keeps this from throwing; if the folder is still missing, sf_open below fails
    // and the result is false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    switch (format) {
    case SoundFormat::Wav:
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        break;
    case SoundFormat::Flac:
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        break;
    case SoundFormat::Ogg:
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        break;
    case SoundFormat::Mp3:
        info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        break;
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    // Rounded to the nearest frame: 0.1 s at 22050 Hz gives 2205.
    const auto frames = static_cast<size_t>(std::llround(seconds * sampleRate));
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    for (size_t f = 0; f < frames; ++f) {
        double v = frequency > 0
                       ? level * std::sin(2 * std::numbers::pi * frequency * double(f) / sampleRate)
                       : level;
        // Samples are interleaved: with two channels, frame 3 fills entries 6 and 7 with the same
        // value.
        for (int c = 0; c < channels; ++c)
            samples[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<float>(v);
    }
    bool ok = sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames)) ==
              static_cast<sf_count_t>(frames);
    // sf_close stands first so that the file is closed even after a short write.
    return sf_close(file) == 0 && ok;
}

} // namespace testsupport
