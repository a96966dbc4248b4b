/*
 * Keeps an encoded sound in memory and decodes it to float samples through libsndfile. fromBytes
 * opens the bytes once to check the format and find the length, then closes them again;
 * openDecoder later opens them anew for playback. Decoders share the bytes but have their own read
 * position, so several can play one clip independently.
 */
#include "engine/audio_clip.h"

#include "engine/file_utils.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace eng {

struct AudioClip::Data {
    std::string bytes;
};

// libsndfile keeps the address of this object as its user pointer, so it lives on the heap and is
// handed on by unique_ptr, never copied. The shared data keeps the bytes alive even when the clip
// is gone.
struct AudioDecoder::State {
    std::shared_ptr<const AudioClip::Data> data;
    sf_count_t position = 0;
    SF_VIRTUAL_IO io{};
    SNDFILE* file = nullptr;
};

namespace {

// The sound library reads the in-memory bytes through these.
sf_count_t ioLength(void* user) {
    return static_cast<sf_count_t>(static_cast<AudioDecoder::State*>(user)->data->bytes.size());
}

// In 100 bytes, an offset of -10 from the end lands on 90. A target before the start is refused
// and leaves the position alone; one past the end is accepted, and ioRead then returns 0.
sf_count_t ioSeek(sf_count_t offset, int whence, void* user) {
    auto* s = static_cast<AudioDecoder::State*>(user);
    sf_count_t size = static_cast<sf_count_t>(s->data->bytes.size());
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->position : size;
    sf_count_t target = base + offset;
    if (target < 0) return -1;
    s->position = target;
    return target;
}

sf_count_t ioRead(void* out, sf_count_t count, void* user) {
    auto* s = static_cast<AudioDecoder::State*>(user);
    sf_count_t size = static_cast<sf_count_t>(s->data->bytes.size());
    if (count <= 0 || s->position >= size) return 0;
    // Cuts the request to what is left: at position 90 of 100, asking for 64 bytes copies 10.
    sf_count_t n = std::min(count, size - s->position);
    std::memcpy(out, s->data->bytes.data() + s->position, static_cast<size_t>(n));
    s->position += n;
    return n;
}

sf_count_t ioWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t ioTell(void* user) {
    return static_cast<AudioDecoder::State*>(user)->position;
}

// Returns a state even when opening fails, so callers must check its file. The state has no
// destructor that closes the file; that falls to whoever holds it.
std::unique_ptr<AudioDecoder::State> openState(std::shared_ptr<const AudioClip::Data> data,
                                               SF_INFO& info) {
    auto state = std::make_unique<AudioDecoder::State>();
    state->data = std::move(data);
    state->io = SF_VIRTUAL_IO{ioLength, ioSeek, ioRead, ioWrite, ioTell};
    // libsndfile wants the format field to be zero when opening for reading.
    std::memset(&info, 0, sizeof info);
    state->file = sf_open_virtual(&state->io, SFM_READ, &info, state.get());
    return state;
}

} // namespace

std::shared_ptr<const AudioClip> AudioClip::load(std::string_view name, const FileUtils& files,
                                                 std::string* error) {
    std::string path = files.fullPathForFilename(name);
    std::string bytes;
    if (path.empty()) {
        if (error) *error = "not found";
        return nullptr;
    }
    if (!files.readFile(path, bytes)) {
        if (error) *error = "cannot be read";
        return nullptr;
    }
    return fromBytes(std::string(name), std::move(bytes), error);
}

std::shared_ptr<const AudioClip> AudioClip::fromBytes(std::string name, std::string bytes,
                                                      std::string* error) {
    auto data = std::make_shared<Data>();
    data->bytes = std::move(bytes);
    SF_INFO info;
    auto state = openState(data, info);
    if (!state->file) {
        // No handle exists after a failed open; with null, libsndfile reports the error of that
        // open.
        if (error) *error = sf_strerror(nullptr);
        return nullptr;
    }
    int64_t frames = info.frames;
    // The channel limit also bounds the counting buffer below to 4096 * 64 floats.
    if (info.samplerate <= 0 || info.channels <= 0 || info.channels > 64) {
        sf_close(state->file);
        if (error) *error = "no usable sample rate or channel count";
        return nullptr;
    }
    if (frames < 0 || frames == std::numeric_limits<sf_count_t>::max()) {
        // The header does not say: count by decoding once.
        std::vector<float> buffer(4096 * static_cast<size_t>(info.channels));
        // Counts blocks until a read returns nothing: 10000 frames come as 4096, 4096 and 1808.
        // The file needs no rewind, as it is closed right after.
        frames = 0;
        for (sf_count_t n; (n = sf_readf_float(state->file, buffer.data(), 4096)) > 0;)
            frames += n;
    }
    sf_close(state->file);
    state->file = nullptr;

    std::shared_ptr<AudioClip> clip(new AudioClip);
    clip->name_ = std::move(name);
    clip->data_ = std::move(data);
    clip->sampleRate_ = info.samplerate;
    clip->channels_ = info.channels;
    clip->frames_ = frames;
    return clip;
}

std::unique_ptr<AudioDecoder> AudioClip::openDecoder() const {
    SF_INFO info;
    auto state = openState(data_, info);
    if (!state->file) return nullptr;
    std::unique_ptr<AudioDecoder> decoder(new AudioDecoder);
    // The decoder gets its state after the open has succeeded, which is why read and seek use
    // state_ without a null check.
    decoder->state_ = std::move(state);
    return decoder;
}

// Closing comes before the members are destroyed, since the library may still use the state and
// its callbacks until then.
AudioDecoder::~AudioDecoder() {
    if (state_ && state_->file) sf_close(state_->file);
}

// A frame is one sample per channel, so out needs frames * channels floats: 2048 for 1024 stereo
// frames. The end of the sound and a decoding error both return 0.
int64_t AudioDecoder::read(float* out, int64_t frames) {
    if (!state_->file || frames <= 0) return 0;
    sf_count_t n = sf_readf_float(state_->file, out, frames);
    return n > 0 ? n : 0;
}

// Counts frames, not bytes, from the start of the sound; sf_seek reports failure as -1.
bool AudioDecoder::seek(int64_t frame) {
    return state_->file && sf_seek(state_->file, frame, SEEK_SET) >= 0;
}

} // namespace eng
