#pragma once
// A sound file held in memory, and decoders that read it as float samples.
//
// The format is found from the content (WAV, OGG, FLAC, MP3 ... whatever the
// sound library knows), never from the name, so "button.mp3" may hold a WAV.
// The header gives the length; samples are decoded only when a decoder reads
// them, so a clip that is only timed (no sound device) costs one header read.
// A clip is immutable once loaded and may be shared across threads; each
// decoder belongs to one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class FileUtils;
class AudioDecoder;

class AudioClip {
  public:
    // Reads the file through the file utilities (search paths apply). Null when
    // it is missing or not a sound; the reason goes to `error` when given.
    static std::shared_ptr<const AudioClip> load(std::string_view name, const FileUtils& files,
                                                 std::string* error = nullptr);
    // The same over bytes already in memory (`name` is only for messages).
    static std::shared_ptr<const AudioClip> fromBytes(std::string name, std::string bytes,
                                                      std::string* error = nullptr);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    int64_t frames() const { return frames_; }
    double duration() const { return static_cast<double>(frames_) / sampleRate_; }

    // A fresh decoder positioned at the first frame; null if the data cannot be read.
    std::unique_ptr<AudioDecoder> openDecoder() const;

    // Internal: the bytes shared with decoders.
    struct Data;

  private:
    AudioClip() = default;
    std::string name_;
    std::shared_ptr<const Data> data_;
    int sampleRate_ = 0;
    int channels_ = 0;
    int64_t frames_ = 0;
};

class AudioDecoder {
  public:
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Up to `frames` frames, interleaved in the clip's channels, into `out`;
    // answers how many were read (0 at the end).
    int64_t read(float* out, int64_t frames);
    // Moves to a frame; false when the data does not allow it.
    bool seek(int64_t frame);

    // Internal: the sound library's handle over the clip's bytes.
    struct State;

  private:
    friend class AudioClip;
    AudioDecoder() = default;
    std::unique_ptr<State> state_;
};

} // namespace eng
