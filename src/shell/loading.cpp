/*
 * Runs a scene change through a loading screen that is itself a scene. A request stores its target
 * and parameter in a Loading layer and fades it in; the end of that fade starts the work, so
 * control moves on by engine callbacks, delayed actions and preloader notices, not by one call
 * chain. Whether nothing was queued, the last job completed or the watchdog gave up, the paths
 * meet in createAndShowNextScene, where nextRequested_ lets just the first through. The static
 * s_isLoading spans the change and turns away a second request.
 */
#include "shell/loading.h"

#include "data/common_sound.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/transition.h"
#include "framework/hn_toolbar.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_layer_json_preload.h"
#include "framework/kv_skeleton_data_cache.h"
#include "platform/kv_utils_capture.h"
#include "platform/kv_utils_sound.h"
#include "platform/kv_utils_time.h"
#include "shell/p_loader.h"

int Loading::s_loadingType = 2;
// Raised by gotoPhase once the loading scene exists; lowered by showNextScene or, if the screen is
// taken away earlier, by onExit. Back is switched together with it, so the two must change as a
// pair.
bool Loading::s_isLoading = false;

namespace {

eng::EventDispatcher& dispatcher() {
    return eng::Director::instance().eventDispatcher();
}

void replaceWithFade(eng::Scene* scene) {
    eng::Scene* fade = eng::TransitionFade::create(Loading::kFadeSeconds, scene);
    eng::Director::instance().replaceScene(fade ? fade : scene);
}

} // namespace

// --- the change ------------------------------------------------------------------

bool Loading::gotoScene(GameNumber number, void* param) {
    if (s_isLoading) {
        ENG_WARN("KVUtils", "%s: %s %d", "gotoScene",
                 "a scene change is under way, ignored:", static_cast<int>(number));
        return false;
    }
    if (!PLoader::getLoader(number)) {
        ENG_ERROR("KVUtils", "%s: %s %d", "gotoScene", "no scene is registered under",
                  static_cast<int>(number));
        return false;
    }
    // Both refusals lie above this line, so a refused request leaves the current music and sounds
    // playing.
    KVUtils::stopBackgroundMusic();
    // The click that asked for the change is heard to its end.
    Common::sound.stopAllExcept("Common:button", "Common:button02", "Common:014");
    return gotoPhase(number, param, kPhaseLoad);
}

bool Loading::gotoPhase(GameNumber number, void* param, Phase phase) {
    Loading* layer = eng::createAutoreleased(
        new Loading(), [&](Loading* l) { return l->init(number, param, phase); });
    eng::Scene* scene = layer ? eng::Scene::create() : nullptr;
    if (!scene) {
        ENG_ERROR("KVUtils", "%s: %s", "gotoPhase", "the loading screen could not be made");
        return false;
    }
    s_isLoading = true;
    HNToolbar::setBackKeyEnabled(false);
    scene->addChild(layer);
    replaceWithFade(scene);
    return true;
}

bool Loading::init(GameNumber number, void* param, Phase phase) {
    if (!KVLayer::init()) return false;
    target_ = number;
    param_ = param;
    phase_ = phase;
    loadStartTime_ = 0;
    pending_ = 0;
    watchdogCount_ = 0;

    // It takes every touch while it is shown.
    const eng::Size win = eng::Director::instance().winSize();
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect({{0, 0}, win}, false);

    // Centred at the bottom edge.
    if (KVLayerJson* layout = KVLayerJson::create(kLayoutFile)) {
        layout->setIgnoreAnchorPointForPosition(false);
        layout->setAnchorPoint({0.5f, 0.0f});
        layout->setPosition(win.width / 2, 0);
        addChild(layout);
        layout_ = layout;
    } else {
        ENG_WARN("KVUtils", "%s: %s %s", "Loading::init", "no loading layout:", kLayoutFile);
    }
    return true;
}

// The listeners' lambdas hold a bare this, so they must be gone before the object is. After onExit
// the pointers are already null and this does nothing.
Loading::~Loading() {
    removePreloadListeners();
}

void Loading::onEnterTransitionDidFinish() {
    KVLayer::onEnterTransitionDidFinish();
    if (!loadingStarted_) doLoading();
}

void Loading::onExit() {
    removePreloadListeners();
    if (otherListener_) {
        dispatcher().removeEventListener(otherListener_.get());
        otherListener_.reset();
    }
    // Replaced before it could show the next scene: the change is over anyway.
    if (!handedOver_ && s_isLoading) {
        // Reached only without a hand-over. After one, the flag may already belong to a newer
        // change begun during the fade, and clearing it would let yet another in.
        s_isLoading = false;
        HNToolbar::setBackKeyEnabled(true);
    }
    KVLayer::onExit();
}

void Loading::doLoading() {
    loadingStarted_ = true;
    loadStartTime_ = KVUtils::millisecond();
    // Releasing comes first, since it could otherwise drop what the preload has just cached; the
    // common effects follow it because the release clears sounds as well.
    runActionDelay(kLoadDelaySeconds, [this] {
        releaseResources();
        loadNextSceneResources();
        loadNextSceneSound();
    });
}

void Loading::releaseResources() {
    KVSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    KVUtils::releaseLastScreenShot();
    eng::Director::instance().purgeCachedData();
    Common::sound.clearAllExcept();
}

void Loading::loadNextSceneResources() {
    const PLoader* loader = PLoader::getLoader(target_);
    PLoader::AsyncLoadSceneFn preload = loader ? loader->getAsyncLoadSceneSelector() : nullptr;
    if (!preload) {
        createAndShowNextScene();
        return;
    }
    pending_ = 0;
    // Both listeners must be in place before preload() runs, because notices can arrive during
    // that call.
    startListener_ = dispatcher().addCustomEventListener(kPreloadStartEvent,
                                                         [this](eng::EventCustom*) { ++pending_; });
    completeListener_ = dispatcher().addCustomEventListener(
        kPreloadCompleteEvent, [this](eng::EventCustom*) { onPreloadComplete(); });
    preload();
    if (nextRequested_) return; // everything completed during the call
    // The task count catches jobs the preloader still holds although pending_ is zero. With
    // neither, there is nothing to wait for and the scene is built at once.
    if (pending_ > 0 || KVLayerJsonPreload::getInstance()->getTaskCount() > 0) {
        watchdogCount_ = 0;
        if (eng::Action* watchdog =
                runActionRepeatForever(kWatchdogSeconds, [this] { onWatchdogTick(); }))
            watchdog->setTag(kWatchdogTag);
        return;
    }
    createAndShowNextScene();
}

void Loading::onPreloadComplete() {
    if (nextRequested_) return;
    // A completion restarts the count, so the watchdog measures silence, not total loading time: a
    // long preload may go on while jobs keep finishing.
    watchdogCount_ = 0;
    --pending_;
    // Completions of jobs queued before this change count too, so the count may
    // pass below zero.
    if (pending_ <= 0) createAndShowNextScene();
}

void Loading::onWatchdogTick() {
    if (nextRequested_) return;
    // Ticks 1 to 9 pass; the tenth makes the count 10, above the limit of 9, so about ten seconds
    // of silence end the wait.
    if (++watchdogCount_ > kWatchdogLimit) {
        ENG_WARN("KVUtils", "%s: %s", "loadNextSceneResources",
                 "loading error, wait async callback timeout.");
        createAndShowNextScene();
    }
}

void Loading::loadNextSceneSound() {
    Common::loadCommonEffect();
}

void Loading::removePreloadListeners() {
    if (startListener_) dispatcher().removeEventListener(startListener_.get());
    if (completeListener_) dispatcher().removeEventListener(completeListener_.get());
    startListener_.reset();
    completeListener_.reset();
}

void Loading::createAndShowNextScene() {
    // Once per change: a completion after the watchdog gave up builds nothing.
    if (nextRequested_) return;
    nextRequested_ = true;
    stopActionByTag(kWatchdogTag);
    removePreloadListeners();

    eng::Node* node = createNextSceneNode(target_, param_);
    if (!node) {
        ENG_ERROR("KVUtils", "%s: %s %d", "createAndShowNextScene",
                  "the scene was not made:", static_cast<int>(target_));
        // An empty layer with the scene's name takes its place, so the change can finish instead
        // of leaving the loading screen up with Back off.
        eng::Layer* empty = eng::Layer::create();
        if (empty) empty->setName(Common::getGameName(target_));
        node = empty;
    }
    // Keeps the node alive during the wait below, as it has no parent yet.
    nextNode_ = node;
    const int64_t now = KVUtils::millisecond();
    // In whole milliseconds this means 2000 or more elapsed. Begun at 10000 and ready at 10600,
    // the rest is 12000 - 10600 = 1400 ms, a wait of 1.4 s.
    if (now - loadStartTime_ > kMinimumMillis - 1) {
        showNextScene(node);
        return;
    }
    const float wait = static_cast<float>((loadStartTime_ + kMinimumMillis - now) / 1000.0);
    runActionDelay(wait, [this] { showNextScene(nextNode_.get()); });
}

void Loading::showNextScene(eng::Node* node) {
    if (!node) return;
    eng::RefPtr<eng::Node> keep(node);
    handedOver_ = true;
    // Lowered before the fade begins, so the new scene may ask for another change at once.
    s_isLoading = false;
    HNToolbar::setBackKeyEnabled(true);
    eng::Scene* scene = eng::Scene::create();
    if (scene) {
        scene->addChild(node);
        replaceWithFade(scene);
    }
    nextNode_.reset();
}

// --- the registry ----------------------------------------------------------------

eng::Node* Loading::createNextSceneNode(GameNumber number, void* param) {
    const PLoader* loader = PLoader::getLoader(number);
    if (!loader || !loader->getCreateSceneSelector()) return nullptr;
    return loader->getCreateSceneSelector()(param);
}

// Builds the scene directly, without loading screen, preload or s_isLoading; the caller has to
// show it. Null when the node or the scene can't be made.
eng::Scene* Loading::createNextScene(GameNumber number, void* param) {
    eng::Node* node = createNextSceneNode(number, param);
    if (!node) return nullptr;
    eng::Scene* scene = eng::Scene::create();
    if (scene) scene->addChild(node);
    return scene;
}
