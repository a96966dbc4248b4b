#pragma once
// The headless player: the fixed clock, one frame after another as fast as the
// machine goes, the commands of a script or of the monkey, frames into the
// frames folder and a contact sheet of them at the end.
#include "host/player_session.h"
#include "host/script_runner.h"

#include <string>

namespace host {

class FrameWriter;

// 0 when the run went through (also when the game quit), 1 when an
// expectation or a check failed (the message is on standard error). Keeping
// going, failed expectations are reported and passed over (the status is
// still 1); a failed check of the source always ends the run.
struct HeadlessRun {
    bool keepGoing = false;
    // Ends the run at the first frame that shows this scene (or a transition
    // into it), logging "until-scene NAME: frame N at T us on the monotonic
    // clock, W us of it in the splash's wait" (the wait: from the first frame
    // to the frame the scene change began in).
    std::string untilScene;
    // Without it the frames are left for another process to gather (a run of
    // a script that restarts leaves the contact sheet to the process that
    // started it).
    bool contactSheet = true;
};
int playHeadless(PlayerSession& session, CommandSource& source, FrameWriter& frames,
                 const HeadlessRun& run = {});

} // namespace host
