/*
 * Turns a scene number into a running scene: finds the loader, lets it build the node, wraps that
 * in a new scene and gives it to the director. Every failure returns before replaceScene, so the
 * current scene stays.
 */
#include "shell/scene_change.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "shell/p_loader.h"

namespace SceneChange {

bool gotoScene(GameNumber number, void* param) {
    // Until the loading screen is in: the registered scene, at once.
    PLoader* loader = PLoader::getLoader(number);
    if (!loader || !loader->getCreateSceneSelector()) {
        ENG_WARN("KVUtils", "%s: %s", "gotoScene",
                 ("no scene registered for " + Common::getGameName(number)).c_str());
        return false;
    }
    // A create function that answers null also ends in false, but without the warning.
    eng::Node* node = loader->getCreateSceneSelector()(param);
    eng::Scene* scene = node ? eng::Scene::create() : nullptr;
    if (!scene) return false;
    scene->addChild(node);
    eng::Director::instance().replaceScene(scene);
    return true;
}

} // namespace SceneChange
