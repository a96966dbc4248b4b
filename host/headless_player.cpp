/*
 * Plays a session to its end in one loop: each pass first lets a ScriptRunner take its turn with
 * the source's commands, then ticks the session, then looks for a reason to stop. A failure, a
 * source that has run out, the wanted scene or the end of the game each break out of the loop.
 * They all lead to the same closing part, which logs the totals, settles the exit status and
 * writes the contact sheet.
 */
#include "host/headless_player.h"

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/transition.h"
#include "host/frame_writer.h"
#include "host/node_lookup.h"

#include <chrono>
#include <cstdio>

namespace host {

namespace {

using MonotonicClock = std::chrono::steady_clock;

// Counts from the clock's own starting point, not from a date, so a value means something only
// beside another reading of the same clock.
int64_t microsOf(MonotonicClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

// The scene, or the one a transition brings in.
bool shows(const eng::Scene* scene, const std::string& name) {
    // During a transition the running scene is the transition itself, so the incoming scene is
    // asked for its name; the wanted scene then counts from the first frame of the fade.
    if (auto* fade = dynamic_cast<const eng::TransitionScene*>(scene))
        return sceneHasName(fade->inScene(), name);
    return sceneHasName(scene, name);
}

} // namespace

int playHeadless(PlayerSession& session, CommandSource& source, FrameWriter& frames,
                 const HeadlessRun& run) {
    DirectInput input(session, frames);
    ScriptRunner runner(source, session, input);
    runner.setKeepGoing(run.keepGoing);
    // The first frame was drawn by the session's start.
    const auto firstFrame = MonotonicClock::now();
    int status = 0;
    for (;;) {
        RunState state = runner.beforeTick();
        if (state == RunState::Failed) {
            std::fprintf(stderr, "%s\n", runner.failure().c_str());
            status = 1;
            break;
        }
        if (state == RunState::Finished) break;
        // Read before the tick, so that the logged wait leaves out the work of the frame that
        // brought the scene in.
        const auto before = MonotonicClock::now();
        session.tick();
        if (!run.untilScene.empty() && shows(session.runningScene(), run.untilScene)) {
            const auto now = MonotonicClock::now();
            ENG_LOG("game",
                    "until-scene %s: frame %llu at %lld us on the monotonic clock, %lld us "
                    "of it in the splash's wait",
                    run.untilScene.c_str(), static_cast<unsigned long long>(session.frames()),
                    static_cast<long long>(microsOf(now)),
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::microseconds>(before - firstFrame)
                            .count()));
            break;
        }
        if (session.hasEnded()) {
            if (runner.current())
                ENG_LOG("game", "the game ended during %s (%s): the rest is not played",
                        runner.current()->where().c_str(), runner.current()->source.c_str());
            else
                ENG_LOG("game", "the game ended");
            break;
        }
    }
    ENG_LOG("game", "%d command(s) played in %llu frames", runner.commandsDone(),
            static_cast<unsigned long long>(session.frames()));
    // Failures that were passed over never broke the loop, so this is where they turn the status
    // into 1.
    if (!runner.failuresPassed().empty()) {
        ENG_LOG("game", "%zu failure(s) passed over", runner.failuresPassed().size());
        status = 1;
    }
    // A failed run comes through here too and still gets its sheet.
    if (run.contactSheet && !frames.saved().empty()) {
        std::string sheet = frames.writeContactSheet();
        ENG_LOG("game", "%zu frame(s) written, contact sheet %s", frames.saved().size(),
                sheet.c_str());
    }
    return status;
}

} // namespace host
