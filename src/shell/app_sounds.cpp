/*
 * Sends each sound request to an installed handler or, where that member is empty, to the sound
 * table and the audio engine. The choice is made afresh at every call, so handlers may be
 * installed at any time.
 */
#include "shell/app_sounds.h"

#include "data/sound_template.h"
#include "engine/audio_engine.h"
#include "engine/log.h"

namespace AppSounds {

namespace {

Handlers g_handlers;

void defaultPreloadCommon() {
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    for (SoundTemplate* row : ConfigDataTemplate<SoundTemplate>::Lis("Common"))
        for (const std::string& file : SoundTemplate::splitFiles(row->files))
            audio.preload(file);
}

void defaultPlay(std::string_view key) {
    const SoundTemplate* row = ConfigDataTemplate<SoundTemplate>::Tem(key);
    const std::vector<std::string> files =
        row ? SoundTemplate::splitFiles(row->files) : std::vector<std::string>{};
    // Covers both an unknown key and a row that lists no files. Past this check row cannot be
    // null, since files come only from a row.
    if (files.empty()) {
        ENG_WARN("KVUtils", "%s: no sound for the key %.*s", "AppSounds::play",
                 static_cast<int>(key.size()), key.data());
        return;
    }
    eng::AudioEngine::instance().play(files.front(), false, row->volume);
}

} // namespace

void setHandlers(Handlers handlers) {
    // Replaces the whole set: a member left empty returns to its default even if it was installed
    // before.
    g_handlers = std::move(handlers);
}

void preloadCommonEffects() {
    if (g_handlers.preloadCommon)
        g_handlers.preloadCommon();
    else
        defaultPreloadCommon();
}

void play(std::string_view key) {
    if (g_handlers.play)
        g_handlers.play(key);
    else
        defaultPlay(key);
}

void pauseAll() {
    if (g_handlers.pauseAll)
        g_handlers.pauseAll();
    else
        eng::AudioEngine::instance().pauseAll();
}

void resumeAll() {
    if (g_handlers.resumeAll)
        g_handlers.resumeAll();
    else
        eng::AudioEngine::instance().resumeAll();
}

} // namespace AppSounds
