// The `game` program itself, run as a child process: scripts, repeatability,
// the window under a real X server, the monkey, the options.
#include "engine/image.h"
#include "support/temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this variable; runProgram reads it so that a child
// inherits the environment the tests were started with.
extern char** environ;

namespace {
namespace fs = std::filesystem;

// The status stays -1 after a failed start as well as after a signal, so a test expecting 0, 1 or
// 2 fails in both cases.
struct ProgramRun {
    int status = -1;    // the exit status, or -1 when it did not exit normally
    std::string output; // standard output and error together
};

// Runs `program args...` with extra environment entries, output into a file.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {}) {
    // The folder lasts until the function returns, so the log has to be read into the result
    // before then.
    testsupport::TempDir dir;
    const std::string log = dir.file("output.txt");
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    // posix_spawnp wants mutable char pointers ended by a null. They point into argStrings, which
    // must not grow or change from here until the spawn; for {"--help"} the array is the program,
    // "--help", null.
    std::vector<char*> argv;
    for (std::string& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The given entries replace those of the same name.
    std::vector<std::string> envStrings(env);
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        std::string name = entry.substr(0, entry.find('='));
        // Names are compared whole, up to the first '='. With "SDL_AUDIODRIVER=dummy" given, an
        // inherited "SDL_AUDIODRIVER=alsa" is dropped, while a longer name that merely begins the
        // same is kept. Leaving both in would make it depend on the child's lookup which one
        // counts.
        bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& mine) {
            return mine.substr(0, mine.find('=')) == name;
        });
        if (!replaced) envStrings.push_back(std::move(entry));
    }
    std::vector<char*> envp;
    for (std::string& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // This has to follow the open: descriptor 2 becomes a copy of the descriptor 1 just opened.
    // Both then share one file offset, so errors and normal output follow each other in the log
    // and do not overwrite one another.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    ProgramRun run;
    // The p variant searches PATH when the name has no slash, which is how plain "xvfb-run" is
    // found. A failure comes back as the return value, not in errno.
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        run.output = "cannot start " + program;
        return run;
    }
    int status = 0;
    // Blocks until the child has ended, so the log is read after its last write.
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and leaves the -1 in place.
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

ProgramRun game(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return runProgram(KV_GAME_PROGRAM, args, env);
}

std::string writeScript(const testsupport::TempDir& dir, const std::string& name,
                        const std::string& text) {
    std::string path = dir.file(name);
    // The stream is a temporary, closed at the end of this statement; the text is therefore on
    // file before a child is given the path.
    std::ofstream(path) << text;
    return path;
}

// Binary mode keeps each byte as stored. A file that cannot be opened gives an empty string, so
// two absent files would compare equal; callers check names or existence as well.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A directory is listed in no fixed order, hence the sort. Digits sort before letters, which puts
// "contact-sheet.png" after the numbered frames. A folder that does not exist throws, and the test
// fails.
std::vector<std::string> framesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A small screen keeps the runs quick; the scene is laid out in design points.
const std::vector<std::string> kSmall{"--headless", "--test-scene", "--size", "216x384"};

// The base is taken by value, so kSmall itself stays unchanged. Its entries come first and the
// further ones after them, and calls can be nested to build a longer command line.
std::vector<std::string> with(std::vector<std::string> base, const std::vector<std::string>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// Each expect checks the effect of the tap before it, after a wait that gives the game time to
// react. The two frame commands yield the files numbered 0001 and 0002.
const char* kTapScript = "wait 0.2s\n"
                         "tap btnPlus\n"
                         "wait 0.2s\n"
                         "expect key testTaps 1\n"
                         "tap btnToggle\n"
                         "wait 0.3s\n"
                         "expect hidden star\n"
                         "frame tapped\n"
                         "drag slider by 150,0\n"
                         "wait 0.5s\n"
                         "frame dragged\n";

TEST(GameProgram, AScriptTapsButtonsByNameAndChecksTheirEffect) {
    testsupport::TempDir dir;
    std::string script = writeScript(dir, "tap.play", kTapScript);
    ProgramRun run = game(with(
        kSmall, {"--script", script, "--data", dir.file("data"), "--frames", dir.file("frames")}));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(
        framesIn(dir.file("frames")),
        (std::vector<std::string>{"0001-tapped.png", "0002-dragged.png", "contact-sheet.png"}));
    // The picture has the size given in kSmall, 216x384, not that of the design layout.
    eng::Image frame = eng::Image::loadFile(dir.file("frames/0001-tapped.png"));
    EXPECT_EQ(frame.width(), 216);
    EXPECT_EQ(frame.height(), 384);
    // The store lives in the data folder.
    EXPECT_TRUE(fs::exists(dir.file("data/UserDefault.sqlite")));

    // A wrong expectation ends the run there, with its line, and a failure status.
    std::string wrong = writeScript(dir, "wrong.play",
                                    "wait 0.2s\ntap btnPlus\nwait 0.1s\nexpect key testTaps 5\n"
                                    "frame never\n");
    // No --data is given, so the count does not carry on from the first run's store. That is why
    // the message below reports "1" after a single tap and not "2".
    run = game(with(kSmall, {"--script", wrong, "--frames", dir.file("wrong")}));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(wrong + ":4: expect key testTaps 5: the store holds \"1\""),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(dir.file("wrong/0001-never.png")));
}

TEST(GameProgram, TheSameScriptGivesTheSameFramesByteForByte) {
    testsupport::TempDir dir;
    std::string script = writeScript(dir, "tap.play", kTapScript);
    for (const char* frames : {"one", "two"}) {
        // Each pass writes frames to a folder of its own and names no data folder. A store shared
        // by the passes would break "expect key testTaps 1" in the second, where the count would
        // already be 2.
        ProgramRun run = game(with(kSmall, {"--script", script, "--frames", dir.file(frames)}));
        ASSERT_EQ(run.status, 0) << run.output;
    }
    std::vector<std::string> names = framesIn(dir.file("one"));
    // The lists must agree before files are compared by name, and the count of three rules out two
    // empty folders passing as equal.
    ASSERT_EQ(names, framesIn(dir.file("two")));
    ASSERT_EQ(names.size(), 3u);
    for (const std::string& name : names)
        EXPECT_EQ(bytesOf(dir.file("one/" + name)), bytesOf(dir.file("two/" + name))) << name;
    // Frames of different moments differ, so the comparison means something.
    EXPECT_NE(bytesOf(dir.file("one/0001-tapped.png")), bytesOf(dir.file("one/0002-dragged.png")));
}

TEST(GameProgram, TheWindowUnderXvfbShowsWhatTheHeadlessPlayerDraws) {
#ifndef KV_HAVE_SDL2
    GTEST_SKIP() << "SDL2 was not found when this was built: the game program has no window";
#else
    testsupport::TempDir dir;
    // The click goes through the window's own event queue as a mouse click,
    // the frame through its screenshot key.
    std::string script = writeScript(dir, "click.play",
                                     "wait 0.3s\ntap btnPlus\nwait 0.2s\ntap btnToggle\n"
                                     "wait 0.5s\nexpect key testTaps 1\nframe clicked\n");
    // Both runs take these same arguments. Size and script have to match, or the byte comparison
    // at the end would have no meaning.
    const std::vector<std::string> args{"--test-scene", "--size", "270x480", "--script", script};
    // The nested calls put xvfb-run's own options first, then the game program with --window, then
    // the shared arguments. Here -a picks a free display number and -s hands the screen setting to
    // the server; 640x800 leaves room for the 270x480 window.
    ProgramRun window =
        runProgram("xvfb-run",
                   with({"-a", "-s", "-screen 0 640x800x24", KV_GAME_PROGRAM, "--window"},
                        with(args, {"--data", dir.file("wdata"), "--frames", dir.file("w")})),
                   // No sound card here. The display's libraries, loaded and unloaded
                   // at run time, keep memory to the end where no leak check can name
                   // them; the game's own memory is checked by the headless runs.
                   {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
    ASSERT_EQ(window.status, 0) << window.output;
    // Shows that the frame was taken by way of the screenshot key and not by some other path.
    EXPECT_NE(window.output.find("screenshot"), std::string::npos) << window.output;
    ProgramRun headless = game(with({"--headless"}, with(args, {"--frames", dir.file("h")})));
    ASSERT_EQ(headless.status, 0) << headless.output;
    const std::string shot = dir.file("w/0001-clicked.png");
    // Checked before the bytes are, since a missing file would otherwise read as empty.
    ASSERT_TRUE(fs::exists(shot)) << window.output;
    EXPECT_EQ(bytesOf(shot), bytesOf(dir.file("h/0001-clicked.png")));
#endif
}

TEST(GameProgram, TwoThousandMonkeyActionsOnTheTestScene) {
    // A fixed seed makes the sequence of actions repeatable, so a failure can be played again with
    // the same arguments.
    ProgramRun run = game({"--test-scene", "--size", "108x192", "--monkey", "2000", "--seed", "7"});
    // Only the last 4000 characters are shown: output of 10000 starts at 6000. The comparison also
    // keeps the unsigned subtraction from wrapping when the output is shorter.
    ASSERT_EQ(run.status, 0) << run.output.substr(
        run.output.size() > 4000 ? run.output.size() - 4000 : 0);
    EXPECT_NE(run.output.find("monkey: 2000 actions ("), std::string::npos);
    // Back on the first screen asks to quit; the monkey goes on.
    EXPECT_NE(run.output.find("quit request ignored"), std::string::npos);
    // This text must be absent: the director may not end however often the monkey goes back.
    EXPECT_EQ(run.output.find("the director has ended"), std::string::npos);
}

TEST(GameProgram, ARestartStartsTheGameAgainOnTheSameStore) {
    testsupport::TempDir dir;
    // The second run expects the count 1 before it taps anything, which holds only if the store
    // outlived the restart; its own tap then makes it 2.
    std::string script = writeScript(dir, "restart.play",
                                     "wait 0.2s\ntap btnPlus\nwait 0.1s\nexpect key testTaps 1\n"
                                     "frame first\nrestart\nwait 0.2s\nexpect key testTaps 1\n"
                                     "tap btnPlus\nwait 0.1s\nexpect key testTaps 2\n"
                                     "frame second\n");
    ProgramRun run = game(with(kSmall, {"--script", script, "--frames", dir.file("frames")}));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("run 2 of 2"), std::string::npos) << run.output;
    // Numbering goes on across the restart: the second run's frame is 0002, and one contact sheet
    // covers both runs.
    EXPECT_EQ(framesIn(dir.file("frames")),
              (std::vector<std::string>{"0001-first.png", "0002-second.png", "contact-sheet.png"}));
    // Both runs had the one data folder, made for them and removed after them.
    const size_t at = run.output.find("data folder ");
    ASSERT_NE(at, std::string::npos);
    // "data folder " is 12 characters long, and the path runs from there to the end of the line.
    // For "data folder /tmp/x" at position 0 the newline is at 18, and 18 - 0 - 12 leaves the 6
    // characters "/tmp/x".
    const std::string data = run.output.substr(at + 12, run.output.find('\n', at) - at - 12);
    // Searching from at + 1 skips the first announcement, so a second one naming the same path has
    // to exist.
    EXPECT_NE(run.output.find("data folder " + data, at + 1), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(data)) << data;

    // A failure in a later run fails the whole, with its line.
    std::string wrong = writeScript(dir, "wrong_restart.play",
                                    "wait 0.1s\nrestart\nwait 0.1s\nexpect scene Elsewhere\n");
    // The first run is only the opening wait and passes; the failing expect belongs to the second.
    // Its line number, 4, counts from the top of the script, not from the restart.
    run = game(with(kSmall, {"--script", wrong}));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(wrong + ":4: expect scene Elsewhere"), std::string::npos)
        << run.output;
    // One run of it alone.
    run = game(with(kSmall, {"--script", wrong, "--run", "0"}));
    EXPECT_EQ(run.status, 0) << run.output;
    // One restart makes runs 0 and 1, so 2 is out of range. The exit status is 2, as for a bad
    // option, and not the 1 of a failed expectation.
    run = game(with(kSmall, {"--script", wrong, "--run", "2"}));
    EXPECT_EQ(run.status, 2) << run.output;
}

// Over the game the monkey goes to every registered scene in turn, plays a
// burst there, and checks the memory in use at the map at the end against its
// value there after that first complete visit.
TEST(GameProgram, TheMonkeyVisitsEveryScene) {
    ProgramRun run = game({"--headless", "--size", "108x192", "--monkey", "700", "--seed", "3"});
    ASSERT_EQ(run.status, 0) << run.output.substr(
        run.output.size() > 4000 ? run.output.size() - 4000 : 0);
    EXPECT_NE(run.output.find("15 gotos"), std::string::npos)
        << run.output.substr(run.output.size() > 600 ? run.output.size() - 600 : 0);
    // The test looks only for the two parts of the memory report and reads no figures from them.
    EXPECT_NE(run.output.find("at the map after visiting all 15 scenes"), std::string::npos);
    EXPECT_NE(run.output.find(", at the end "), std::string::npos) << run.output;
}

// A goto goes through the loading screen and waits for the scene; the store's
// writes are noted before and after they are made.
TEST(GameProgram, GotoAndTheFlushLog) {
    testsupport::TempDir dir;
    std::string script = writeScript(dir, "goto.play",
                                     "wait 4s\ngoto P002Spa\nexpect scene P002Spa\n"
                                     "goto P015Map\nexpect scene P015Map\ngoto P099\n");
    ProgramRun run = game({"--headless", "--size", "108x192", "--script", script, "--flush-log",
                           dir.file("flushes.log")});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("goto.play:6: goto P099: no scene is registered as \"P099\""),
              std::string::npos)
        << run.output;
    // rfind with position 0 can match only at the very start, so this is a prefix test: the log
    // must open with the write being announced and then reported durable. Whatever follows is left
    // open.
    EXPECT_EQ(bytesOf(dir.file("flushes.log")).rfind("writing LanguageType=0\ndurable\n", 0), 0u)
        << bytesOf(dir.file("flushes.log"));
}

TEST(GameProgram, QuitEndsAScriptedRun) {
    testsupport::TempDir dir;
    std::string script =
        writeScript(dir, "quit.play", "wait 0.2s\nback\nwait 0.5s\nexpect scene Elsewhere\n");
    ProgramRun run = game(with(kSmall, {"--script", script}));
    // The last expect names a scene the test scene is not, and would give status 1 if it were
    // played. Status 0 therefore shows that the run stopped at the quit.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("quit request: the program ends"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("the rest is not played"), std::string::npos) << run.output;
}

TEST(GameProgram, TheDefaultScriptPlaysTheGameThroughAndMakesAContactSheet) {
    testsupport::TempDir dir;
    // Without --script the game picks its default script.
    ProgramRun run = game({"--headless", "--size", "216x384", "--frames", dir.str()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("scripts/default: "), std::string::npos) << run.output;
    std::vector<std::string> names = framesIn(dir.str());
    // Three files are the contact sheet and at least two frames.
    EXPECT_GE(names.size(), 3u);
    EXPECT_EQ(names.back(), "contact-sheet.png");
}

TEST(GameProgram, TheTourOfTheTestScenePasses) {
    ProgramRun run = game(with(
        kSmall, {"--script", std::string(KV_SOURCE_DIR) + "/host/scripts/engine_test_scene.play"}));
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST(GameProgram, BadOptionsAndScriptsStopBeforeTheGameStarts) {
    testsupport::TempDir dir;
    std::string broken = writeScript(dir, "broken.play", "wait 1s\nhop\n");
    // The message is a fragment to be found anywhere in the output, so a case does not depend on
    // the wording around it.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each case is one command line to be refused. "8x8" has the right form and is still turned
    // down with the same message as "big". The script in the last case is valid, so the asset
    // folder is the one thing wrong there.
    const std::vector<Case> cases = {
        {{"--size", "big"}, "--size wants WIDTHxHEIGHT"},
        {{"--size", "8x8"}, "--size wants WIDTHxHEIGHT"},
        {{"--seed", "-3"}, "--seed wants a whole number"},
        {{"--monkey", "0"}, "--monkey wants a number of actions"},
        {{"--frames"}, "--frames needs a value"},
        {{"--colour", "red"}, "unknown option \"--colour\""},
        {{"--monkey", "5", "--script", broken}, "do not go together"},
        {{"--headless", "--script", broken}, "broken.play:2: unknown command \"hop\""},
        {{"--headless", "--script", dir.file("none.play")}, "cannot read the script"},
        {{"--headless", "--assets", dir.file("nowhere"), "--script",
          writeScript(dir, "ok.play", "wait 1f\n")},
         "the asset folder"},
    };
    for (const Case& c : cases) {
        ProgramRun run = game(c.args);
        // Status 2 means that the game was not started, as opposed to 1 for a script that failed
        // while playing.
        EXPECT_EQ(run.status, 2) << c.message << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    ProgramRun help = game({"--help"});
    // Asking for help is no error: it prints the options and exits with 0.
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--monkey N"), std::string::npos);
}

} // namespace
