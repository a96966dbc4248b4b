/*
 * Counts started voices and remembers their files, passes each voice event on to an optional next
 * output, and decides whether a played file is the one a script names. A caller takes startCount()
 * as a mark, lets the game run, then asks startedSince() for what began after it. One mutex guards
 * the count and the deque, so a reader sees them agree.
 */
#include "host/sound_log.h"

#include "data/sound_template.h"

namespace host {

void SoundLog::voiceStarted(const eng::AudioVoiceStart& start) {
    {
        std::lock_guard lock(mutex_);
        ++starts_;
        recent_.push_back(start.file);
        if (recent_.size() > kCapacity) recent_.pop_front();
    }
    // Forwarded after the lock is released, so the next output's work does not hold up readers of
    // the log.
    if (next_) next_->voiceStarted(start);
}

void SoundLog::voiceStopped(int id, eng::AudioStopReason reason) {
    if (next_) next_->voiceStopped(id, reason);
}
void SoundLog::voicePaused(int id) {
    if (next_) next_->voicePaused(id);
}
void SoundLog::voiceResumed(int id) {
    if (next_) next_->voiceResumed(id);
}
void SoundLog::voiceVolumeChanged(int id, float volume) {
    if (next_) next_->voiceVolumeChanged(id, volume);
}
void SoundLog::voiceSeeked(int id, double seconds) {
    if (next_) next_->voiceSeeked(id, seconds);
}

uint64_t SoundLog::startCount() const {
    std::lock_guard lock(mutex_);
    return starts_;
}

std::vector<std::string> SoundLog::startedSince(uint64_t mark) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    if (mark >= starts_) return out;
    // With 13 starts and mark 10, wanted is 3 and the last three entries are copied; with 5000
    // starts and mark 0, only the 4096 kept ones come back.
    uint64_t wanted = starts_ - mark;
    size_t first = wanted >= recent_.size() ? 0 : recent_.size() - static_cast<size_t>(wanted);
    out.assign(recent_.begin() + static_cast<long>(first), recent_.end());
    return out;
}

namespace {

bool sameFile(std::string_view played, std::string_view wanted) {
    if (played == wanted) return true;
    // The slash test lets "a/bell.ogg" match "bell.ogg" but keeps "doorbell.ogg" out.
    return played.size() > wanted.size() && played.ends_with(wanted) &&
           played[played.size() - wanted.size() - 1] == '/';
}

} // namespace

bool soundMatches(std::string_view played, std::string_view wanted) {
    if (wanted.empty()) return false;
    if (sameFile(played, wanted)) return true;
    if (wanted.find(':') == std::string_view::npos) return false;
    // A sound key: the files of its row, or the file the naming rule gives.
    for (const SoundTemplate& row : SoundTemplate::tableRows()) {
        if (row.key != wanted) continue;
        for (const std::string& file : SoundTemplate::splitFiles(row.files))
            if (sameFile(played, file)) return true;
        // A row's own list is final; the naming rule below serves only keys that have no row.
        return false;
    }
    return sameFile(played, SoundTemplate::fileForKey(wanted));
}

} // namespace host
