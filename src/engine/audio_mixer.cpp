/*
 * Turns the voices the engine announces into mixed float samples for the device. The engine's
 * calls add, remove and adjust voices under the mutex that mix() also holds, so a change lands
 * between two buffers and not inside one. In mix(), a voice takes source frames through next(),
 * which decodes in chunks and fits the channel count, and steps between neighbouring frames to
 * match the device's rate. A voice that runs out is only marked as ended; it leaves the list when
 * the engine stops it.
 */
#include "engine/audio_mixer.h"

#include "engine/audio_clip.h"

#include <algorithm>

namespace eng {

// Playback state of one instance. `a` and `b` hold usable frames only while `primed`, and `chunk`
// has unread frames from chunkAt up to chunkFrames.
struct AudioMixer::Voice {
    int id = -1;
    std::shared_ptr<const AudioClip> clip;
    std::unique_ptr<AudioDecoder> decoder;
    bool loop = false;
    bool paused = false;
    bool ended = false;
    float volume = 1;
    double step = 1;          // source frames per device frame
    double frac = 0;          // between `a` and `b`
    std::vector<float> a, b;  // two neighbouring source frames, in device channels
    std::vector<float> chunk; // decoded source frames
    size_t chunkFrames = 0, chunkAt = 0;
    bool primed = false;

    // The next source frame, converted to `channels`, or false at the end.
    bool next(std::vector<float>& frame, int channels) {
        const int src = clip->channels();
        if (chunkAt >= chunkFrames) {
            constexpr int64_t kChunk = 1024;
            chunk.resize(static_cast<size_t>(kChunk * src));
            chunkFrames = static_cast<size_t>(decoder->read(chunk.data(), kChunk));
            chunkAt = 0;
            // A loop wraps inside the stream, so the frame after the last is the first and mix()
            // interpolates across the seam.
            if (chunkFrames == 0 && loop && decoder->seek(0))
                chunkFrames = static_cast<size_t>(decoder->read(chunk.data(), kChunk));
            if (chunkFrames == 0) return false;
        }
        const float* in = chunk.data() + chunkAt * static_cast<size_t>(src);
        ++chunkAt;
        frame.assign(static_cast<size_t>(channels), 0.0f);
        if (src == channels) {
            std::copy(in, in + src, frame.begin());
        } else if (src == 1) {
            std::fill(frame.begin(), frame.end(), in[0]);
        } else if (channels == 1) {
            // Averaged and not just summed, so the mono sample stays within the range of its
            // inputs.
            float sum = 0;
            for (int c = 0; c < src; ++c)
                sum += in[c];
            frame[0] = sum / static_cast<float>(src);
        } else {
            // Extra device channels repeat the last source channel, and extra source channels are
            // dropped: stereo on four channels gives L, R, R, R.
            for (int c = 0; c < channels; ++c)
                frame[static_cast<size_t>(c)] = in[std::min(c, src - 1)];
        }
        return true;
    }
};

AudioMixer::AudioMixer(int sampleRate, int channels)
    : sampleRate_(sampleRate > 0 ? sampleRate : 44100), channels_(std::clamp(channels, 1, 8)) {}

AudioMixer::~AudioMixer() = default;

// Callers hold mutex_, since this walks the list that mix() reads.
AudioMixer::Voice* AudioMixer::find(int id) {
    for (auto& v : voices_)
        if (v->id == id) return v.get();
    return nullptr;
}

void AudioMixer::voiceStarted(const AudioVoiceStart& start) {
    if (!start.clip) return;
    auto voice = std::make_unique<Voice>();
    voice->id = start.id;
    voice->clip = start.clip;
    voice->decoder = start.clip->openDecoder();
    // No voice is added in this case, and later calls for the number find nothing and do nothing.
    if (!voice->decoder) return;
    voice->loop = start.loop;
    voice->volume = start.volume;
    // A 22050 Hz clip on a 44100 Hz device steps by 0.5, so a source frame spans two device
    // frames.
    voice->step = static_cast<double>(start.clip->sampleRate()) / sampleRate_;
    // Locked only now, so the device thread does not wait while the decoder is opened.
    std::lock_guard lock(mutex_);
    voices_.push_back(std::move(voice));
}

void AudioMixer::voiceStopped(int id, AudioStopReason) {
    // Declared outside the locked block so that the voice and its decoder are destroyed after the
    // mutex is released.
    std::unique_ptr<Voice> gone;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(voices_.begin(), voices_.end(),
                               [id](const auto& v) { return v->id == id; });
        if (it == voices_.end()) return;
        gone = std::move(*it);
        voices_.erase(it);
    }
}

void AudioMixer::voicePaused(int id) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(id)) v->paused = true;
}

void AudioMixer::voiceResumed(int id) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(id)) v->paused = false;
}

void AudioMixer::voiceVolumeChanged(int id, float volume) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(id)) v->volume = volume;
}

void AudioMixer::voiceSeeked(int id, double seconds) {
    std::lock_guard lock(mutex_);
    Voice* v = find(id);
    if (!v) return;
    v->decoder->seek(static_cast<int64_t>(seconds * v->clip->sampleRate()));
    // Frames decoded from the old place are discarded and the next mix() primes `a` and `b` again.
    // Clearing `ended` lets a voice that had run out sound once more.
    v->chunkFrames = v->chunkAt = 0;
    v->primed = false;
    v->ended = false;
    v->frac = 0;
}

size_t AudioMixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

void AudioMixer::mix(float* out, int frames) {
    const size_t channels = static_cast<size_t>(channels_);
    std::fill(out, out + static_cast<size_t>(frames) * channels, 0.0f);
    std::lock_guard lock(mutex_);
    for (auto& vp : voices_) {
        Voice& v = *vp;
        if (v.paused || v.ended) continue;
        if (!v.primed) {
            if (!v.next(v.a, channels_)) {
                v.ended = true;
                continue;
            }
            // A clip of one frame has no neighbour, so it is interpolated with itself.
            if (!v.next(v.b, channels_)) v.b = v.a;
            v.primed = true;
        }
        for (int f = 0; f < frames && !v.ended; ++f) {
            float t = static_cast<float>(v.frac);
            float* o = out + static_cast<size_t>(f) * channels;
            // With a = 0.2, b = 0.6 and t = 0.25 the sample is 0.3 before the volume is applied.
            for (size_t c = 0; c < channels; ++c)
                o[c] += (v.a[c] + (v.b[c] - v.a[c]) * t) * v.volume;
            v.frac += v.step;
            // One device frame can pass several source frames: at step 2.5 from frac 0, two are
            // consumed and 0.5 carries over, into the next buffer if need be.
            while (v.frac >= 1.0) {
                v.frac -= 1.0;
                std::swap(v.a, v.b);
                if (!v.next(v.b, channels_)) {
                    v.ended = true;
                    break;
                }
            }
        }
    }
    // Clamped after the sum, because voices that are in range alone can add up beyond it.
    for (size_t i = 0; i < static_cast<size_t>(frames) * channels; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace eng
