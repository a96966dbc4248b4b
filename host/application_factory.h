#pragma once
// Which application the program starts: the game's, or the engine's own test
// scene. The program owns it for the whole run, as the phone's activity does.
#include "engine/application.h"

#include <memory>

namespace host {

// The game's application while it is not built yet is the test scene's (the
// answer says so in `isTestScene`).
std::unique_ptr<eng::Application> makeApplication(bool testScene, bool& isTestScene);

} // namespace host
