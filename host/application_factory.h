#pragma once
// Which application the program starts: the game's, or the engine's own test
// scene. The program owns it for the whole run, as the phone's activity does.
#include "engine/application.h"

#include <memory>

namespace host {

std::unique_ptr<eng::Application> makeApplication(bool testScene);

} // namespace host
