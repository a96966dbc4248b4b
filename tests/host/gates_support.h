#pragma once
// Shared by the robustness gates (scene churn, kills during play, missing
// files): the game in this process on a small screen, the `game` program as a
// child that can be killed, and the default play-through's script files.
//
// Each gate has a short form, run by `make test`, and a long form with the
// counts the gates are specified with, run by `make soak` (KV_LONG_GATES=1).
#include "host/frame_writer.h"
#include "host/player_session.h"
#include "host/script_runner.h"
#include "support/temp_dir.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gates {

// True under `make soak`.
bool longForm();
// The short or the long count.
int count(int shortCount, int longCount);

// The screen every gate plays on: small, so frames are cheap; the game is laid
// out in design points, so it plays the same.
constexpr int kWidth = 216;
constexpr int kHeight = 384;

// The default play-through's files, in the order they are played.
std::vector<std::string> defaultScriptFiles();

// Text that says a sanitizer found something.
bool sanitizerReported(const std::string& output);

// A private copy of the sample pack (hard links where the file system allows,
// else copies), removed with the folder: what this process opens there is
// its own, whatever other processes read from the pack meanwhile.
class PackCopy {
  public:
    PackCopy();
    const std::string& path() const { return path_; }
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

  private:
    testsupport::TempDir dir_;
    std::string path_;
    bool ok_ = false;
    std::string error_;
};

// The game in this process, on a fresh data folder, with the given pack.
class InProcessGame {
  public:
    explicit InProcessGame(const std::string& assetDir = KV_ASSET_DIR);
    ~InProcessGame();
    bool started() const { return started_; }
    const std::string& startError() const { return error_; }
    host::PlayerSession& session() { return *session_; }

    // Plays the commands to their end; false with "file:line: ..." on failure.
    // `afterTick` runs after every frame; `current` is the command being played.
    using AfterTick = std::function<void(const host::Command* current)>;
    bool play(const host::Script& script, std::string& failure, const AfterTick& afterTick = {});
    bool play(const std::string& text, std::string& failure, const AfterTick& afterTick = {});

    // The room on screen, by its scene's name: while the loading screen is up,
    // the room it is loading; during a fade, the room fading in.
    std::string currentRoom() const;

  private:
    testsupport::TempDir data_;
    std::unique_ptr<host::PlayerSession> session_;
    host::FrameWriter frames_{"", false};
    std::unique_ptr<host::DirectInput> input_;
    bool started_ = false;
    std::string error_;
};

// The `game` program as a child process, output into a file.
class GameChild {
  public:
    GameChild(const std::vector<std::string>& args, const std::string& outputFile);
    ~GameChild(); // kills the child when it still runs
    GameChild(const GameChild&) = delete;
    GameChild& operator=(const GameChild&) = delete;

    bool spawned() const { return pid_ > 0; }
    // True once it ended by itself (its status is then kept for wait()).
    bool ended();
    // SIGKILL to it and every run it started; true when it still ran then.
    bool kill();
    // Waits for the end: the exit status, or -1 when a signal ended it.
    int wait();
    int signal() const { return signal_; }
    std::string output() const;

  private:
    void reap();

    pid_t pid_ = -1;
    int status_ = -1;
    int signal_ = 0;
    bool waited_ = false;
    std::string outputFile_;
};

// Runs the game program to its end.
struct ProgramRun {
    int status = -1; // -1: ended by a signal
    int signal = 0;
    std::string output;
};
ProgramRun runGame(const std::vector<std::string>& args, const std::string& outputFile);

} // namespace gates
