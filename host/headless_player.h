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
// expectation or a check failed (the message is on standard error). Without
// `contactSheet` the frames are left for another process to gather.
int playHeadless(PlayerSession& session, CommandSource& source, FrameWriter& frames,
                 bool contactSheet = true);

} // namespace host
