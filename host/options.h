#pragma once
// The game program's command line.
//
//   game [--headless | --window] [--size WxH | --tablet] [--assets DIR] [--data DIR]
//        [--seed N] [--script FILE|DIR] [--frames DIR] [--monkey N] [--test-scene]
//        [--run N] [--keep-going] [--flush-log FILE] [--until-scene NAME]
//
// Without --headless or --window the program opens the window when it was
// built with SDL2 and a display answers, and plays headless otherwise. The
// headless player runs the default script when none is given.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

enum class PlayerKind { Automatic, Headless, Window };

struct Options {
    PlayerKind player = PlayerKind::Automatic;
    // The screen in device pixels: a phone unless told otherwise.
    int width = 1080;
    int height = 1920;
    std::string assetDir;
    // Where the store, the temporary folder and the album live. Empty: a fresh
    // folder removed at exit for the headless player (runs repeat), the user's
    // data folder for the window (progress is kept, as on a phone).
    std::string dataDir;
    // The random seed; none: 1 for headless runs, the time for the window.
    std::optional<uint64_t> seed;
    // A script file, or a folder whose "*.play" files run one after the other.
    std::string script;
    // Where frames, screenshots and the contact sheet go. Empty: no frames.
    std::string framesDir;
    // Random actions instead of a script (0: none).
    int monkeyActions = 0;
    // Play the engine's own test scene instead of the game.
    bool testScene = false;
    // Only this run of a script that restarts (0 first). The headless player
    // starts itself once per run with it; without it, it plays every run.
    std::optional<int> run;
    // A failed expectation or a missing target is reported and the script goes on.
    bool keepGoing = false;
    // Every flush of the store is noted here, before and after it is written
    // (for the harness that kills the game at random moments).
    std::string flushLog;
    // The run ends at the first frame that shows this scene, with a line saying
    // when that was (for the cold-start benchmark).
    std::string untilScene;
    bool help = false;
};

constexpr int kTabletWidth = 1536;
constexpr int kTabletHeight = 2048;

// Parses the arguments after the program name. On a mistake answers false and
// says why in `error`.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error);
// What --help prints.
std::string usageText();

} // namespace host
