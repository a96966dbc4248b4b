/*
 * Supports the gates in two ways: by playing scripts on a session inside the test process, and by
 * running the game program as a child that can be killed. In process, a parsed script drives the
 * session tick by tick, and a callback can look at the game after each frame. A child gets its own
 * process group and writes its output to a file. Its end is collected once and remembered, so
 * later calls answer from the kept status; the group is reaped only after the child itself.
 */
#include "host/gates_support.h"

#include "engine/scene.h"
#include "engine/transition.h"
#include "host/pack_copy.h"
#include "host/script.h"
#include "shell/game_number.h"
#include "shell/loading.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace gates {
namespace fs = std::filesystem;

bool longForm() {
    // Unset, empty and exactly "0" mean the short form; any other value, even "false", means the
    // long one.
    const char* value = std::getenv("KV_LONG_GATES");
    return value && *value && std::string(value) != "0";
}

int count(int shortCount, int longCount) {
    return longForm() ? longCount : shortCount;
}

// Only regular .play files count, sorted by path because a directory has no fixed order. A folder
// that cannot be opened gives an empty list instead of an exception.
std::vector<std::string> defaultScriptFiles() {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(KV_DEFAULT_SCRIPT, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".play")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

bool sanitizerReported(const std::string& output) {
    // "Sanitizer" matches names such as AddressSanitizer in a report; "runtime error:" is the form
    // of the undefined behaviour messages, which need not contain that name.
    return output.find("Sanitizer") != std::string::npos ||
           output.find("runtime error:") != std::string::npos;
}

// ---- the pack ------------------------------------------------------------------

PackCopy::PackCopy() : path_((dir_.path() / "pack").string()) {
    // A failed copy does not throw: callers have to ask ok() before they use the path.
    ok_ = host::copyPack(KV_ASSET_DIR, path_, error_);
}

// ---- the game in this process ------------------------------------------------

InProcessGame::InProcessGame(const std::string& assetDir) {
    host::PlayerSession::Settings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.assetDir = assetDir;
    settings.dataDir = data_.str();
    session_ = std::make_unique<host::PlayerSession>(settings);
    // A failed start is only recorded, so callers check started() before they play.
    started_ = session_->start(error_);
    input_ = std::make_unique<host::DirectInput>(*session_, frames_);
}

InProcessGame::~InProcessGame() {
    // The input was built on the session and so goes first. The data folder is a member and
    // outlasts both.
    input_.reset();
    session_.reset();
}

bool InProcessGame::play(const host::Script& script, std::string& failure,
                         const AfterTick& afterTick) {
    host::ScriptSource source(script);
    host::ScriptRunner runner(source, *session_, *input_);
    for (;;) {
        // The state is looked at before each tick, so no further frame is played once the script
        // has finished or failed.
        host::RunState state = runner.beforeTick();
        if (state == host::RunState::Failed) {
            failure = runner.failure();
            return false;
        }
        if (state == host::RunState::Finished) return true;
        session_->tick();
        if (afterTick) afterTick(runner.current() ? &*runner.current() : nullptr);
        // A game that ends during a tick counts as a failure, even when that tick belonged to the
        // last command.
        if (session_->hasEnded()) {
            failure = "the game ended";
            return false;
        }
    }
}

bool InProcessGame::play(const std::string& text, std::string& failure,
                         const AfterTick& afterTick) {
    host::Script script;
    if (!host::parseScript(text, "gate.play", script, failure)) return false;
    return play(script, failure, afterTick);
}

namespace {

// A fade is followed to the scene coming in, through nested fades if need be. Otherwise the first
// child that is a loading screen or carries a known game name decides; without one the scene's own
// name serves, or "start-up" when that is empty. No scene gives an empty string.
std::string roomOf(const eng::Scene* scene) {
    if (!scene) return {};
    if (auto* fade = dynamic_cast<const eng::TransitionScene*>(scene))
        return roomOf(fade->inScene());
    for (const eng::Node* child : scene->children()) {
        if (auto* loading = dynamic_cast<const Loading*>(child))
            return Common::getGameName(loading->getTargetNumber());
        if (Common::getGameNumber(child->name()) != 0) return child->name();
    }
    return scene->name().empty() ? "start-up" : scene->name();
}

} // namespace

std::string InProcessGame::currentRoom() const {
    return roomOf(session_->runningScene());
}

// ---- the game as a child -----------------------------------------------------

GameChild::GameChild(const std::vector<std::string>& args, const std::string& outputFile)
    : outputFile_(outputFile) {
    // The game plays a script that restarts as one process per run, started by
    // the first: the runs it started are adopted here when it is killed, so
    // they can be killed and reaped with it (see reap).
    static const bool adopting = ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0;
    (void)adopting;
    std::vector<std::string> argStrings{KV_GAME_PROGRAM};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // A process group of its own, with every run it starts.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's own pid. That is why -pid_ addresses the
    // child and its runs in kill and waitpid.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, KV_GAME_PROGRAM, &actions, &attributes, argv.data(), environ) == 0)
        pid_ = pid;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

GameChild::~GameChild() {
    // After a failed spawn pid_ is -1, and -pid_ would then be process 1; the test for a positive
    // pid prevents that.
    if (pid_ > 0 && !waited_) {
        ::kill(-pid_, SIGKILL);
        wait();
        reap();
    }
}

bool GameChild::ended() {
    if (pid_ <= 0 || waited_) return true;
    int status = 0;
    // With WNOHANG the call returns 0 while the child still runs. Once it returns the pid, the
    // status is gone from the system and must be kept here.
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    waited_ = true;
    if (WIFEXITED(status)) status_ = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) signal_ = WTERMSIG(status);
    return true;
}

bool GameChild::kill() {
    if (ended()) return false;
    ::kill(-pid_, SIGKILL);
    wait();
    reap();
    // If the child exits by itself between the check and the signal, signal_ stays 0 and the
    // result is false.
    return signal_ == SIGKILL;
}

// The game's runs, killed with it, were adopted by this process as it died:
// once they are reaped nothing of the game is left to write to its folder.
void GameChild::reap() {
    // Call it only after wait(), or it would swallow the child's own status. It collects one
    // process of the group per call until none is left, and tries again when interrupted.
    while (::waitpid(-pid_, nullptr, 0) > 0 || errno == EINTR) {}
}

int GameChild::wait() {
    if (pid_ <= 0) return -1;
    if (!waited_) {
        int status = 0;
        // A signal to the test process can interrupt the wait, which is then repeated.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        waited_ = true;
        if (WIFEXITED(status)) status_ = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) signal_ = WTERMSIG(status);
    }
    return status_;
}

std::string GameChild::output() const {
    std::ifstream in(outputFile_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ProgramRun runGame(const std::vector<std::string>& args, const std::string& outputFile) {
    GameChild child(args, outputFile);
    ProgramRun run;
    if (!child.spawned()) {
        run.output = "cannot start " + std::string(KV_GAME_PROGRAM);
        return run;
    }
    // Waiting comes before reading, so the output is complete, and the destructor then finds
    // nothing to kill.
    run.status = child.wait();
    run.signal = child.signal();
    run.output = child.output();
    return run;
}

} // namespace gates
