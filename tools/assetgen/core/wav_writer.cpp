/*
 * Lets libsndfile write and read sound files in a byte vector. The callbacks act on a Memory
 * passed as the user pointer, which stands in for a file with one shared read and write position;
 * encodeWav starts from an empty one, readSoundInfo from a copy of the given bytes.
 */
#include "core/wav_writer.h"

#include "engine/log.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace assetgen {
namespace {
struct Memory {
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t length(void* user) {
    return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes.size());
}

sf_count_t seek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<Memory*>(user);
    sf_count_t base = whence == SEEK_CUR   ? m->position
                      : whence == SEEK_END ? static_cast<sf_count_t>(m->bytes.size())
                                           : 0;
    // Stops at the start but may pass the end, where read gives 0 bytes and write grows the
    // buffer.
    m->position = std::max<sf_count_t>(0, base + offset);
    return m->position;
}

sf_count_t read(void* out, sf_count_t count, void* user) {
    auto* m = static_cast<Memory*>(user);
    sf_count_t size = static_cast<sf_count_t>(m->bytes.size());
    // Near the end fewer bytes come back: a size of 10 at position 8 with count 4 gives 2.
    sf_count_t n = std::clamp<sf_count_t>(size - m->position, 0, count);
    if (n > 0) std::memcpy(out, m->bytes.data() + m->position, static_cast<size_t>(n));
    m->position += n;
    return n;
}

sf_count_t write(const void* in, sf_count_t count, void* user) {
    auto* m = static_cast<Memory*>(user);
    size_t end = static_cast<size_t>(m->position + count);
    // Grows but never shrinks, so going back to rewrite the header leaves the samples after it in
    // place.
    if (end > m->bytes.size()) m->bytes.resize(end);
    std::memcpy(m->bytes.data() + m->position, in, static_cast<size_t>(count));
    m->position += count;
    return count;
}

sf_count_t tell(void* user) {
    return static_cast<Memory*>(user)->position;
}

SF_VIRTUAL_IO io() {
    return SF_VIRTUAL_IO{length, seek, read, write, tell};
}
} // namespace

std::vector<uint8_t> encodeWav(const std::vector<int16_t>& samples, int sampleRate) {
    Memory memory;
    SF_VIRTUAL_IO vio = io();
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open_virtual(&vio, SFM_WRITE, &info, &memory);
    if (!file) {
        ENG_ERROR("assetgen", "cannot write a sound: %s", sf_strerror(nullptr));
        return {};
    }
    sf_count_t written =
        sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    // Closing completes the header through the callbacks, so the bytes must not be taken before
    // it.
    sf_close(file);
    if (written != static_cast<sf_count_t>(samples.size())) return {};
    return std::move(memory.bytes);
}

bool readSoundInfo(const std::vector<uint8_t>& bytes, int64_t* frames, int* sampleRate) {
    Memory memory{bytes, 0};
    SF_VIRTUAL_IO vio = io();
    // libsndfile wants the format zeroed before it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&vio, SFM_READ, &info, &memory);
    if (!file) return false;
    sf_close(file);
    if (frames) *frames = info.frames;
    if (sampleRate) *sampleRate = info.samplerate;
    // A readable file without frames gives false too, with the outputs already set.
    return info.frames > 0;
}

} // namespace assetgen
