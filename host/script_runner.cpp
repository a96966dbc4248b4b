/*
 * Plays commands against a running session as a small state machine that is pushed on once before
 * every frame. beforeTick takes commands from the source and hands them to advance, which uses
 * start for a command's first moment and step for its later frames; checks reach expectation
 * through start. current_, tick_, from_ and to_ carry a command from frame to frame, so targets
 * are looked up once and later frames work from the stored points. Fingers, keys and saved frames
 * leave through PlayerInput, while the checks read the session directly. Finished and Failed are
 * final: later calls give the same answer.
 */
#include "host/script_runner.h"

#include "engine/event.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/transition.h"
#include "engine/user_defaults.h"
#include "host/frame_writer.h"
#include "host/node_lookup.h"
#include "shell/game_number.h"
#include "shell/loading.h"
#include "shell/p_loader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace host {
namespace {

// Tells advance which commands go on to step() once start() has begun them. The others are over
// with start(), so a new kind that needs frames must be listed here, or its ticks are never looked
// at.
bool takesTime(CommandKind kind) {
    switch (kind) {
    case CommandKind::Wait:
    case CommandKind::Tap:
    case CommandKind::Press:
    case CommandKind::Drag:
    case CommandKind::Pinch:
    case CommandKind::Background:
    case CommandKind::Goto:
        return true;
    default:
        return false;
    }
}

// Actions of the player (what "expect sound" counts from).
bool isPlayerAction(CommandKind kind) {
    // Wait, Goto and the checks are not in the list, so a script can tap, wait a second and still
    // ask for the sound the tap started.
    switch (kind) {
    case CommandKind::Tap:
    case CommandKind::Press:
    case CommandKind::Drag:
    case CommandKind::Pinch:
    case CommandKind::Back:
    case CommandKind::Menu:
    case CommandKind::Background:
    case CommandKind::Answer:
        return true;
    default:
        return false;
    }
}

// The whole text must be a number: from_chars stops at the first character it cannot use, and the
// test of `end` then turns away "12abc". A leading space or plus sign is refused too.
bool asNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Stored and expected values agree as numbers when both are numbers (booleans
// are stored as 1 and 0, so "true" and "false" stand for those), else as text.
bool sameValue(const std::string& stored, std::string expected) {
    // Only the expected side is rewritten: a stored 1 meets "true", but a stored text "true" does
    // not, as it is then compared with "1".
    if (expected == "true") expected = "1";
    if (expected == "false") expected = "0";
    double a = 0, b = 0;
    // The tolerance grows with the numbers and is at least 1e-6: 2 and 3 get 3e-6 and differ,
    // while 2000000 and 2000001 get about 2 and agree.
    if (asNumber(stored, a) && asNumber(expected, b))
        return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
    return stored == expected;
}

eng::Vec2 lerp(eng::Vec2 a, eng::Vec2 b, float t) {
    return a + (b - a) * t;
}

} // namespace

// Defined here because the header only declares FrameWriter, and calling save needs the whole
// class.
void DirectInput::saveFrame(const std::string& name) {
    frames_.save(session_.frame(), name);
}

// One call can end several commands, since the loop leaves only when a frame is needed or the run
// is over. A wait of 6 ticks answers Running six times; the seventh call ends it and starts the
// next command at once, before another frame passes.
RunState ScriptRunner::beforeTick() {
    if (finished_) return RunState::Finished;
    if (!failure_.empty()) return RunState::Failed;
    for (;;) {
        if (!current_) {
            current_ = source_.next();
            if (!current_) {
                finished_ = true;
                return RunState::Finished;
            }
            // A run ends at a restart: the next process plays what follows it.
            if (current_->kind == CommandKind::Restart) {
                ENG_LOG("game", "%s: restart: this run ends here", current_->where().c_str());
                finished_ = true;
                return RunState::Finished;
            }
            // Zero marks a new command for advance, so it is set only where a command is taken.
            tick_ = 0;
        }
        Progress progress = advance();
        if (progress == Progress::Failed) return RunState::Failed;
        if (progress == Progress::NeedsTick) {
            // Counted after advance, so tick_ is 0 in a command's first call and afterwards the
            // number of frames it has had.
            ++tick_;
            return RunState::Running;
        }
        std::string why;
        if (!source_.check(*current_, why)) {
            // A failed check ends the run even while keeping going.
            failure_ = current_->where() + ": " + current_->source + ": " + why;
            return RunState::Failed;
        }
        ++done_;
        // Cleared only after the check, which needs the command. A failure leaves it in place, so
        // current() can still name it.
        current_.reset();
    }
}

// Needs a command in current_, whose place and text open the message. While keeping going,
// failure_ stays empty, because text in it makes later calls of beforeTick answer Failed.
ScriptRunner::Progress ScriptRunner::fail(const std::string& why) {
    std::string message = current_->where() + ": " + current_->source + ": " + why;
    if (keepGoing_) {
        std::fprintf(stderr, "%s (going on)\n", message.c_str());
        passed_.push_back(std::move(message));
        return Progress::Done;
    }
    failure_ = std::move(message);
    return Progress::Failed;
}

// An Offset counts from from_, so a drag has to resolve its start before its end: from 600,400 an
// offset of 200,0 gives 800,400. A node gives its centre at this moment, and the point does not
// follow it if it moves later.
bool ScriptRunner::resolve(const Target& target, eng::Vec2& point, std::string& why) const {
    switch (target.kind) {
    case Target::Kind::Point:
        point = target.point;
        return true;
    case Target::Kind::Offset:
        point = from_ + target.point;
        return true;
    case Target::Kind::Node: {
        eng::Scene* scene = session_.runningScene();
        eng::Node* node = findNode(scene, target.node);
        if (!node) {
            why = "no node \"" + target.node + "\" in the running scene (" +
                  sceneDescription(scene) + ")";
            return false;
        }
        if (!isShown(node)) {
            why = "the node \"" + target.node + "\" is hidden";
            return false;
        }
        point = nodeCentre(node);
        return true;
    }
    }
    return false;
}

// Fingers land on whole pixels, as the window's mouse reports them, so a
// scripted run gives the same touches headless and in the window.
void ScriptRunner::fingersAt(float t, std::vector<Finger>& out) const {
    out.clear();
    auto pixel = [this](eng::Vec2 point) {
        eng::Vec2 p = session_.designToPixels(point);
        return eng::Vec2{std::round(p.x), std::round(p.y)};
    };
    const Command& c = *current_;
    if (c.kind == CommandKind::Pinch) {
        // Each finger stands half the span from the centre, level with it. For a scale of 1.5 that
        // is 75 points at t = 0, 93.75 at 0.5 and 112.5 at 1, so the distance grows from 150 to
        // 225.
        float half = kPinchSpan / 2 * (1 + (c.scale - 1) * t);
        out.push_back({kFirstFinger, pixel(from_ - eng::Vec2{half, 0})});
        out.push_back({kSecondFinger, pixel(from_ + eng::Vec2{half, 0})});
        return;
    }
    out.push_back({kFirstFinger, pixel(lerp(from_, to_, t))});
}

ScriptRunner::Progress ScriptRunner::advance() {
    const Command& c = *current_;
    if (tick_ == 0) {
        // The mark is taken before start() sends the input, so sounds that the action itself sets
        // off are counted.
        if (isPlayerAction(c.kind)) soundMark_ = session_.sounds().startCount();
        Progress started = start();
        // Done from start() means "begun" for a command that takes time, which goes on to step()
        // in this same call; for the others it means "over".
        if (started != Progress::Done || !takesTime(c.kind)) return started;
    }
    return step();
}

// The first moment of a command: targets are looked up now, in the scene as it is.
ScriptRunner::Progress ScriptRunner::start() {
    const Command& c = *current_;
    std::string why;
    std::vector<Finger> fingers;
    switch (c.kind) {
    case CommandKind::Tap:
    case CommandKind::Press:
    case CommandKind::Pinch:
        if (!resolve(c.from, from_, why)) return fail(why);
        // With both ends equal, fingersAt gives the same point for any t, so a tap or press is
        // released where it came down.
        to_ = from_;
        fingersAt(0, fingers);
        input_.fingersDown(fingers);
        return Progress::Done;
    case CommandKind::Drag:
        if (!resolve(c.from, from_, why)) return fail(why);
        if (!resolve(c.to, to_, why)) return fail(why);
        fingersAt(0, fingers);
        input_.fingersDown(fingers);
        return Progress::Done;
    case CommandKind::Background:
        // The host keeps ticking the session while the app is away; step() calls it back on the
        // last tick.
        session_.enterBackground();
        return Progress::Done;
    case CommandKind::Wait:
        return Progress::Done;
    case CommandKind::Back:
        input_.key(eng::KeyCode::Back);
        return Progress::Done;
    case CommandKind::Menu:
        input_.key(eng::KeyCode::Menu);
        return Progress::Done;
    case CommandKind::Answer:
        if (!session_.javaSide().answer(c.result, c.text))
            return fail("no Java-side request waits for an answer");
        return Progress::Done;
    case CommandKind::Frame:
        input_.saveFrame(c.name);
        return Progress::Done;
    case CommandKind::Goto: {
        gotoAsked_ = false;
        // The loader's number is turned back into a name and compared, so a loader found under
        // some other name does not pass for this one.
        const PLoader* loader = PLoader::getLoader(Common::getGameNumber(c.name));
        if (!loader || Common::getGameName(loader->getGameNumber()) != c.name)
            return fail("no scene is registered as \"" + c.name + "\"");
        return Progress::Done;
    }
    default:
        return expectation();
    }
}

// A goto asks for the change as soon as no other change or transition is under way, then
// waits until the scene runs with its transition over.
ScriptRunner::Progress ScriptRunner::gotoScene() {
    const Command& c = *current_;
    // Arrival counts only after this goto's own request was accepted, so a scene of that name that
    // was already running does not end it early.
    if (gotoAsked_ && !Loading::s_isLoading && sceneHasName(session_.runningScene(), c.name))
        return Progress::Done;
    // Not while a transition runs: the player's input is off then, so no
    // change the game offers can start in the middle of one.
    eng::Scene* running = session_.runningScene();
    // While the request is refused, gotoAsked_ stays false and the next frame asks again.
    if (!gotoAsked_ && !Loading::s_isLoading && running &&
        !dynamic_cast<eng::TransitionScene*>(running))
        gotoAsked_ = Loading::gotoScene(Common::getGameNumber(c.name), nullptr);
    if (tick_ >= c.ticks)
        return fail(
            std::string(gotoAsked_ ? "the scene did not arrive" : "the change was never accepted") +
            " in " + std::to_string(c.ticks / kTicksPerSecond) + " s (the running scene is " +
            sceneDescription(session_.runningScene()) + ")");
    return Progress::NeedsTick;
}

// Every later frame of a command that takes time; the last one lets go.
ScriptRunner::Progress ScriptRunner::step() {
    const Command& c = *current_;
    // A drag of 30 ticks moves at ticks 1 to 30, to 1/30 of the way and so on up to the end, and
    // lifts the finger in the same call as the last move.
    const bool last = tick_ >= c.ticks;
    std::vector<Finger> fingers;
    switch (c.kind) {
    case CommandKind::Drag:
    case CommandKind::Pinch:
        if (tick_ == 0) break; // the fingers came down in start()
        fingersAt(std::min(1.0f, static_cast<float>(tick_) / static_cast<float>(c.ticks)), fingers);
        input_.fingersMove(fingers);
        if (last) input_.fingersUp(fingers);
        break;
    case CommandKind::Tap:
    case CommandKind::Press:
        if (last) {
            fingersAt(0, fingers);
            input_.fingersUp(fingers);
        }
        break;
    case CommandKind::Background:
        if (last) session_.enterForeground();
        break;
    case CommandKind::Goto:
        return gotoScene();
    default:
        break;
    }
    return last ? Progress::Done : Progress::NeedsTick;
}

ScriptRunner::Progress ScriptRunner::expectation() {
    const Command& c = *current_;
    // A check looks once at the state of this moment and does not wait for it to come true, so a
    // script puts a wait before it where the game needs time.
    eng::Scene* scene = session_.runningScene();
    switch (c.kind) {
    case CommandKind::ExpectScene:
        if (!sceneHasName(scene, c.name))
            return fail("the running scene is " + sceneDescription(scene));
        return Progress::Done;
    case CommandKind::ExpectVisible:
    case CommandKind::ExpectHidden: {
        eng::Node* node = findNode(scene, c.name);
        bool shown = isShown(node);
        if (c.kind == CommandKind::ExpectVisible && !shown)
            return fail(node ? "the node is hidden"
                             : "no such node in the running scene (" + sceneDescription(scene) +
                                   ")");
        if (c.kind == CommandKind::ExpectHidden && shown) return fail("the node is shown");
        return Progress::Done;
    }
    case CommandKind::ExpectKey: {
        eng::UserDefaults& store = eng::UserDefaults::instance();
        // A missing key gets its own message, apart from a stored value that differs.
        if (!store.hasKey(c.name)) return fail("the store has no key \"" + c.name + "\"");
        std::string stored = store.getStringForKey(c.name);
        if (!sameValue(stored, c.value)) return fail("the store holds \"" + stored + "\"");
        return Progress::Done;
    }
    case CommandKind::ExpectSound: {
        // Until the first player action the mark is 0.
        std::vector<std::string> played = session_.sounds().startedSince(soundMark_);
        for (const std::string& file : played)
            if (soundMatches(file, c.name)) return Progress::Done;
        std::string list;
        // The message names six sounds at most; with eight, the six first are followed by ", ...".
        for (size_t i = 0; i < played.size() && i < 6; ++i)
            list += (i ? ", " : "") + played[i];
        if (played.size() > 6) list += ", ...";
        return fail(played.empty() ? "no sound started since the last action"
                                   : "the sounds since the last action were " + list);
    }
    case CommandKind::ExpectRequest: {
        const auto& pending = session_.javaSide().pending();
        if (!pending) return fail("no Java-side request waits for an answer");
        if (pending->code != c.result)
            return fail("the request waiting is " + std::to_string(pending->code));
        return Progress::Done;
    }
    default:
        // start() sends every kind it does not handle here, so a new kind without a case fails
        // with a message.
        return fail("not a command the player knows");
    }
}

} // namespace host
