#include "host/game_main.h"

#include "engine/file_utils.h"
#include "engine/log.h"
#include "host/frame_writer.h"
#include "host/headless_player.h"
#include "host/monkey.h"
#include "host/options.h"
#include "host/player_session.h"
#include "host/script.h"
#include "host/script_runner.h"

#ifdef KV_HAVE_SDL2
#include "host/sdl_window_player.h"
#endif

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace host {
namespace {

bool useWindow(const Options& options) {
    if (options.player == PlayerKind::Headless) return false;
    // The monkey plays headless unless the window is asked for.
    if (options.monkeyActions > 0 && options.player != PlayerKind::Window) return false;
#ifdef KV_HAVE_SDL2
    std::string why;
    if (windowCanOpen(why)) return true;
    if (options.player == PlayerKind::Window) {
        std::fprintf(stderr, "game: the window cannot open: %s\n", why.c_str());
        return true; // and fails there, with its own message
    }
    ENG_LOG("game", "%s: playing headless", why.c_str());
#else
    if (options.player == PlayerKind::Window)
        std::fprintf(stderr, "game: this build has no window (SDL2 was not found): playing "
                             "headless\n");
#endif
    return false;
}

} // namespace

int runGame(int argc, char** argv) {
    Options options;
    std::string error;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!parseOptions(args, options, error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    const bool window = useWindow(options);

    // Commands: the monkey, a script, or (headless) the default script.
    std::string scriptPath = options.script;
#ifdef KV_DEFAULT_SCRIPT
    if (scriptPath.empty() && !window && options.monkeyActions == 0) scriptPath = KV_DEFAULT_SCRIPT;
#endif
    std::unique_ptr<CommandSource> source;
    if (!scriptPath.empty()) {
        Script script;
        if (!loadScript(scriptPath, script, error)) {
            std::fprintf(stderr, "game: %s\n", error.c_str());
            return 2;
        }
        ENG_LOG("game", "script %s: %zu command(s)", scriptPath.c_str(), script.commands.size());
        source = std::make_unique<ScriptSource>(std::move(script));
    } else if (!window && options.monkeyActions == 0) {
        std::fprintf(stderr, "game: no script to play (see --script)\n");
        return 2;
    }

    PlayerSession::Settings settings;
    settings.width = options.width;
    settings.height = options.height;
    settings.assetDir = options.assetDir;
    settings.dataDir = options.dataDir;
    settings.monkey = options.monkeyActions > 0;
    settings.testScene = options.testScene;
    settings.seed = options.seed.value_or(
        window && !source && !settings.monkey ? static_cast<uint64_t>(std::time(nullptr)) : 1);
#ifdef KV_HAVE_SDL2
    if (window && settings.dataDir.empty())
        settings.dataDir = eng::FileUtils::defaultUserDataFolder("kv-ballgame");
#endif

    // The monkey needs the session it plays on; it is made with the player.
    std::unique_ptr<Monkey> monkey;
#ifdef KV_HAVE_SDL2
    if (window) {
        if (settings.monkey) {
            std::fprintf(stderr, "game: --monkey plays headless only\n");
            return 2;
        }
        return playInWindow(settings, source.get(), options.framesDir);
    }
#endif
    PlayerSession session(settings);
    if (!session.start(error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 2;
    }
    FrameWriter frames(options.framesDir, true);
    if (settings.monkey) {
        monkey = std::make_unique<Monkey>(session, options.monkeyActions, settings.seed);
        int status = playHeadless(session, *monkey, frames);
        ENG_LOG("game", "%s", monkey->summary().c_str());
        return status;
    }
    return playHeadless(session, *source, frames);
}

} // namespace host
