/*
 * Checks how script text becomes commands: durations, each command with its defaults, the wording
 * of mistakes, loading a whole folder, and splitting a script at its restarts. Nothing is played
 * here; the tests look only at the parsed fields. Two helpers carry most of them, one for a line
 * that must parse to a single command and one for a text that must be refused. File name and line
 * number stay with each command through all these steps, because later failures are reported by
 * them.
 */
#include "host/script.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
using namespace host;

// Answers an empty Command when nothing was parsed, so a failing line is reported by the checks in
// the caller instead of reading past the end of the list.
Command parseOne(const std::string& line) {
    Script script;
    std::string error;
    EXPECT_TRUE(parseScript(line, "t.play", script, error)) << line << ": " << error;
    EXPECT_EQ(script.commands.size(), 1u) << line;
    return script.commands.empty() ? Command{} : script.commands.front();
}

// Expects the parse to fail and gives back the message. The script must stay empty even if good
// lines came before the bad one, as in "wait 1s" followed by "jump 3".
std::string parseError(const std::string& text) {
    Script script;
    std::string error;
    EXPECT_FALSE(parseScript(text, "t.play", script, error)) << text;
    EXPECT_TRUE(script.commands.empty()) << "a failed parse adds nothing";
    return error;
}

TEST(ScriptDurations, ReadSecondsMillisecondsAndFrames) {
    struct Case {
        const char* text;
        int ticks;
    };
    // A second is 60 ticks and a bare number means seconds, so "0.25" gives 15. Milliseconds round
    // to the nearest tick: 8 ms is 0.48 and becomes 0, 9 ms is 0.54 and becomes 1. The answer -1
    // marks a text that is no valid time, which keeps it apart from a valid "0s". Frames must be
    // whole, and 3601s is refused as too long.
    const Case cases[] = {{"1s", 60},   {"1.5s", 90}, {"0.25", 15},  {"500ms", 30}, {"30f", 30},
                          {"0s", 0},    {"8ms", 0},   {"9ms", 1},    {"-1s", -1},   {"s", -1},
                          {"1.5f", -1}, {"2x", -1},   {"3601s", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(parseDuration(c.text), c.ticks) << c.text;
}

TEST(ScriptParser, ReadsEveryCommand) {
    Command c = parseOne("wait 2s");
    EXPECT_EQ(c.kind, CommandKind::Wait);
    EXPECT_EQ(c.ticks, 120);

    // The indentation and the trailing comment are left out of the source text, which failure
    // messages quote. A tap takes no time of its own, so its ticks are the fixed default.
    c = parseOne("  tap btnPlay   # the big button");
    EXPECT_EQ(c.kind, CommandKind::Tap);
    EXPECT_EQ(c.from.kind, Target::Kind::Node);
    EXPECT_EQ(c.from.node, "btnPlay");
    EXPECT_EQ(c.ticks, kTapTicks);
    EXPECT_EQ(c.source, "tap btnPlay");
    EXPECT_EQ(c.line, 1);

    c = parseOne("tap 384,700.5");
    EXPECT_EQ(c.from.kind, Target::Kind::Point);
    EXPECT_EQ(c.from.point, (eng::Vec2{384, 700.5f}));

    c = parseOne("press root/btn 2s");
    EXPECT_EQ(c.kind, CommandKind::Press);
    EXPECT_EQ(c.from.node, "root/btn");
    EXPECT_EQ(c.ticks, 120);
    // Without a time the command falls back to its own default; drag does the same below.
    EXPECT_EQ(parseOne("press btn").ticks, kPressTicks);

    c = parseOne("drag slider 600,400 0.25s");
    EXPECT_EQ(c.kind, CommandKind::Drag);
    EXPECT_EQ(c.to.kind, Target::Kind::Point);
    EXPECT_EQ(c.ticks, 15);
    // The word "by" makes the pair an offset from the start. Without it, as in the drag above, the
    // same form is a point on the screen.
    c = parseOne("drag slider by -200,0");
    EXPECT_EQ(c.to.kind, Target::Kind::Offset);
    EXPECT_EQ(c.to.point, (eng::Vec2{-200, 0}));
    EXPECT_EQ(c.ticks, kDragTicks);
    c = parseOne("drag a b");
    EXPECT_EQ(c.to.kind, Target::Kind::Node);

    c = parseOne("pinch photo 0.5 20f");
    EXPECT_EQ(c.kind, CommandKind::Pinch);
    EXPECT_FLOAT_EQ(c.scale, 0.5f);
    EXPECT_EQ(c.ticks, 20);

    EXPECT_EQ(parseOne("back").kind, CommandKind::Back);
    EXPECT_EQ(parseOne("menu").kind, CommandKind::Menu);
    c = parseOne("background 90s");
    EXPECT_EQ(c.kind, CommandKind::Background);
    EXPECT_EQ(c.ticks, 90 * 60);

    c = parseOne("frame title-1");
    EXPECT_EQ(c.kind, CommandKind::Frame);
    EXPECT_EQ(c.name, "title-1");
    EXPECT_EQ(parseOne("frame").name, "");

    c = parseOne("goto P002Spa");
    EXPECT_EQ(c.kind, CommandKind::Goto);
    EXPECT_EQ(c.name, "P002Spa");
    EXPECT_EQ(c.ticks, kGotoTicks);
}

TEST(ScriptParser, AnswersAndExpectations) {
    struct Answer {
        const char* line;
        int result;
        const char* text;
    };
    // The words yes and no bring their own text, "Y" and "N", while ok and done leave it empty. A
    // quoted text replaces the word's own one, so the last case keeps result 1 but not "Y". Inside
    // the quotes a backslash keeps a quote mark as part of the text.
    const Answer answers[] = {{"answer yes", 1, "Y"},
                              {"answer no", 0, "N"},
                              {"answer ok", 0, ""},
                              {"answer done", 0, ""},
                              {"answer 7 \"two words\"", 7, "two words"},
                              {"answer yes \"Yes \\\"really\\\"\"", 1, "Yes \"really\""}};
    for (const Answer& a : answers) {
        Command c = parseOne(a.line);
        EXPECT_EQ(c.kind, CommandKind::Answer) << a.line;
        EXPECT_EQ(c.result, a.result) << a.line;
        EXPECT_EQ(c.text, a.text) << a.line;
    }

    Command c = parseOne("expect scene P001Welcome");
    EXPECT_EQ(c.kind, CommandKind::ExpectScene);
    EXPECT_EQ(c.name, "P001Welcome");
    // An empty quoted text is a value in its own right; leaving the value out altogether is a
    // mistake.
    c = parseOne("expect key localPhotos \"\"");
    EXPECT_EQ(c.kind, CommandKind::ExpectKey);
    EXPECT_EQ(c.name, "localPhotos");
    EXPECT_EQ(c.value, "");
    c = parseOne("expect key stars 12 # a comment");
    EXPECT_EQ(c.value, "12");
    // A # starts a comment only outside quotes.
    c = parseOne("expect key title \"a # in text\"");
    EXPECT_EQ(c.value, "a # in text");
    EXPECT_EQ(parseOne("expect visible a/b").kind, CommandKind::ExpectVisible);
    EXPECT_EQ(parseOne("expect hidden star").kind, CommandKind::ExpectHidden);
    c = parseOne("expect sound Spa:006");
    EXPECT_EQ(c.kind, CommandKind::ExpectSound);
    EXPECT_EQ(c.name, "Spa:006");
    c = parseOne("expect request 90");
    EXPECT_EQ(c.kind, CommandKind::ExpectRequest);
    EXPECT_EQ(c.result, 90);
}

TEST(ScriptParser, MistakesNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"wait 1s\n\n  jump 3", "t.play:3: unknown command \"jump\""},
        {"wait", "t.play:1: \"wait\" needs more words"},
        {"wait 1s 2s", "t.play:1: \"wait\" has too many words"},
        {"wait soon", "t.play:1: \"soon\" is not a time"},
        {"tap a b", "too many words"},
        {"tap ../x", "is neither a point (x,y) nor a node name"},
        {"tap a//b", "is neither a point"},
        {"drag a by 3", "\"by\" wants an offset"},
        {"drag a b 1s 2s", "too many words"},
        {"pinch a 0", "is not a pinch scale"},
        {"pinch a 40", "is not a pinch scale"},
        {"answer maybe", "answer wants yes, no, ok, done"},
        {"frame ../up", "is not a frame name"},
        {"expect", "needs more words"},
        {"expect colour red", "expect what?"},
        {"expect key stars", "needs more words"},
        {"expect request three", "is not a request code"},
        {"expect visible \"a b\"", "is not a node name"},
        {"tap \"open", "a quoted text is not closed"},
        {"goto", "needs more words"},
        {"goto map/P015Map", "is not a scene name"},
    };
    for (const Case& c : cases) {
        std::string error = parseError(c.text);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
        // Whatever the reason, the message has to begin with the file, even where the expected
        // text above leaves it out.
        EXPECT_EQ(error.rfind("t.play:", 0), 0u) << error;
    }
}

TEST(ScriptParser, CommentsAndBlankLinesKeepTheLineNumbers) {
    Script script;
    std::string error;
    ASSERT_TRUE(parseScript("# title\n\nwait 1s\r\n   \n  # more\ntap x\n", "f", script, error));
    ASSERT_EQ(script.commands.size(), 2u);
    EXPECT_EQ(script.commands[0].line, 3);
    EXPECT_EQ(script.commands[1].line, 6);
    EXPECT_EQ(script.commands[1].where(), "f:6");
}

TEST(ScriptFiles, AFolderPlaysItsScriptsInNameOrder) {
    testsupport::TempDir dir;
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before loadScript() reads it.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir.file(name)) << text;
    };
    // Written out of order on purpose, so that the order of creation cannot pass for the order of
    // names. The start file gives commands 0 and 1, the map 2 and the spa 3; notes.txt adds none.
    write("20_spa.play", "tap spa\n");
    write("00_start.play", "wait 1s\nframe start\n");
    write("10_map.play", "tap map\n");
    write("notes.txt", "not a script\n");
    Script script;
    std::string error;
    ASSERT_TRUE(loadScript(dir.str(), script, error)) << error;
    ASSERT_EQ(script.commands.size(), 4u);
    EXPECT_EQ(script.commands[2].from.node, "map");
    EXPECT_EQ(script.commands[3].from.node, "spa");
    EXPECT_NE(script.commands[3].file.find("20_spa.play"), std::string::npos);
    // Line numbers start again in each file, so a place is only clear together with its file.
    EXPECT_EQ(script.commands[3].line, 1);

    write("30_bad.play", "wait 1s\nfly away\n");
    Script broken;
    // One bad file fails the whole folder, although the three scripts before it are good.
    EXPECT_FALSE(loadScript(dir.str(), broken, error));
    EXPECT_NE(error.find("30_bad.play:2: unknown command \"fly\""), std::string::npos) << error;

    testsupport::TempDir empty;
    EXPECT_FALSE(loadScript(empty.str(), broken, error));
    EXPECT_NE(error.find("holds no *.play script"), std::string::npos);
    EXPECT_FALSE(loadScript(dir.file("missing.play"), broken, error));
    EXPECT_NE(error.find("cannot read the script"), std::string::npos);
}

} // namespace

namespace {

TEST(ScriptRuns, RestartsSplitAScriptIntoRunsOfTheirOwn) {
    Script script;
    std::string error;
    ASSERT_TRUE(parseScript("wait 1s\ntap a\nrestart\nwait 2s\nrestart\nrestart\ntap b\n", "r.play",
                            script, error))
        << error;
    EXPECT_EQ(script.commands[2].kind, CommandKind::Restart);
    // Three restarts divide the seven commands into four runs. The restarts belong to none of
    // them.
    ASSERT_EQ(runCount(script), 4u);
    // Reduces a run to one word per command for comparing; a wait has no target, so it gets a
    // fixed word.
    const auto nodesOf = [](const Script& run) {
        std::vector<std::string> out;
        for (const Command& c : run.commands)
            out.push_back(c.kind == CommandKind::Wait ? "wait" : c.from.node);
        return out;
    };
    EXPECT_EQ(nodesOf(runOf(script, 0)), (std::vector<std::string>{"wait", "a"}));
    EXPECT_EQ(nodesOf(runOf(script, 1)), (std::vector<std::string>{"wait"}));
    EXPECT_TRUE(runOf(script, 2).commands.empty()) << "two restarts in a row: an empty run";
    EXPECT_EQ(nodesOf(runOf(script, 3)), (std::vector<std::string>{"b"}));
    // An index past the last run gives an empty script, not an error, so runCount() is what tells
    // an empty run from a missing one.
    EXPECT_TRUE(runOf(script, 4).commands.empty());
    EXPECT_EQ(runOf(script, 3).commands[0].line, 7) << "lines as written";

    Script plain;
    ASSERT_TRUE(parseScript("wait 1s\n", "p.play", plain, error));
    // A script without a restart is a single run that holds all its commands.
    EXPECT_EQ(runCount(plain), 1u);
    EXPECT_EQ(runOf(plain, 0).commands.size(), 1u);
    EXPECT_NE(parseError("restart now").find("too many words"), std::string::npos);
}

} // namespace
