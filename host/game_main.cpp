#include "host/game_main.h"

#include "engine/file_utils.h"
#include "engine/log.h"
#include "host/flush_log.h"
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

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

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

// Starts this program again with `args` and waits for it; answers its exit
// status (1 when it did not exit by itself).
int runChild(const std::vector<std::string>& args) {
    std::vector<std::string> all{"/proc/self/exe"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (int rc = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ); rc != 0) {
        std::fprintf(stderr, "game: cannot start the next run: %s\n", std::strerror(rc));
        return 2;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    std::fprintf(stderr, "game: a run ended with signal %d\n",
                 WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return 1;
}

// A script that restarts the game: every run is a process of its own (as on the
// phone, nothing of the last run but its data folder is left), on one data
// folder and one frames folder; the contact sheet gathers them all.
int playRuns(const std::vector<std::string>& args, const Options& options,
             const std::string& scriptPath, size_t runs) {
    namespace fs = std::filesystem;
    std::string data = options.dataDir;
    bool ownData = false;
    if (data.empty()) {
        std::string pattern = (fs::temp_directory_path() / "kv-runs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "game: cannot make a data folder for the runs\n");
            return 2;
        }
        data = pattern;
        ownData = true;
    }
    // The options as given, but one data folder, the script and the run.
    std::vector<std::string> common;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data" || args[i] == "--script" || args[i] == "--run") {
            ++i;
            continue;
        }
        common.push_back(args[i]);
    }
    common.insert(common.end(), {"--headless", "--data", data, "--script", scriptPath});
    // A failed run ends the whole, unless failures are passed over (--keep-going).
    int status = 0;
    for (size_t run = 0; run < runs && (status == 0 || (options.keepGoing && status == 1)); ++run) {
        ENG_LOG("game", "run %zu of %zu", run + 1, runs);
        std::vector<std::string> childArgs = common;
        childArgs.insert(childArgs.end(), {"--run", std::to_string(run)});
        status = std::max(status, runChild(childArgs));
    }
    if (!options.framesDir.empty()) {
        FrameWriter frames(options.framesDir, false);
        frames.takeFolderFrames();
        if (!frames.saved().empty())
            ENG_LOG("game", "%zu frame(s) in %zu run(s), contact sheet %s", frames.saved().size(),
                    runs, frames.writeContactSheet().c_str());
    }
    if (ownData) {
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    return status;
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
        const size_t runs = runCount(script);
        if (!window && runs > 1 && !options.run) return playRuns(args, options, scriptPath, runs);
        if (options.run) {
            if (static_cast<size_t>(*options.run) >= runs) {
                std::fprintf(stderr, "game: the script has %zu run(s), not a run %d\n", runs,
                             *options.run);
                return 2;
            }
            script = runOf(script, static_cast<size_t>(*options.run));
        }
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
    if (!options.flushLog.empty() && !startFlushLog(options.flushLog, error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 2;
    }
    PlayerSession session(settings);
    if (!session.start(error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 2;
    }
    // Later runs of a script that restarts add to the first run's frames.
    const bool laterRun = options.run && *options.run > 0;
    FrameWriter frames(options.framesDir, !laterRun);
    if (settings.monkey) {
        monkey = std::make_unique<Monkey>(session, options.monkeyActions, settings.seed,
                                          !settings.testScene);
        int status = playHeadless(session, *monkey, frames);
        ENG_LOG("game", "%s", monkey->summary().c_str());
        std::string why;
        if (status == 0 && !monkey->memoryHeld(why)) {
            std::fprintf(stderr, "monkey: %s\n", why.c_str());
            status = 1;
        }
        return status;
    }
    // A run of several leaves the contact sheet to the process that started it.
    return playHeadless(session, *source, frames,
                        {options.keepGoing, options.untilScene, !options.run});
}

} // namespace host
