#include "host/headless_player.h"

#include "engine/log.h"
#include "host/frame_writer.h"

#include <cstdio>

namespace host {

int playHeadless(PlayerSession& session, CommandSource& source, FrameWriter& frames,
                 bool contactSheet) {
    DirectInput input(session, frames);
    ScriptRunner runner(source, session, input);
    int status = 0;
    for (;;) {
        RunState state = runner.beforeTick();
        if (state == RunState::Failed) {
            std::fprintf(stderr, "%s\n", runner.failure().c_str());
            status = 1;
            break;
        }
        if (state == RunState::Finished) break;
        session.tick();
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
    if (contactSheet && !frames.saved().empty()) {
        std::string sheet = frames.writeContactSheet();
        ENG_LOG("game", "%zu frame(s) written, contact sheet %s", frames.saved().size(),
                sheet.c_str());
    }
    return status;
}

} // namespace host
