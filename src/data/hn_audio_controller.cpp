/*
 * Plays sounds by key through KVUtils, with one record per key in conParams_ that carries its
 * state between calls. A play looks up the row, gives up if a blocking key sounds, registers the
 * files, picks one and either starts it or leaves it delayed. The tick then starts delayed effects
 * and cuts timed ones, so those two states depend on it being scheduled. The record also marks a
 * key as preloaded, which ties preloading, playing and clearing together.
 */
#include "data/hn_audio_controller.h"

#include "data/config_data_template.h"
#include "data/sound_template.h"
#include "engine/director.h"
#include "engine/scheduler.h"
#include "platform/kv_utils.h"

#include <algorithm>

namespace {

// Float steps of 0.1 s add up to a hair off the whole delay or duration; this
// keeps "0.5 s" starting on the fifth tick and "0.7 s" cut on the eighth.
constexpr float kTickEpsilon = 1e-4f;

} // namespace

template <class T>
HNAudioControllerT<T>* HNAudioControllerT<T>::create() {
    return eng::createAutoreleased(new HNAudioControllerT<T>(), [](auto*) { return true; });
}

template <class T>
HNAudioControllerT<T>::~HNAudioControllerT() {
    // The director is never destroyed, so its scheduler is there even at exit.
    if (scheduled_) eng::Director::instance().scheduler().unschedule(this, kTickKey);
}

template <class T>
void HNAudioControllerT<T>::split(const std::string& text, char delimiter,
                                  std::vector<std::string>& out) {
    size_t from = 0;
    while (true) {
        size_t at = text.find(delimiter, from);
        // The rest is added even when empty, so a call adds at least one piece: "a::b" gives "a",
        // "" and "b". getSoundFilePath relies on this when it divides by the number of files.
        if (at == std::string::npos) {
            out.push_back(text.substr(from));
            return;
        }
        out.push_back(text.substr(from, at - from));
        from = at + 1;
    }
}

template <class T>
std::string HNAudioControllerT<T>::effectNameOf(const std::string& file) {
    return KVUtils::getEffectKeyByFileName(file);
}

template <class T>
typename HNAudioControllerT<T>::ConParam*
HNAudioControllerT<T>::getFreeConParam(const std::string& key) {
    auto it = conParams_.find(key);
    if (it == conParams_.end()) it = conParams_.emplace(key, std::make_unique<ConParam>()).first;
    return it->second.get();
}

template <class T>
const typename HNAudioControllerT<T>::ConParam*
HNAudioControllerT<T>::findConParam(const std::string& key) const {
    auto it = conParams_.find(key);
    return it == conParams_.end() ? nullptr : it->second.get();
}

template <class T>
int HNAudioControllerT<T>::fileRefCount(const std::string& file) const {
    auto it = fileRefs_.find(file);
    return it == fileRefs_.end() ? 0 : it->second;
}

template <class T>
int HNAudioControllerT<T>::play(const std::string& key) {
    const T* row = ConfigDataTemplate<T>::Tem(key);
    if (!row) return -1;
    return play(key, row->duration, row->delay, row->loop, row, row->volume);
}

template <class T>
int HNAudioControllerT<T>::play(const std::string& key, float duration, float delay, bool loop,
                                const T* row, float volume) {
    // The tick is scheduled by the first play, even one that then finds no row; preloading alone
    // does not start it.
    if (!scheduled_) {
        KVUtils::randomize(); // the game's 48-bit generator, seeded once
        eng::Director::instance().scheduler().schedule(
            this, kTickKey, [this](float dt) { tick(dt); }, kTickInterval, eng::kRepeatForever,
            0.0f, false);
        scheduled_ = true;
    }
    if (!row) row = ConfigDataTemplate<T>::Tem(key);
    if (!row) return -1;

    if (!row->blockingKeys.empty()) {
        std::vector<std::string> blockers;
        split(row->blockingKeys, ',', blockers);
        for (const std::string& blocker : blockers) {
            // The look-up must not create a record: a record made here would make preloadRow skip
            // the blocker's files later. A blocker that is still delayed counts only if its
            // previous effect sounds.
            const ConParam* other = findConParam(blocker);
            if (other && (other->state == ConParam::kTimed ||
                          KVUtils::isEffectPlayingOrPaused(other->effectId)))
                return -1;
        }
    }

    // This must come before getFreeConParam, because preloadRow returns early once the key has a
    // record and the files would then never be registered.
    preloadRow(key, *row);
    const std::string file = getSoundFilePath(key, row);
    ConParam* param = getFreeConParam(key);
    // A delay takes precedence over a duration. With delay 0.5 and duration 2 the record starts as
    // kDelayed, and the tick turns it into kTimed when the sound begins.
    param->state = delay > 0      ? ConParam::kDelayed
                   : duration > 0 ? ConParam::kTimed
                                  : ConParam::kIdle;
    param->name = effectNameOf(file);
    param->duration = duration;
    param->delay = delay;
    param->loop = loop;
    param->volume = volume;
    if (param->state == ConParam::kIdle) {
        param->effectId = KVUtils::playEffect(param->name, loop, volume);
        param->state = ConParam::kStarted;
    } else if (param->state == ConParam::kTimed) {
        param->effectId = KVUtils::playEffect(param->name, loop, volume);
    }
    return param->effectId;
}

template <class T>
void HNAudioControllerT<T>::playBackgroundMusic(const std::string& key, float volume) {
    const T* row = ConfigDataTemplate<T>::Tem(key);
    if (!row) return;
    if (volume == -1.0f) volume = row->volume;
    // The null row makes getSoundFilePath use the key's own row; the choice shares lastIndex_ with
    // effect plays of the same key.
    KVUtils::playBackgroundMusic(getSoundFilePath(key, nullptr), volume);
}

template <class T>
void HNAudioControllerT<T>::stop(const std::string& key) {
    auto it = conParams_.find(key);
    if (it == conParams_.end()) return;
    // The tick ignores kStarted, so this cancels a pending start or cut. The record stays, and
    // with it the mark that the files are preloaded.
    it->second->state = ConParam::kStarted;
    KVUtils::stopEffect(it->second->effectId);
}

template <class T>
bool HNAudioControllerT<T>::isPlaying(const std::string& key) {
    const ConParam* param = findConParam(key);
    if (!param) return false;
    // A timed key counts as playing until its cut, even if its file has ended sooner.
    if (param->state == ConParam::kTimed) return true;
    return KVUtils::isEffectPlaying(param->effectId);
}

template <class T>
void HNAudioControllerT<T>::preloadOne(const std::string& key) {
    if (const T* row = ConfigDataTemplate<T>::Tem(key)) preloadRow(key, *row);
}

// The files of the row being played, which is the key's row unless a caller
// brought its own.
template <class T>
void HNAudioControllerT<T>::preloadRow(const std::string& key, const T& row) {
    // An existing record means the files were already counted, so replaying a key does not raise
    // the counts.
    if (conParams_.count(key)) return;
    getFreeConParam(key);
    std::vector<std::string> files;
    split(row.files, ':', files);
    for (const std::string& file : files) {
        auto it = fileRefs_.find(file);
        // A file shared by two keys is registered once and ends with a count of 2.
        if (it == fileRefs_.end()) {
            KVUtils::addEffect(file);
            it = fileRefs_.emplace(file, 0).first;
        }
        ++it->second;
    }
}

template <class T>
std::string HNAudioControllerT<T>::getSoundFilePath(const std::string& key, const T* row) {
    if (!row) row = ConfigDataTemplate<T>::Tem(key);
    if (!row) return {};
    std::vector<std::string> files;
    split(row->files, ':', files);
    const int n = static_cast<int>(files.size());
    // The number is drawn before the play mode is examined, so "Order" uses up a random value too.
    const int r = static_cast<int>(KVUtils::randomBits() % n);

    if (row->playMode == "Order") {
        auto it = lastIndex_.find(key);
        if (it == lastIndex_.end()) {
            lastIndex_.emplace(key, 0);
            return files[0];
        }
        // A row with fewer files than the last one chosen wraps as well.
        if (++it->second >= n) it->second = 0;
        return files[static_cast<size_t>(it->second)];
    }
    if (row->playMode == "NoRepetitionRandom") {
        auto it = lastIndex_.find(key);
        if (it == lastIndex_.end()) {
            lastIndex_.emplace(key, r);
            return files[static_cast<size_t>(r)];
        }
        // With a single file the list of others could be empty, and the modulo below would divide
        // by zero.
        if (n < 2) return files[static_cast<size_t>(r)];
        // Choosing among the other indices avoids redrawing: with three files and 1 chosen last,
        // the candidates are 0 and 2.
        std::vector<int> others;
        for (int i = 0; i < n; ++i)
            if (i != it->second) others.push_back(i);
        it->second =
            others[static_cast<size_t>(KVUtils::randomBits() % static_cast<long>(others.size()))];
        return files[static_cast<size_t>(it->second)];
    }
    return files[static_cast<size_t>(r)];
}

template <class T>
void HNAudioControllerT<T>::stopAllExcept(const std::vector<std::string>& keys) {
    std::vector<int> keep;
    for (auto& [key, param] : conParams_) {
        // Kept keys also keep their state, so their pending starts and cuts still happen.
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            keep.push_back(param->effectId);
        else
            param->state = ConParam::kStarted;
    }
    KVUtils::stopAllEffectExcept(keep);
}

template <class T>
void HNAudioControllerT<T>::clearAllExcept(const std::vector<std::string>& keys) {
    std::vector<std::string> files;
    // The files come from the table rather than the records, so a listed key's files are kept even
    // if it was never played.
    for (const std::string& key : keys)
        if (const T* row = ConfigDataTemplate<T>::Tem(key)) split(row->files, ':', files);
    // Erasing a record drops its pending start or cut and lets the next play or preload register
    // the key's files again.
    std::erase_if(conParams_, [&keys](const auto& entry) {
        return std::find(keys.begin(), keys.end(), entry.first) == keys.end();
    });
    KVUtils::clearAllEffectExcept(files);
    fileRefs_.clear();
    lastIndex_.clear();
}

template <class T>
void HNAudioControllerT<T>::tick(float dt) {
    for (auto& [key, param] : conParams_) {
        if (param->state == ConParam::kDelayed) {
            param->delay -= dt;
            if (param->delay <= kTickEpsilon) {
                param->effectId = KVUtils::playEffect(param->name, param->loop, param->volume);
                // A sound started here is first counted down on the following tick, so its
                // duration does not lose the current step.
                param->state = param->duration <= 0 ? ConParam::kStarted : ConParam::kTimed;
            }
        } else if (param->state == ConParam::kTimed) {
            param->duration -= dt;
            // A play may fall just before a tick, which then takes off a full step too early.
            // Waiting until the remainder is below zero adds one tick and makes up for it: 0.7 s
            // is about 0 after seven steps and is cut at the eighth.
            if (param->duration < -kTickEpsilon) {
                KVUtils::stopEffect(param->effectId);
                param->state = ConParam::kStarted;
            }
        }
    }
}

// The member bodies live in this .cpp, so another row type needs its own instantiation line here
// or its users will not link.
template class HNAudioControllerT<SoundTemplate>;
