#include "host/application_factory.h"

#include "engine/log.h"
#include "host/engine_test_scene.h"

namespace host {

std::unique_ptr<eng::Application> makeApplication(bool testScene, bool& isTestScene) {
    // The game's start-up (its application object) is made here once the shell
    // has one; until then every run plays the engine's test scene.
    if (!testScene)
        ENG_LOG("game", "the game's start-up is not built yet: playing the engine test scene");
    isTestScene = true;
    return std::make_unique<EngineTestApplication>();
}

} // namespace host
