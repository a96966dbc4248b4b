#pragma once
// The player's script language: one command a line, "#" starts a comment.
// host/scripts/README.md is the reference; in short:
//
//   wait 1.5s                      time passes (also 500ms, 30f for frames)
//   tap btnPlay                    a finger at a node found by name ("layer/btn" narrows)
//   tap 384,700                    ... or at a point in design points (y up)
//   press btnPlay 2s               down, held, up
//   drag slider 600,400 0.5s       down, moved each frame, up (also "by 200,0")
//   pinch photo 1.5 0.5s           two fingers spreading to 1.5 times their distance
//   back / menu                    the phone's keys
//   background 5s                  the app leaves for a while and comes back
//   answer yes                     the pending Java-side request (also no, ok, done, N "text")
//   frame title                    saves the frame as <count>-title.png
//   expect scene P001Welcome       the running scene (or its first child) has this name
//   expect key stars 12            a stored key's value
//   expect visible star / expect hidden star
//   expect sound Common:button     a sound (file, file name or sound key) started since
//                                  the last player action
//   expect request 3               a Java-side request of this code waits for its answer
//   restart                        the game is closed and started again, as a new run of
//                                  the process on the same data folder
//   goto P002Spa                   straight to a scene through the loading screen (for
//                                  harnesses: the monkey's tour, churn, missing files)
#include "engine/math.h"

#include <string>
#include <string_view>
#include <vector>

namespace host {

// 60 ticks a second, on the fixed clock.
constexpr int kTicksPerSecond = 60;

// Where an action lands.
struct Target {
    enum class Kind { Point, Node, Offset };
    Kind kind = Kind::Point;
    eng::Vec2 point;  // Point: design points; Offset: from where the finger starts
    std::string node; // Node: a name, or names joined by "/" from outer to inner
    std::string describe() const;
};

enum class CommandKind {
    Wait,
    Tap,
    Press,
    Drag,
    Pinch,
    Back,
    Menu,
    Background,
    Answer,
    Frame,
    ExpectScene,
    ExpectKey,
    ExpectVisible,
    ExpectHidden,
    ExpectSound,
    ExpectRequest,
    Restart,
    Goto,
};

struct Command {
    CommandKind kind = CommandKind::Wait;
    std::string file; // where it was written, for messages
    int line = 0;
    std::string source; // the line as written, without its comment

    int ticks = 0; // how long it takes
    Target from;   // tap, press, drag (start), pinch (centre)
    Target to;     // drag (end)
    float scale = 1;
    std::string name;  // frame name, scene, key, node, sound; goto: the scene's name
    std::string value; // expected key value
    int result = 0;    // answer; expect request: the code
    std::string text;  // answer

    // "file:line" for messages.
    std::string where() const { return file + ":" + std::to_string(line); }
};

struct Script {
    std::vector<Command> commands;
};

// Default durations of the actions that take time.
constexpr int kTapTicks = 6;    // 0.1 s between down and up
constexpr int kPressTicks = 60; // 1 s
constexpr int kDragTicks = 30;  // 0.5 s
constexpr int kPinchTicks = 30; // 0.5 s
// A goto that has not arrived after this long fails.
constexpr int kGotoTicks = 30 * kTicksPerSecond;

// Appends the commands of one script text. On a mistake answers false with
// "file:line: why" in `error`, and adds nothing.
bool parseScript(std::string_view text, const std::string& file, Script& out, std::string& error);
// A script file, or every "*.play" file of a folder in name order.
bool loadScript(const std::string& path, Script& out, std::string& error);

// A script's runs: the commands before its first "restart", between two, and
// after the last (one run for a script without any). Each run is played by a
// process of its own.
size_t runCount(const Script& script);
// The commands of run `run` (0 first), without the "restart"s; empty outside.
Script runOf(const Script& script, size_t run);

// "1.5s", "500ms", "30f" or a bare number of seconds, in ticks; -1 when not a time.
int parseDuration(std::string_view token);

} // namespace host
