#pragma once
// Sound primitives over the engine's audio engine: one background track, a
// registry of named effects, the two persisted mute switches, volume fades and
// bulk stop/clear operations that always spare the background track.
//
// The game seldom calls these directly: it plays sound keys through
// `Common::sound` (data/common_sound.h), which registers and plays effects
// here. A button plays its click sound by effect name:
// `KVUtils::playEffect("button01", false, 1.0f)` once "sound/button01.mp3"
// is registered (the common-sound preload does that for "Common:button").
//
// Instance ids are the audio engine's (-1: none). An effect's default name is
// its file name without folders and extension ("a/b.mp3" is "b").
//
// The mute switches live in the user-default store under "isBGMusicMute" and
// "isEffectMute" (integers, 1 = muted); each is read once and then answered
// from memory, and every change is flushed at once. Muted music and effects
// still play, at volume 0, so their ids stay valid and unmuting is heard at once.
//
// The first play or fade also makes sure the audio engine is updated every
// frame by the director's scheduler, so natural ends (and their finish
// callbacks) are noticed on the engine thread, and installs the bridge's
// handlers for the Java side's silence and restore notices.
//
// Engine thread only; the state is process-wide.
#include "engine/audio_engine.h"

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace KVUtils {

// ---- mute switches ----------------------------------------------------------------
bool getIsBGMusicMute();
bool getIsEffectMute();
// Stores and flushes the switch; the playing track goes to 0 or back to the
// background volume at once.
void setIsBGMusicMute(bool mute);
// Stores and flushes the switch; the master effect volume goes to 0 or 1 for
// every instance but the background track.
void setIsEffectMute(bool mute);

// ---- background track -------------------------------------------------------------
// Starts `file` looping at `volume` (0 while music is muted) and returns its
// id; the current file, still playing or paused, is left running and its id
// returned. The effect mute never applies to the track.
int playBackgroundMusic(const std::string& file, float volume = 1.0f);
void stopBackgroundMusic();
void pauseBackgroundMusic();
void resumeBackgroundMusic();
// The volume the track has when music is not muted; applied unless muted.
void setBackgroundMusicVolume(float volume);
float getBackgroundMusicVolume();
int getBackgroundMusicId();
// A track has been started and not stopped since.
bool isBackgroundMusicPlaying();

// ---- the effect registry ----------------------------------------------------------
// The text after the last '/' up to the last '.' after it.
std::string getEffectKeyByFileName(const std::string& file);
// Registers the file under the name and preloads it; a file that is not found
// along the search paths is logged and not registered. A name registered twice
// keeps both entries; look-ups find the first.
void addEffect(const std::string& name, const std::string& file);
void addEffect(const std::string& file);
// Registers under the default name unless that name is registered already.
void addEffectOnce(const std::string& file);
int getEffectIndexByKey(const std::string& name);
std::string getEffectFileNameByKey(const std::string& name);
// Registered entries, in order (name, file).
std::vector<std::pair<std::string, std::string>> registeredEffects();

// ---- playing effects --------------------------------------------------------------
// The new instance's id, -1 for an unregistered name. While effects are muted
// the sound still plays, silently (the master effect volume is put to 0 first).
int playEffect(const std::string& name, bool loop = false, float volume = 1.0f);
// Plays audibly even while effects are muted.
int playEffectForce(const std::string& name, bool loop = false, float volume = 1.0f);
int playEffectByIndex(int index, bool loop = false, float volume = 1.0f);
int playEffectForceByIndex(int index, bool loop = false, float volume = 1.0f);

void stopEffect(int id);
void pauseEffect(int id);
void resumeEffect(int id);
// Playing or about to (its first frame not yet reached).
bool isEffectPlaying(int id);
// The instance exists, in any state.
bool isEffectPlayingOrPaused(int id);
// The instance's own volume (0 for none) and its length in seconds (-1 for none).
float getEffectVolume(int id);
void setEffectVolume(int id, float volume);
float getEffectDuration(int id);
// Runs when the instance reaches its end by itself; never when it is stopped.
void setEffectFinishCallback(int id, eng::AudioEngine::FinishCallback callback);

// Every instance but the background track.
void stopAllEffect();
// Every instance but those and the background track.
void stopAllEffectExcept(const std::vector<int>& ids);
// The same for ids given one by one (a braced list goes to the form above).
template <class First, class... More>
requires std::is_convertible_v<First, int>
void stopAllEffectExcept(First id, More... more) {
    stopAllEffectExcept(std::vector<int>{static_cast<int>(id), static_cast<int>(more)...});
}

// Unregisters every effect whose file is not listed and drops its file from
// the audio engine's cache (which stops its instances; the file of the
// background track stays cached, so the track goes on).
void clearAllEffectExcept(const std::vector<std::string>& files);
// The same for files given one by one; a null ends the list.
template <class First, class... More>
requires std::is_convertible_v<First, const char*>
void clearAllEffectExcept(First file, More... more) {
    std::vector<std::string> files;
    for (const char* f : {static_cast<const char*>(file), static_cast<const char*>(more)...}) {
        if (!f) break;
        files.emplace_back(f);
    }
    clearAllEffectExcept(files);
}
void clearEffect();
void clearAllEffect();
// Drops one file from the audio engine's cache; the registry entry stays.
void releaseEffect(const std::string& file);
void releaseEffectByKey(const std::string& name);

// Every instance, for the application going to the background and back.
void pauseSound3x();
void resumeSound();
// What the Java side's interruption notices do (installed as the bridge's
// incoming sound handlers by the first play): every instance to volume 0;
// then back: the track to the background volume unless music is muted, every
// other instance to 1 unless effects are muted.
void silenceAllSound();
void restoreAllSound();

// ---- fades ------------------------------------------------------------------------
// After `delay` seconds, moves the instance's volume from what it is then to
// `target` over `duration` seconds, one step per frame. At the end the volume
// is `target` (for the background track also the background volume), the
// instance is stopped when `stop` is set (the track through
// stopBackgroundMusic), and `done` runs. Returns the fade's key,
// "_effectTimer" and a number.
std::string setEffectVolumeFadeTo(int id, float duration, float target, float delay = 0,
                                  bool stop = false, std::function<void()> done = nullptr);
// A fade to 0 that stops the instance.
std::string stopEffectFadeOut(int id, float duration, float delay = 0,
                              std::function<void()> done = nullptr);
// Cancels a fade; the volume stays where it is.
void breakEffectVolumeFade(const std::string& key);

// Forgets everything kept here (track, registry, fades, the cached switches,
// which are read from the store again on next ask) as a fresh process would
// have it; what plays in the audio engine is left alone. For a store that was
// reopened, and tests.
void resetSoundState();

} // namespace KVUtils
