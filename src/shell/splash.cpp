/*
 * Shows a splash layer while the next scene is built, then swaps to that scene. Finishing the
 * enter transition schedules the build; the build stores its result in next_ and either switches
 * at once or waits out the rest of the minimum time. next_ holds a reference to the scene across
 * that wait, and nextScene() answers it until the switch.
 */
#include "shell/splash.h"

#include "engine/director.h"
#include "engine/log.h"
#include "platform/kv_utils_bridge.h"
#include "platform/kv_utils_time.h"
#include "shell/game_number.h"
#include "shell/p_loader.h"

namespace {

eng::Node* makeWelcomeNode() {
    const PLoader* loader = PLoader::getLoader(kGameWelcome);
    eng::Node* node = nullptr;
    if (loader && loader->getCreateSceneSelector())
        node = loader->getCreateSceneSelector()(nullptr);
    else
        ENG_WARN("KVUtils", "%s: %s", "Splash",
                 "no welcome scene registered: an empty one stands in");
    if (node) return node;
    eng::Layer* layer = eng::Layer::create();
    if (layer) layer->setName(Common::getGameName(kGameWelcome));
    return layer;
}

} // namespace

Splash* Splash::create() {
    return eng::createNode<Splash>();
}

eng::Scene* Splash::createScene() {
    eng::Scene* scene = eng::Scene::create();
    Splash* splash = Splash::create();
    if (!scene || !splash) return nullptr;
    scene->addChild(splash);
    return scene;
}

bool Splash::init() {
    if (!eng::Layer::init()) return false;
    creationTime_ = KVUtils::millisecond();
    return true;
}

void Splash::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    // The zero delay moves the build out of this callback into a scheduler call.
    scheduleOnce([this](float) { createNextScene(); }, 0.0f, "createNextScene");
}

void Splash::createNextScene() {
    eng::Scene* scene = eng::Scene::create();
    if (eng::Node* welcome = makeWelcomeNode()) scene->addChild(welcome);
    next_ = scene;
    // Created at 10000 and built by 11200, 1800 ms remain, so the switch is scheduled 1.8 s later;
    // built at 13000 or after, it switches at once.
    const int64_t remaining = creationTime_ + kMinimumMillis - KVUtils::millisecond();
    if (remaining > 0)
        scheduleOnce([this](float) { switchScene(); }, static_cast<float>(remaining / 1000.0),
                     "switchScene");
    else
        switchScene();
}

void Splash::switchScene() {
    // next_ is cleared after the switch, so a second call would do nothing.
    if (!next_) return;
    eng::Director::instance().replaceScene(next_);
    KVUtils::callaction_void(KVUtils::kActionSplashDone, "");
    next_.reset();
}
