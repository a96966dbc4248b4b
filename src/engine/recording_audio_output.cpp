/*
 * Keeps a timestamped log of what happens to audio voices, with a list of the voices currently
 * started. Each voice callback takes the mutex, builds an event and passes it to add(), which
 * completes it from the voice list and appends it. The queries take the same mutex and return
 * copies, so callers can read results while recording goes on.
 */
#include "engine/recording_audio_output.h"

#include "engine/clock.h"

#include <algorithm>

namespace eng {

const char* audioEventKindName(AudioEvent::Kind kind) {
    switch (kind) {
    case AudioEvent::Kind::Start:
        return "start";
    case AudioEvent::Kind::Stop:
        return "stop";
    case AudioEvent::Kind::End:
        return "end";
    case AudioEvent::Kind::Pause:
        return "pause";
    case AudioEvent::Kind::Resume:
        return "resume";
    case AudioEvent::Kind::Volume:
        return "volume";
    case AudioEvent::Kind::Seek:
        return "seek";
    }
    return "?";
}

// Takes no lock: the caller holds mutex_, and the pointer holds only until voices_ changes. With
// duplicate ids the earliest started voice is found.
const RecordingAudioOutput::Voice* RecordingAudioOutput::voice(int id) const {
    for (const auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

// Called with mutex_ held. An event whose id has no voice is still logged, just without the file
// and loop filled in.
void RecordingAudioOutput::add(AudioEvent event) {
    event.micros = Clock::instance().nowMicros();
    if (const Voice* v = voice(event.id)) {
        event.file = v->file;
        event.loop = v->loop;
        if (event.kind != AudioEvent::Kind::Volume) event.volume = v->volume;
    }
    // At capacity the oldest events go in a batch, so the front erase is not repeated on every
    // append: with capacity 100, the 101st event first drops 11, leaving 90 after the push.
    if (capacity_ > 0 && events_.size() >= capacity_)
        events_.erase(events_.begin(), events_.begin() + static_cast<long>(capacity_ / 10 + 1));
    events_.push_back(std::move(event));
}

void RecordingAudioOutput::voiceStarted(const AudioVoiceStart& start) {
    std::lock_guard lock(mutex_);
    // The voice goes in before add(), which looks it up to fill in the event.
    voices_.push_back({start.id, start.file, start.volume, start.loop});
    AudioEvent e;
    e.kind = AudioEvent::Kind::Start;
    e.id = start.id;
    add(std::move(e));
}

void RecordingAudioOutput::voiceStopped(int id, AudioStopReason reason) {
    std::lock_guard lock(mutex_);
    AudioEvent e;
    e.kind = reason == AudioStopReason::Finished ? AudioEvent::Kind::End : AudioEvent::Kind::Stop;
    e.id = id;
    // Logged before the erase, while the voice can still supply its file, loop and volume.
    add(std::move(e));
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; }),
        voices_.end());
}

void RecordingAudioOutput::voicePaused(int id) {
    std::lock_guard lock(mutex_);
    AudioEvent e;
    e.kind = AudioEvent::Kind::Pause;
    e.id = id;
    add(std::move(e));
}

void RecordingAudioOutput::voiceResumed(int id) {
    std::lock_guard lock(mutex_);
    AudioEvent e;
    e.kind = AudioEvent::Kind::Resume;
    e.id = id;
    add(std::move(e));
}

void RecordingAudioOutput::voiceVolumeChanged(int id, float volume) {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_)
        if (v.id == id) v.volume = volume;
    AudioEvent e;
    e.kind = AudioEvent::Kind::Volume;
    e.id = id;
    e.volume = volume;
    add(std::move(e));
}

void RecordingAudioOutput::voiceSeeked(int id, double seconds) {
    std::lock_guard lock(mutex_);
    AudioEvent e;
    e.kind = AudioEvent::Kind::Seek;
    e.id = id;
    e.seconds = seconds;
    add(std::move(e));
}

std::vector<AudioEvent> RecordingAudioOutput::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<AudioEvent> RecordingAudioOutput::eventsOf(AudioEvent::Kind kind,
                                                       std::string_view file) const {
    std::lock_guard lock(mutex_);
    std::vector<AudioEvent> out;
    // An empty file matches events of every file.
    for (const auto& e : events_)
        if (e.kind == kind && (file.empty() || e.file == file)) out.push_back(e);
    return out;
}

float RecordingAudioOutput::volumeOf(int id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = voice(id);
    // -1 marks an id with no current voice.
    return v ? v->volume : -1.0f;
}

// Paused voices are included, since only a stop removes one.
std::vector<int> RecordingAudioOutput::sounding() const {
    std::lock_guard lock(mutex_);
    std::vector<int> ids;
    for (const auto& v : voices_)
        ids.push_back(v.id);
    return ids;
}

void RecordingAudioOutput::clear() {
    std::lock_guard lock(mutex_);
    // Voices stay, so later events of those still playing keep their file names.
    events_.clear();
}

} // namespace eng
