/*
 * Plays one looping background track and a registry of named effects through the audio engine,
 * with one shared state for the track, the mute switches and the effect list. Names are resolved
 * to an index, and starting a sound first makes sure the engine's update runs each frame. The
 * track is muted by its own volume, effects by the master effect volume, and bulk stops of effects
 * spare the track. Fades run as scheduler jobs under keys given to the caller, and update the
 * shared state when they end on the track.
 */
#include "platform/kv_utils_sound.h"

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/scheduler.h"
#include "engine/user_defaults.h"
#include "platform/kv_utils_bridge.h"
#include "platform/kv_utils_strings.h"

#include <algorithm>
#include <set>
#include <utility>

namespace KVUtils {
namespace {

constexpr const char* kTag = "KVUtils";
constexpr const char* kMusicMuteKey = "isBGMusicMute";
constexpr const char* kEffectMuteKey = "isEffectMute";
constexpr const char* kFadeKeyPrefix = "_effectTimer";
// Float frame times add up to a hair under a whole duration.
constexpr double kFadeEpsilon = 1e-6;

// Scheduler targets: one for the per-frame audio update, one for the fades
// (so forgetting the fades never touches the update).
class SoundTarget : public eng::Ref {};

struct SoundState {
    int bgId = eng::AudioEngine::kInvalidId;
    std::string bgFile;
    // True from a start to a stop; pausing does not clear it, nor does a play that yields no id.
    bool bgPlaying = false;
    // The wanted volume, not the heard one: it keeps its value while the track is muted, so that
    // unmuting can give it back.
    float bgVolume = 1.0f;
    int musicMute = -1; // -1: not read from the store yet
    int effectMute = -1;
    // One list of pairs, so removing an entry can never leave a name paired
    // with another entry's file.
    std::vector<std::pair<std::string, std::string>> effects;
    int fadeCounter = 0;
    bool handlersInstalled = false;
};

SoundState& state() {
    static SoundState s;
    return s;
}

eng::AudioEngine& audio() {
    return eng::AudioEngine::instance();
}

eng::Scheduler& scheduler() {
    return eng::Director::instance().scheduler();
}

// Never destroyed: the scheduler may still look at them during exit.
SoundTarget& pumpTarget() {
    static SoundTarget* target = new SoundTarget;
    return *target;
}

SoundTarget& fadeTarget() {
    static SoundTarget* target = new SoundTarget;
    return *target;
}

// The audio engine learns of natural ends only when updated; make sure the
// frame does it (again after somebody dropped every update). Updating twice in
// one frame changes nothing.
void ensureAudioUpdate() {
    if (!state().handlersInstalled) {
        state().handlersInstalled = true;
        setIncomingSoundHandlers(silenceAllSound, restoreAllSound);
    }
    SoundTarget& target = pumpTarget();
    if (scheduler().hasUpdate(&target)) return;
    scheduler().scheduleUpdate(&target, eng::kPrioritySystem + 1,
                               [](float) { eng::AudioEngine::instance().update(); });
}

int readSwitch(const char* key) {
    // A missing key reads as 0, and a stored value other than 1 counts as not muted.
    return eng::UserDefaults::instance().getIntegerForKey(key, 0) == 1 ? 1 : 0;
}

void storeSwitch(const char* key, bool on) {
    eng::UserDefaults& store = eng::UserDefaults::instance();
    store.setIntegerForKey(key, on ? 1 : 0);
    if (!store.flush()) ENG_WARN(kTag, "%s: %s", key, "could not be written to the store");
}

bool hasBackgroundInstance() {
    return state().bgId != eng::AudioEngine::kInvalidId;
}

int playIndex(int index, bool loop, float volume, bool force) {
    SoundState& s = state();
    // A name that was not found arrives here as -1 and ends as an invalid id, so the callers need
    // no check of their own.
    if (index < 0 || index >= static_cast<int>(s.effects.size()))
        return eng::AudioEngine::kInvalidId;
    ensureAudioUpdate();
    // The master volume belongs to the audio engine, which has not heard of a mute read from the
    // store, so it is set to 0 before the sound starts. The effect is still started and its id
    // returned.
    if (!force && getIsEffectMute()) audio().setMasterEffectVolume(0.0f, s.bgId);
    // A forced effect stands outside the master effect volume, so it is heard
    // while effects are muted.
    return audio().play(s.effects[static_cast<size_t>(index)].second, loop, volume, !force);
}

} // namespace

// ---- mute switches ----------------------------------------------------------------

bool getIsBGMusicMute() {
    SoundState& s = state();
    if (s.musicMute < 0) s.musicMute = readSwitch(kMusicMuteKey);
    return s.musicMute == 1;
}

bool getIsEffectMute() {
    SoundState& s = state();
    if (s.effectMute < 0) s.effectMute = readSwitch(kEffectMuteKey);
    return s.effectMute == 1;
}

void setIsBGMusicMute(bool mute) {
    if (getIsBGMusicMute() == mute) return;
    SoundState& s = state();
    s.musicMute = mute ? 1 : 0;
    storeSwitch(kMusicMuteKey, mute);
    // The track runs on in silence: with a wanted volume of 0.6, muting sends 0 and unmuting sends
    // 0.6.
    if (s.bgPlaying && hasBackgroundInstance()) audio().setVolume(s.bgId, mute ? 0.0f : s.bgVolume);
}

void setIsEffectMute(bool mute) {
    if (getIsEffectMute() == mute) return;
    SoundState& s = state();
    s.effectMute = mute ? 1 : 0;
    storeSwitch(kEffectMuteKey, mute);
    audio().setMasterEffectVolume(mute ? 0.0f : 1.0f, s.bgId);
}

// ---- background track -------------------------------------------------------------

int playBackgroundMusic(const std::string& file, float volume) {
    SoundState& s = state();
    ensureAudioUpdate();
    // Asking for the track already held, paused or playing, returns its id and leaves volume and
    // pause as they are. One whose instance has gone is started afresh.
    if (hasBackgroundInstance() && s.bgFile == file &&
        audio().state(s.bgId) != eng::AudioState::None)
        return s.bgId;
    s.bgFile = file;
    s.bgPlaying = true;
    s.bgVolume = volume;
    // The old instance is stopped first, so two tracks do not sound together. A muted start plays
    // at 0, with the wanted volume already noted above.
    if (hasBackgroundInstance()) audio().stop(s.bgId);
    s.bgId = audio().play(file, true, getIsBGMusicMute() ? 0.0f : volume, false);
    return s.bgId;
}

void stopBackgroundMusic() {
    SoundState& s = state();
    if (hasBackgroundInstance()) audio().stop(s.bgId);
    s.bgId = eng::AudioEngine::kInvalidId;
    s.bgFile.clear();
    s.bgPlaying = false;
}

void pauseBackgroundMusic() {
    if (hasBackgroundInstance()) audio().pause(state().bgId);
}

void resumeBackgroundMusic() {
    if (hasBackgroundInstance()) audio().resume(state().bgId);
}

void setBackgroundMusicVolume(float volume) {
    SoundState& s = state();
    s.bgVolume = volume;
    // While muted or without a track the value is only noted; unmuting a track applies it, but the
    // next start brings its own.
    if (!getIsBGMusicMute() && hasBackgroundInstance()) audio().setVolume(s.bgId, volume);
}

float getBackgroundMusicVolume() {
    return state().bgVolume;
}

int getBackgroundMusicId() {
    return state().bgId;
}

bool isBackgroundMusicPlaying() {
    return state().bgPlaying;
}

// ---- the effect registry ----------------------------------------------------------

std::string getEffectKeyByFileName(const std::string& file) {
    size_t slash = file.rfind('/');
    // The folder is cut off first, so a dot in a folder name is not taken for the suffix:
    // v1.2/click gives click, and sound/a.b.mp3 gives a.b.
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    size_t dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

void addEffect(const std::string& name, const std::string& file) {
    if (!eng::FileUtils::instance().isFileExist(file)) {
        ENG_WARN(kTag, "WARNING addEffect: Not found sound file: %s", file.c_str());
        return;
    }
    // A name may be registered twice: lookups by name find the earliest entry, and the later one
    // is reached only by its index.
    state().effects.emplace_back(name, file);
    audio().preload(file);
}

void addEffect(const std::string& file) {
    addEffect(getEffectKeyByFileName(file), file);
}

void addEffectOnce(const std::string& file) {
    if (getEffectIndexByKey(getEffectKeyByFileName(file)) < 0) addEffect(file);
}

int getEffectIndexByKey(const std::string& name) {
    const auto& effects = state().effects;
    for (size_t i = 0; i < effects.size(); ++i)
        if (effects[i].first == name) return static_cast<int>(i);
    return -1;
}

std::string getEffectFileNameByKey(const std::string& name) {
    int index = getEffectIndexByKey(name);
    return index < 0 ? std::string() : state().effects[static_cast<size_t>(index)].second;
}

std::vector<std::pair<std::string, std::string>> registeredEffects() {
    return state().effects;
}

// ---- playing effects --------------------------------------------------------------

int playEffect(const std::string& name, bool loop, float volume) {
    return playIndex(getEffectIndexByKey(name), loop, volume, false);
}

int playEffectForce(const std::string& name, bool loop, float volume) {
    return playIndex(getEffectIndexByKey(name), loop, volume, true);
}

int playEffectByIndex(int index, bool loop, float volume) {
    return playIndex(index, loop, volume, false);
}

int playEffectForceByIndex(int index, bool loop, float volume) {
    return playIndex(index, loop, volume, true);
}

void stopEffect(int id) {
    audio().stop(id);
}

void pauseEffect(int id) {
    audio().pause(id);
}

void resumeEffect(int id) {
    audio().resume(id);
}

bool isEffectPlaying(int id) {
    eng::AudioState st = audio().state(id);
    return st == eng::AudioState::Playing || st == eng::AudioState::Initialising;
}

bool isEffectPlayingOrPaused(int id) {
    return audio().state(id) != eng::AudioState::None;
}

float getEffectVolume(int id) {
    return audio().volume(id);
}

void setEffectVolume(int id, float volume) {
    audio().setVolume(id, volume);
}

float getEffectDuration(int id) {
    return audio().duration(id);
}

void setEffectFinishCallback(int id, eng::AudioEngine::FinishCallback callback) {
    // Natural ends are noticed only in the update, so without it the callback would not come for
    // them.
    ensureAudioUpdate();
    audio().setFinishCallback(id, std::move(callback));
}

void stopAllEffect() {
    stopAllEffectExcept(std::vector<int>{});
}

void stopAllEffectExcept(const std::vector<int>& ids) {
    std::vector<int> keep = ids;
    if (hasBackgroundInstance()) keep.push_back(state().bgId);
    audio().stopAllExcept(keep);
}

void clearAllEffectExcept(const std::vector<std::string>& files) {
    SoundState& s = state();
    // A set, because several names may share a file. Entries are judged by file, so all names of a
    // dropped file go together and none is left pointing at an uncached sound.
    std::set<std::string> dropped;
    auto kept = [&files](const std::string& file) {
        return std::find(files.begin(), files.end(), file) != files.end();
    };
    std::erase_if(s.effects, [&](const std::pair<std::string, std::string>& entry) {
        if (kept(entry.second)) return false;
        dropped.insert(entry.second);
        return true;
    });
    for (const std::string& file : dropped) {
        // Uncaching stops the file's instances; the background track is spared.
        if (hasBackgroundInstance() && file == s.bgFile) continue;
        audio().uncache(file);
    }
}

void clearEffect() {
    clearAllEffectExcept(std::vector<std::string>{});
}

void clearAllEffect() {
    clearAllEffectExcept(std::vector<std::string>{});
}

void releaseEffect(const std::string& file) {
    audio().uncache(file);
}

void releaseEffectByKey(const std::string& name) {
    int index = getEffectIndexByKey(name);
    if (index >= 0) audio().uncache(state().effects[static_cast<size_t>(index)].second);
}

void pauseSound3x() {
    audio().pauseAll();
}

void resumeSound() {
    audio().resumeAll();
}

void silenceAllSound() {
    // Only the instances' volumes change, not the wanted volume or the mute switches, which
    // restoreAllSound needs to decide what comes back.
    for (int id : audio().instances())
        audio().setVolume(id, 0.0f);
}

void restoreAllSound() {
    const SoundState& s = state();
    // Muted kinds stay silent. The track returns to its wanted volume, while effects return at 1,
    // since their single volumes are not remembered.
    for (int id : audio().instances()) {
        if (hasBackgroundInstance() && id == s.bgId) {
            if (!getIsBGMusicMute()) audio().setVolume(id, s.bgVolume);
        } else if (!getIsEffectMute()) {
            audio().setVolume(id, 1.0f);
        }
    }
}

// ---- fades ------------------------------------------------------------------------

std::string setEffectVolumeFadeTo(int id, float duration, float target, float delay, bool stop,
                                  std::function<void()> done) {
    SoundState& s = state();
    std::string key = stringAddInt(kFadeKeyPrefix, s.fadeCounter++, 1);
    ensureAudioUpdate();

    struct Fade {
        bool started = false;
        float start = 0;
        double elapsed = 0;
    };
    // The volume is read on the fade's first frame, when the delay is over, and
    // that frame counts as its start.
    auto job = [id, duration, target, stop, key, done = std::move(done),
                fade = Fade{}](float dt) mutable {
        // With a duration of 0.5, start 1, target 0 and frames of 0.25, the three frames set 1,
        // 0.5 and 0.
        if (!fade.started) {
            fade.started = true;
            fade.start = audio().volume(id);
        } else {
            fade.elapsed += static_cast<double>(dt);
        }
        // A duration of 0 fails this test on the first frame and goes straight to the target, so
        // the division below never sees a zero.
        if (fade.elapsed + kFadeEpsilon < static_cast<double>(duration)) {
            const double part = fade.elapsed / static_cast<double>(duration);
            audio().setVolume(id, fade.start + static_cast<float>((target - fade.start) * part));
            return;
        }
        audio().setVolume(id, target);
        const bool isTrack = hasBackgroundInstance() && id == state().bgId;
        // The wanted volume follows the fade, so a later unmute or restore does not jump back to
        // the old one.
        if (isTrack) state().bgVolume = target;
        if (stop) {
            // The track needs its own stop so that its id, file and flag are cleared with it.
            if (isTrack)
                stopBackgroundMusic();
            else
                audio().stop(id);
        }
        // Taken before the job goes: the callback may start the next fade.
        std::function<void()> then = std::move(done);
        scheduler().unschedule(&fadeTarget(), key);
        if (then) then();
    };
    // Runs every frame without an end of its own; the job unschedules itself when done. A negative
    // delay counts as 0.
    scheduler().schedule(&fadeTarget(), key, std::move(job), 0.0f, eng::kRepeatForever,
                         std::max(0.0f, delay));
    return key;
}

std::string stopEffectFadeOut(int id, float duration, float delay, std::function<void()> done) {
    return setEffectVolumeFadeTo(id, duration, 0.0f, delay, true, std::move(done));
}

void breakEffectVolumeFade(const std::string& key) {
    // The volume stays where the last frame left it, and neither the stop nor the callback
    // happens.
    scheduler().unschedule(&fadeTarget(), key);
}

void resetSoundState() {
    // The fades go first, because the counter starts again at 0 and old keys would come back.
    // Playing instances and the frame update are left running, and the mute switches are read from
    // the store again when next asked.
    scheduler().unscheduleAllForTarget(&fadeTarget());
    state() = SoundState{};
}

} // namespace KVUtils
