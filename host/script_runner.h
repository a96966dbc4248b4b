#pragma once
// Plays commands (a script's, or the monkey's) against a running session, one
// frame at a time: before every frame the host calls `beforeTick`, which runs
// the commands that take no time and gives the current one its input for this
// frame. The headless player and the window share it; they differ only in how
// fingers, keys and frame saving reach the game (PlayerInput).
#include "host/player_session.h"
#include "host/script.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host {

// How the runner's actions reach the game.
class PlayerInput {
  public:
    virtual ~PlayerInput() = default;
    virtual void fingersDown(std::span<const Finger> fingers) = 0;
    virtual void fingersMove(std::span<const Finger> fingers) = 0;
    virtual void fingersUp(std::span<const Finger> fingers) = 0;
    virtual void key(eng::KeyCode code) = 0;
    virtual void saveFrame(const std::string& name) = 0;
};

// Straight into the session, frames into a writer: the headless player.
class FrameWriter;
class DirectInput : public PlayerInput {
  public:
    DirectInput(PlayerSession& session, FrameWriter& frames) : session_(session), frames_(frames) {}
    void fingersDown(std::span<const Finger> fingers) override { session_.touchesBegin(fingers); }
    void fingersMove(std::span<const Finger> fingers) override { session_.touchesMove(fingers); }
    void fingersUp(std::span<const Finger> fingers) override { session_.touchesEnd(fingers); }
    void key(eng::KeyCode code) override { session_.key(code); }
    void saveFrame(const std::string& name) override;

  private:
    PlayerSession& session_;
    FrameWriter& frames_;
};

// Where commands come from.
class CommandSource {
  public:
    virtual ~CommandSource() = default;
    // The next command, or nothing at the end.
    virtual std::optional<Command> next() = 0;
    // Called after every command that ended; a false answer (with `why`) fails the run.
    virtual bool check(const Command& command, std::string& why) {
        (void)command;
        (void)why;
        return true;
    }
};

class ScriptSource : public CommandSource {
  public:
    explicit ScriptSource(Script script) : script_(std::move(script)) {}
    std::optional<Command> next() override {
        if (index_ >= script_.commands.size()) return std::nullopt;
        return script_.commands[index_++];
    }

  private:
    Script script_;
    size_t index_ = 0;
};

enum class RunState { Running, Finished, Failed };

class ScriptRunner {
  public:
    // The two fingers the runner puts down.
    static constexpr intptr_t kFirstFinger = 1;
    static constexpr intptr_t kSecondFinger = 2;
    // Pinches start with the fingers this far apart, in design points.
    static constexpr float kPinchSpan = 150;

    ScriptRunner(CommandSource& source, PlayerSession& session, PlayerInput& input)
        : source_(source), session_(session), input_(input) {}

    // Keep going: a failed expectation or a missing target is written to
    // standard error ("... (going on)") and the run goes on with the next
    // command, so a run with missing files plays as far as it can.
    void setKeepGoing(bool on) { keepGoing_ = on; }
    // The failures passed over while keeping going.
    const std::vector<std::string>& failuresPassed() const { return passed_; }

    // Before each frame: Running while there is more to do.
    RunState beforeTick();
    // "file:line: command: why" after a failure.
    const std::string& failure() const { return failure_; }
    // The command being played, for messages at a quit.
    const std::optional<Command>& current() const { return current_; }
    int commandsDone() const { return done_; }

  private:
    enum class Progress { Done, NeedsTick, Failed };

    Progress advance();
    Progress start();
    Progress step();
    Progress expectation();
    Progress gotoScene();
    bool resolve(const Target& target, eng::Vec2& point, std::string& why) const;
    Progress fail(const std::string& why);
    void fingersAt(float t, std::vector<Finger>& out) const;

    CommandSource& source_;
    PlayerSession& session_;
    PlayerInput& input_;
    std::optional<Command> current_;
    int tick_ = 0;        // frames the current command has had
    eng::Vec2 from_, to_; // design points
    std::string failure_;
    uint64_t soundMark_ = 0;
    int done_ = 0;
    bool finished_ = false;
    bool keepGoing_ = false;
    bool gotoAsked_ = false; // the current goto's change was accepted
    std::vector<std::string> passed_;
};

} // namespace host
