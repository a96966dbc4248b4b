/*
 * Plays sounds as entries in a table of timed instances, with the engine clock and not a device
 * deciding where a sound is and when it ends. Playing resolves the name to a full path, takes the
 * clip from the cache or loads it, records an instance and then tells the output. Later calls look
 * the instance up by number, and an unknown number is ignored or gets a neutral answer. The tick
 * promotes new instances, removes those past their end and only then runs their finish callbacks.
 */
#include "engine/audio_engine.h"

#include "engine/audio_clip.h"
#include "engine/clock.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/recording_audio_output.h"

#include <algorithm>

namespace eng {
namespace {

constexpr const char* kTag = "AudioEngine";

float clampVolume(float v) {
    return v >= 0 ? (v <= 1 ? v : 1) : 0;
} // NaN gives 0

int64_t now() {
    return Clock::instance().nowMicros();
}

} // namespace

AudioEngine& AudioEngine::instance() {
    static AudioEngine engine;
    return engine;
}

AudioEngine::AudioEngine(const FileUtils* files)
    : files_(files ? files : &FileUtils::instance()),
      output_(std::make_shared<RecordingAudioOutput>()) {}

AudioEngine::~AudioEngine() = default;

// Instances already live are not announced to the new output: it hears only what happens to them
// from here on.
void AudioEngine::setOutput(std::shared_ptr<AudioOutput> output) {
    output_ = output ? std::move(output) : std::make_shared<RecordingAudioOutput>();
}

// ---- clips ---------------------------------------------------------------------

std::shared_ptr<const AudioClip> AudioEngine::clipFor(std::string_view file, std::string& path,
                                                      std::string& why) {
    // The cache is keyed by full path, so two names that resolve to the same file share one clip.
    // A failed load is not remembered, and the next attempt tries the file again.
    path = files_->fullPathForFilename(file);
    if (path.empty()) {
        why = "not found";
        return nullptr;
    }
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    auto clip = AudioClip::load(path, *files_, &why);
    if (clip) cache_.emplace(path, clip);
    return clip;
}

bool AudioEngine::preload(std::string_view file) {
    std::string path, why;
    if (clipFor(file, path, why)) return true;
    ENG_WARN(kTag, "cannot preload %.*s: %s", static_cast<int>(file.size()), file.data(),
             why.c_str());
    return false;
}

bool AudioEngine::isCached(std::string_view file) const {
    std::string path = files_->fullPathForFilename(file);
    return !path.empty() && cache_.count(path) > 0;
}

void AudioEngine::uncache(std::string_view file) {
    std::string path = files_->fullPathForFilename(file);
    // Numbers are gathered first because stopInstance() erases from the map this loop walks.
    std::vector<int> doomed;
    for (const auto& [id, inst] : instances_)
        if (inst.file == file || (!path.empty() && inst.path == path)) doomed.push_back(id);
    for (int id : doomed)
        stopInstance(id);
    for (auto it = cache_.begin(); it != cache_.end();) {
        // The clip's name is compared too, so an entry can still match when the file no longer
        // resolves and `path` is empty.
        if (it->first == path || it->second->name() == file)
            it = cache_.erase(it);
        else
            ++it;
    }
}

void AudioEngine::uncacheAll() {
    stopAll();
    cache_.clear();
}

// ---- instances -------------------------------------------------------------------

AudioEngine::Instance* AudioEngine::find(int id) {
    auto it = instances_.find(id);
    return it == instances_.end() ? nullptr : &it->second;
}

const AudioEngine::Instance* AudioEngine::find(int id) const {
    auto it = instances_.find(id);
    return it == instances_.end() ? nullptr : &it->second;
}

// With 2 s in positionBase and a resume at clock 10 s, the answer at 11 s is 3 s. A paused
// instance has only its base.
int64_t AudioEngine::position(const Instance& inst) const {
    return inst.positionBase + (inst.state == AudioState::Paused ? 0 : now() - inst.since);
}

int AudioEngine::play(std::string_view file, bool loop, float volume, bool underMaster) {
    // Tested before the file is touched, so a refused play uses up no number and loads nothing.
    if (instances_.size() >= static_cast<size_t>(kMaxInstances)) {
        ENG_WARN(kTag, "cannot play %.*s: %d sounds already play", static_cast<int>(file.size()),
                 file.data(), kMaxInstances);
        return kInvalidId;
    }
    std::string path, why;
    auto clip = clipFor(file, path, why);
    if (!clip) {
        ENG_WARN(kTag, "cannot play %.*s: %s", static_cast<int>(file.size()), file.data(),
                 why.c_str());
        return kInvalidId;
    }
    int id = nextId_++;
    Instance& inst = instances_[id];
    inst.file = std::string(file);
    inst.path = std::move(path);
    inst.clip = clip;
    inst.loop = loop;
    inst.volume = clampVolume(volume);
    inst.masterFactor = underMaster ? master_ : 1.0f;
    // The cap of 1e9 seconds gives 1e15 micros, well inside int64_t, so a header claiming an
    // absurd length cannot overflow the conversion.
    inst.durationMicros = static_cast<int64_t>(std::min(clip->duration(), 1e9) * 1e6);
    // Time runs from here, while the instance is still initialising, not from the first update.
    inst.since = now();

    AudioVoiceStart start;
    start.id = id;
    start.file = inst.file;
    start.clip = std::move(clip);
    start.loop = loop;
    start.volume = inst.volume * inst.masterFactor;
    output_->voiceStarted(start);
    return id;
}

void AudioEngine::stopInstance(int id) {
    // Erasing drops the finish callback with the instance, which is why a stop by code never runs
    // it. The output is told only if the number was live, so a second stop does nothing.
    if (instances_.erase(id)) output_->voiceStopped(id, AudioStopReason::Stopped);
}

void AudioEngine::stop(int id) {
    stopInstance(id);
}

void AudioEngine::stopAll() {
    stopAllExcept({});
}

void AudioEngine::stopAllExcept(const std::vector<int>& keep) {
    std::vector<int> doomed;
    for (const auto& entry : instances_)
        if (std::find(keep.begin(), keep.end(), entry.first) == keep.end())
            doomed.push_back(entry.first);
    for (int id : doomed)
        stopInstance(id);
}

void AudioEngine::pause(int id) {
    Instance* inst = find(id);
    if (!inst || inst->state == AudioState::Paused) return;
    // The elapsed time is banked before the state changes: position() leaves out the running part
    // once the state is Paused, so the other order would lose it.
    inst->positionBase = position(*inst);
    inst->state = AudioState::Paused;
    output_->voicePaused(id);
}

void AudioEngine::resume(int id) {
    Instance* inst = find(id);
    if (!inst || inst->state != AudioState::Paused) return;
    // Restarts the running part, so the time spent paused is not counted. The state becomes
    // Playing even if the pause came before the first update.
    inst->since = now();
    inst->state = AudioState::Playing;
    output_->voiceResumed(id);
}

void AudioEngine::pauseAll() {
    for (int id : instances())
        pause(id);
}

void AudioEngine::resumeAll() {
    // This also resumes instances that were paused one by one, since nothing records how a pause
    // came about.
    for (int id : instances())
        resume(id);
}

AudioState AudioEngine::state(int id) const {
    const Instance* inst = find(id);
    return inst ? inst->state : AudioState::None;
}

bool AudioEngine::isLoop(int id) const {
    const Instance* inst = find(id);
    return inst && inst->loop;
}

void AudioEngine::setLoop(int id, bool loop) {
    Instance* inst = find(id);
    if (!inst || inst->loop == loop) return;
    // Leaving a loop goes on from the place in the current round.
    if (inst->loop && inst->durationMicros > 0) {
        // A 3 s clip looped for 7.5 s goes on from 1.5 s; with 7.5 s kept, the next update would
        // find it past its end. It is read before `since` moves, because position() depends on
        // both.
        inst->positionBase = position(*inst) % inst->durationMicros;
        inst->since = now();
    }
    inst->loop = loop;
}

float AudioEngine::volume(int id) const {
    const Instance* inst = find(id);
    return inst ? inst->volume : 0.0f;
}

float AudioEngine::heardVolume(int id) const {
    const Instance* inst = find(id);
    return inst ? inst->volume * inst->masterFactor : 0.0f;
}

// `before` is the heard volume taken ahead of the change. Under a master factor of 0, moving the
// instance volume from 0.5 to 0.8 still gives 0, so the output is not told.
void AudioEngine::notifyVolume(int id, const Instance& inst, float before) {
    float heard = inst.volume * inst.masterFactor;
    if (heard != before) output_->voiceVolumeChanged(id, heard);
}

void AudioEngine::setVolume(int id, float volume) {
    Instance* inst = find(id);
    if (!inst) return;
    float before = inst->volume * inst->masterFactor;
    inst->volume = clampVolume(volume);
    notifyVolume(id, *inst, before);
}

void AudioEngine::setMasterEffectVolume(float volume, int excludedId) {
    master_ = clampVolume(volume);
    for (auto& [id, inst] : instances_) {
        // The excluded instance keeps the factor it had, which need not be 1.
        if (id == excludedId) continue;
        float before = inst.volume * inst.masterFactor;
        inst.masterFactor = master_;
        notifyVolume(id, inst, before);
    }
}

float AudioEngine::duration(int id) const {
    const Instance* inst = find(id);
    return inst ? static_cast<float>(inst->clip->duration()) : kTimeUnknown;
}

float AudioEngine::currentTime(int id) const {
    const Instance* inst = find(id);
    if (!inst) return kTimeUnknown;
    int64_t pos = position(*inst);
    // A zero length is handled first because the remainder below would divide by it. A sound that
    // does not loop can run past its end until the next update removes it, so its time is held at
    // the duration.
    if (inst->durationMicros <= 0)
        pos = 0;
    else if (inst->loop)
        pos %= inst->durationMicros;
    else
        pos = std::min(pos, inst->durationMicros);
    return static_cast<float>(static_cast<double>(pos) / 1e6);
}

bool AudioEngine::setCurrentTime(int id, float seconds) {
    Instance* inst = find(id);
    // Written as !(seconds >= 0) so that NaN is refused along with negatives. Exactly the duration
    // is accepted.
    if (!inst || !(seconds >= 0) || static_cast<double>(seconds) > inst->clip->duration())
        return false;
    inst->positionBase = static_cast<int64_t>(static_cast<double>(seconds) * 1e6);
    // For a paused instance only the base counts; resume() sets `since` again.
    inst->since = now();
    output_->voiceSeeked(id, seconds);
    return true;
}

void AudioEngine::setFinishCallback(int id, FinishCallback callback) {
    if (Instance* inst = find(id)) inst->onFinish = std::move(callback);
}

std::vector<int> AudioEngine::instances() const {
    std::vector<int> ids;
    ids.reserve(instances_.size());
    for (const auto& entry : instances_)
        ids.push_back(entry.first);
    return ids;
}

// ---- the tick ----------------------------------------------------------------------

void AudioEngine::update() {
    // A finish callback that calls update() returns here, so ticks do not nest.
    if (updating_) return;
    updating_ = true;
    std::vector<int> finished;
    for (auto& [id, inst] : instances_) {
        // An instance can become playing and finish in the same pass, as a clip of zero length
        // does.
        if (inst.state == AudioState::Initialising) inst.state = AudioState::Playing;
        if (!inst.loop && inst.state == AudioState::Playing &&
            position(inst) >= inst.durationMicros)
            finished.push_back(id);
    }
    // Removed first, called after: a callback may play, stop or query freely.
    std::vector<std::pair<Instance, int>> ended;
    for (int id : finished) {
        // Taking the whole node out keeps the file name and callback alive after the instance has
        // left the table. It also frees the slot, so a callback can play another sound even if the
        // table was full before this tick.
        auto node = instances_.extract(id);
        output_->voiceStopped(id, AudioStopReason::Finished);
        ended.emplace_back(std::move(node.mapped()), id);
    }
    // The ended instances have all left the table by now, so a callback that asks about another
    // one from this tick gets AudioState::None.
    for (auto& [inst, id] : ended)
        if (inst.onFinish) inst.onFinish(id, inst.file);
    updating_ = false;
}

} // namespace eng
