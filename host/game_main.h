#pragma once
// The whole program behind main(): options, the choice of player, the run.
// Exit status: 0 the run went through, 1 an expectation or a monkey check
// failed, 2 the options, the script or the set-up were wrong.
namespace host {

int runGame(int argc, char** argv);

} // namespace host
