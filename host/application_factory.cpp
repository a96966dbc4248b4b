/*
 * Turns one flag into one of two applications and hands the caller sole ownership of it.
 */
#include "host/application_factory.h"

#include "host/engine_test_scene.h"
#include "shell/game_application.h"

namespace host {

std::unique_ptr<eng::Application> makeApplication(bool testScene) {
    if (testScene) return std::make_unique<EngineTestApplication>();
    return std::make_unique<GameApplication>();
}

} // namespace host
