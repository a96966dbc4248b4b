// The runner against the engine test scene in this process, with an input that
// writes down what reaches the game on which frame.
#include "engine/director.h"
#include "engine/event.h"
#include "engine/scene.h"
#include "engine/user_defaults.h"
#include "engine/view.h"
#include "host/frame_writer.h"
#include "host/node_lookup.h"
#include "host/player_session.h"
#include "host/script_runner.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace host;

// One call that reached the input. The frame is the session's count at that moment, so the
// difference between two entries tells how many ticks lay between them.
struct Seen {
    uint64_t frame;
    std::string what; // down, move, up, key, frame
    std::vector<Finger> fingers;
};

// Passes everything on to the session, and remembers it.
class RecordingInput : public PlayerInput {
  public:
    explicit RecordingInput(PlayerSession& session) : session_(session) {}
    void fingersDown(std::span<const Finger> f) override {
        note("down", f);
        session_.touchesBegin(f);
    }
    void fingersMove(std::span<const Finger> f) override {
        note("move", f);
        session_.touchesMove(f);
    }
    void fingersUp(std::span<const Finger> f) override {
        note("up", f);
        session_.touchesEnd(f);
    }
    void key(eng::KeyCode code) override {
        note("key", {});
        session_.key(code);
    }
    // Only noted: unlike the touches and keys, nothing goes on to the session and no picture is
    // written.
    void saveFrame(const std::string&) override { note("frame", {}); }
    std::vector<Seen> seen;

  private:
    // Runs before the call is passed on, so the entry carries the frame count the game had when
    // the input arrived. The fingers are copied, because a span only borrows the caller's memory.
    void note(const char* what, std::span<const Finger> f) {
        seen.push_back({session_.frames(), what, {f.begin(), f.end()}});
    }
    PlayerSession& session_;
};

// Holds one session at a time, with the data folder it writes to and the input that wraps it. The
// input keeps a reference to the session, so it must be destroyed before the session.
class ScriptRunnerTest : public ::testing::Test {
  protected:
    void SetUp() override { restart(); }
    void TearDown() override {
        input.reset();
        session.reset();
    }
    // A new session on a new data folder.
    void restart() {
        // Drops the old input and session first, so that no session still uses the old folder when
        // the next line replaces and thereby destroys it. On the first call the pointers are null
        // and this does nothing.
        TearDown();
        data = std::make_unique<testsupport::TempDir>();
        PlayerSession::Settings settings;
        settings.width = 216;
        settings.height = 384;
        settings.assetDir = KV_ASSET_DIR;
        settings.dataDir = data->str();
        settings.testScene = true;
        session = std::make_unique<PlayerSession>(settings);
        std::string error;
        // A fatal assertion returns from the function at once, which is why restart() answers
        // nothing and the input is made only after a good start.
        ASSERT_TRUE(session->start(error)) << error;
        input = std::make_unique<RecordingInput>(*session);
    }

    // Plays the text to its end (or failure); answers the runner's last state.
    RunState play(const std::string& text, std::string* failure = nullptr) {
        // Drives the runner as the game loop does: beforeTick() lets it act, then the session
        // ticks, until the state is no longer Running. The final call is not followed by a tick,
        // so a command that ends the script adds no frame.
        Script script;
        std::string error;
        EXPECT_TRUE(parseScript(text, "t.play", script, error)) << error;
        ScriptSource source(std::move(script));
        ScriptRunner runner(source, *session, *input);
        // Bounds a script that never ends: 100000 ticks are about 28 minutes of play at 60 ticks a
        // second.
        for (int guard = 0; guard < 100000; ++guard) {
            RunState state = runner.beforeTick();
            if (state != RunState::Running) {
                if (failure) *failure = runner.failure();
                return state;
            }
            session->tick();
        }
        ADD_FAILURE() << "the script never ended";
        return RunState::Failed;
    }

    // Fingers carry window pixels while nodes are placed in design units, so both must be in
    // design units before they are compared.
    eng::Vec2 designOf(const Finger& f) const { return session->pixelsToDesign(f.pixel); }

    std::unique_ptr<testsupport::TempDir> data;
    std::unique_ptr<PlayerSession> session;
    std::unique_ptr<RecordingInput> input;
};

TEST_F(ScriptRunnerTest, ATapByNameHitsTheButtonAndTakesItsTime) {
    // The check of the key shows that the game took the tap; the recorded entries below show how
    // it was sent. Waiting and expecting send no input, so only the down and the up are left.
    ASSERT_EQ(play("tap btnPlus\nwait 0.1s\nexpect key testTaps 1"), RunState::Finished);
    ASSERT_EQ(input->seen.size(), 2u);
    EXPECT_EQ(input->seen[0].what, "down");
    EXPECT_EQ(input->seen[1].what, "up");
    EXPECT_EQ(input->seen[1].frame - input->seen[0].frame, uint64_t(kTapTicks));
    eng::Node* button = findNode(session->runningScene(), "btnPlus");
    eng::Vec2 at = designOf(input->seen[0].fingers[0]);
    eng::Vec2 centre = nodeCentre(button);
    // Fingers land on whole pixels, as the window's mouse does.
    const float pixel = 1 / eng::Director::instance().view().scaleX();
    EXPECT_NEAR(at.x, centre.x, pixel);
    EXPECT_NEAR(at.y, centre.y, pixel);
    EXPECT_EQ(input->seen[0].fingers[0].pixel.x, std::round(input->seen[0].fingers[0].pixel.x));
}

TEST_F(ScriptRunnerTest, ADragMovesEveryFrameAndLetsGoAtTheEnd) {
    ASSERT_EQ(play("drag slider by 200,0 10f\nwait 1f\nexpect key testSlider 284"),
              RunState::Finished);
    ASSERT_EQ(input->seen.size(), 12u); // down, 10 moves, up
    EXPECT_EQ(input->seen.front().what, "down");
    // Move i falls i frames after the down, so the tenth and last comes at frame 10, and the up
    // shares that frame.
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(input->seen[size_t(i)].what, "move");
        EXPECT_EQ(input->seen[size_t(i)].frame - input->seen[0].frame, uint64_t(i));
    }
    EXPECT_EQ(input->seen.back().what, "up");
    EXPECT_EQ(input->seen.back().frame, input->seen[10].frame) << "up where the last move went";
    // Taken between the first and the last finger position. Each is rounded by up to half a pixel,
    // so together they can be off by one pixel, which 1 / scaleX turns into design units.
    float movedX =
        designOf(input->seen.back().fingers[0]).x - designOf(input->seen[0].fingers[0]).x;
    // Both ends lie on whole pixels: within a pixel of the offset.
    EXPECT_NEAR(movedX, 200, 1 / eng::Director::instance().view().scaleX());
}

TEST_F(ScriptRunnerTest, APinchSpreadsTwoFingersByTheScale) {
    ASSERT_EQ(play("pinch pinchBox 2 6f\nwait 1f\nexpect key testPinch 200"), RunState::Finished);
    const Seen& down = input->seen.front();
    const Seen& up = input->seen.back();
    ASSERT_EQ(down.fingers.size(), 2u);
    ASSERT_EQ(up.fingers.size(), 2u);
    // Signed horizontal distance, positive when the second finger is to the right of the first. It
    // starts at kPinchSpan and ends at scale 2 times that; the tolerance of 3 design units leaves
    // room for the rounding to pixels.
    auto span = [&](const Seen& s) { return designOf(s.fingers[1]).x - designOf(s.fingers[0]).x; };
    EXPECT_NEAR(span(down), ScriptRunner::kPinchSpan, 3);
    EXPECT_NEAR(span(up), 2 * ScriptRunner::kPinchSpan, 3);
}

TEST_F(ScriptRunnerTest, FailuresNameTheLineAndWhy) {
    struct Case {
        const char* script;
        const char* failure;
    };
    const Case cases[] = {
        {"wait 1f\ntap btnNowhere", "t.play:2: tap btnNowhere: no node \"btnNowhere\" in the "
                                    "running scene (a scene named \"EngineTestScene\")"},
        {"expect scene Elsewhere", "t.play:1: expect scene Elsewhere: the running scene is a "
                                   "scene named \"EngineTestScene\""},
        {"expect key testTaps 1", "the store has no key \"testTaps\""},
        {"tap btnPlus\nexpect key testTaps 2", "t.play:2: expect key testTaps 2: the store holds "
                                               "\"1\""},
        {"expect hidden star", "the node is shown"},
        {"expect visible menuPanel", "the node is hidden"},
        {"expect visible nothing", "no such node in the running scene"},
        {"tap menuPanel", "the node \"menuPanel\" is hidden"},
        {"answer yes", "no Java-side request waits for an answer"},
        {"expect request 3", "no Java-side request waits for an answer"},
        {"tap btnToggle\nexpect sound Common:button02",
         "the sounds since the last action were sound/button01.mp3"},
        // Sounds count from the last player action on.
        {"tap btnSound\nwait 1f\nexpect sound Common:button\nmenu\nexpect sound Common:button",
         "t.play:5: expect sound Common:button: no sound started since the last action"},
    };
    for (const Case& c : cases) {
        // Taps are kept in the store, so a shared session would spoil the cases: "expect key
        // testTaps 1" needs the key to be absent, and the case after it needs exactly one tap.
        restart(); // a fresh store for each
        std::string failure;
        EXPECT_EQ(play(c.script, &failure), RunState::Failed) << c.script;
        EXPECT_NE(failure.find(c.failure), std::string::npos) << c.script << "\n gave " << failure;
    }
}

// Keeping going, every failure is passed over (and kept) and the script plays
// to its end; a failed check of the source still ends it.
TEST_F(ScriptRunnerTest, KeepingGoingPassesOverFailuresToTheEnd) {
    Script script;
    std::string error;
    ASSERT_TRUE(parseScript("tap btnNowhere\nexpect scene Elsewhere\ntap btnPlus\nwait 1f\n"
                            "expect key testTaps 1\nexpect hidden star\n",
                            "t.play", script, error))
        << error;
    ScriptSource source(std::move(script));
    ScriptRunner runner(source, *session, *input);
    runner.setKeepGoing(true);
    RunState state = RunState::Running;
    for (int guard = 0; guard < 1000 && state == RunState::Running; ++guard) {
        // The state is asked again after each beforeTick(), so a script that has just ended gets
        // no further tick. If the guard runs out, the state is still Running and the check below
        // fails.
        state = runner.beforeTick();
        if (state == RunState::Running) session->tick();
    }
    EXPECT_EQ(state, RunState::Finished);
    EXPECT_EQ(runner.commandsDone(), 6);
    ASSERT_EQ(runner.failuresPassed().size(), 3u);
    EXPECT_NE(runner.failuresPassed()[0].find("t.play:1: tap btnNowhere: no node"),
              std::string::npos);
    EXPECT_NE(runner.failuresPassed()[1].find("t.play:2:"), std::string::npos);
    EXPECT_NE(runner.failuresPassed()[2].find("t.play:6: expect hidden star: the node is shown"),
              std::string::npos);

    // A source that hands out the commands of an ordinary script but turns each one down when the
    // runner asks for its check. This tells a refusal by the source apart from a command that
    // fails in the game.
    struct Refusing : CommandSource {
        ScriptSource inner;
        explicit Refusing(Script s) : inner(std::move(s)) {}
        std::optional<Command> next() override { return inner.next(); }
        bool check(const Command&, std::string& why) override {
            why = "refused";
            return false;
        }
    };
    Script one;
    ASSERT_TRUE(parseScript("wait 1f\nwait 1f\n", "c.play", one, error));
    Refusing refusing(std::move(one));
    ScriptRunner checked(refusing, *session, *input);
    checked.setKeepGoing(true);
    state = RunState::Running;
    for (int guard = 0; guard < 100 && state == RunState::Running; ++guard) {
        state = checked.beforeTick();
        if (state == RunState::Running) session->tick();
    }
    // Although the runner keeps going, the first refusal ends the run. The failure joins the place
    // and text of the command with the reason the source gave.
    EXPECT_EQ(state, RunState::Failed);
    EXPECT_EQ(checked.failure(), "c.play:1: wait 1f: refused");
}

TEST_F(ScriptRunnerTest, ExpectationsThatHold) {
    // A node that does not exist counts as hidden, whereas "expect visible" fails for it. Each tap
    // is followed by a frame of waiting before its effect is checked. The request with code 3
    // stays open until "answer no", which stores "no" and takes the dialog away.
    EXPECT_EQ(play("expect scene EngineTestScene\n"
                   "expect visible star\n"
                   "expect hidden menuPanel\n"
                   "expect hidden noSuchNode\n"
                   "tap btnToggle\nwait 1f\n"
                   "expect hidden star\n"
                   "expect key testStar false\n"
                   "expect sound button01.mp3\n"
                   "menu\nwait 1f\nexpect visible menuPanel\n"
                   "tap btnDialog\nwait 1f\nexpect request 3\nanswer no\nwait 1f\n"
                   "expect key testDialog no\nexpect hidden dialogYes\n"),
              RunState::Finished);
}

TEST_F(ScriptRunnerTest, ADialogKeepsNewFingersFromTheGame) {
    // Two taps aim at btnPlus but only one may count: the first is caught by the open dialog, the
    // second comes after the answer. A count of 2 would mean that the dialog let the first one
    // through.
    EXPECT_EQ(play("tap btnDialog\nwait 1f\n"
                   "tap btnPlus\nwait 1f\n" // lands on the dialog
                   "answer yes\nwait 1f\n"
                   "tap btnPlus\nwait 1f\n"
                   "expect key testTaps 1\nexpect visible dialogYes"),
              RunState::Finished);
}

TEST_F(ScriptRunnerTest, TheBackgroundStopsTheLoopForItsTime) {
    eng::Director& director = eng::Director::instance();
    // Both counters are already running when the test starts, so only their growth is compared.
    const uint64_t animated = director.totalFrames();
    const uint64_t ticks = session->frames();
    // 30 ticks away and 2 after the return make 32 session frames, but the director draws only the
    // last 2.
    ASSERT_EQ(play("background 30f\nwait 2f"), RunState::Finished);
    EXPECT_FALSE(session->isInBackground());
    EXPECT_TRUE(director.isAnimating());
    // Time went on while away, but the loop stood still until the return.
    EXPECT_EQ(session->frames() - ticks, 32u);
    EXPECT_EQ(director.totalFrames() - animated, 2u);
}

TEST_F(ScriptRunnerTest, BackOnTheFirstScreenQuits) {
    // The script still plays to its end after the game has asked to quit, so the runner reports
    // Finished and the quit shows only in the session and its Java side.
    ASSERT_EQ(play("back\nwait 2f"), RunState::Finished);
    EXPECT_TRUE(session->hasEnded());
    EXPECT_EQ(session->javaSide().quitRequests(), 1);
}

} // namespace
