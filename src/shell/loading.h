#pragma once
// Loading: the one way to change scene after the welcome screen.
//
//     Loading::gotoScene(kGameMap, nullptr);
//     static const char kFromRoom[] = "1";
//     Loading::gotoScene(kGameMap, const_cast<char*>(kFromRoom));   // handed over as it is
//
// The change: the music and every sound but the click ones stop, Back is
// switched off for all toolbars, and the loading screen fades in (0.8 s through
// black). Once it is fully shown and 0.1 s later, what the last scene left in
// the caches goes, and the next scene's registered preload function queues its
// layout with the preloader. Start and completion notices are counted; when as
// many completed as started (or after ten one-second watchdog ticks without a
// completion) the next scene is built through its registered create function,
// with `param` unchanged. The loading screen stays at least 2000 ms from the
// start of loading; then the next scene fades in and Back is on again.
//
// The next scene is built exactly once per change, whatever arrives late. A
// number without a registered loader, or a change asked for while one is under
// way, is logged and ignored. `param` must stay valid until the next scene is
// built: pass constant texts or static data. Engine thread only.
#include "engine/ref.h"
#include "framework/kv_layer.h"
#include "shell/game_number.h"

#include <cstdint>

namespace eng {
class EventListenerCustom;
class Node;
class Scene;
} // namespace eng

class Loading : public KVLayer {
  public:
    enum Phase : int { kPhaseLoad = 1 };

    static constexpr float kFadeSeconds = 0.8f;
    static constexpr float kLoadDelaySeconds = 0.1f;
    static constexpr int64_t kMinimumMillis = 2000;
    static constexpr float kWatchdogSeconds = 1.0f;
    // The watchdog gives up when its count exceeds this.
    static constexpr int kWatchdogLimit = 9;
    static constexpr int kWatchdogTag = 1287;
    static constexpr const char* kLayoutFile = "game/json/loading.json";
    // What the preloader sends once per queued job and once per finished one.
    static constexpr const char* kPreloadStartEvent = "AsyncPreloadStartNotification";
    static constexpr const char* kPreloadCompleteEvent = "AsyncPreloadCompleteNotification";

    // How the loading screen is shown: in a scene of its own, faded into.
    static int s_loadingType;
    // From the start of a change until the next scene begins to fade in.
    static bool s_isLoading;

    // False when the change was refused (unknown number, a change under way).
    static bool gotoScene(GameNumber number, void* param);
    static bool gotoPhase(GameNumber number, void* param, Phase phase);

    // The registered create function applied to the parameter (null without one).
    static eng::Node* createNextSceneNode(GameNumber number, void* param);
    // A new engine scene holding that node.
    static eng::Scene* createNextScene(GameNumber number, void* param);

    virtual bool init(GameNumber number, void* param, Phase phase);
    using KVLayer::init;

    void doLoading();
    void releaseResources();
    void loadNextSceneResources();
    void loadNextSceneSound();
    void createAndShowNextScene();
    void showNextScene(eng::Node* node);

    GameNumber getTargetNumber() const { return target_; }
    void* getSceneParam() const { return param_; }
    int64_t getLoadStartTime() const { return loadStartTime_; }
    int getPendingCount() const { return pending_; }
    int getWatchdogCount() const { return watchdogCount_; }
    bool isNextSceneRequested() const { return nextRequested_; }
    KVLayer* getLoadingLayout() const { return layout_.get(); }

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    Loading() = default;

  protected:
    ~Loading() override;

  private:
    void removePreloadListeners();
    void onPreloadComplete();
    void onWatchdogTick();

    GameNumber target_ = GameNumber{0};
    void* param_ = nullptr;
    Phase phase_ = kPhaseLoad;
    int64_t loadStartTime_ = 0;
    int pending_ = 0;
    int watchdogCount_ = 0;
    eng::RefPtr<eng::EventListenerCustom> startListener_;
    eng::RefPtr<eng::EventListenerCustom> completeListener_;
    eng::RefPtr<eng::EventListenerCustom> otherListener_;
    eng::RefPtr<KVLayer> layout_;
    eng::RefPtr<eng::Node> nextNode_;
    bool loadingStarted_ = false;
    bool nextRequested_ = false;
    bool handedOver_ = false;
};
