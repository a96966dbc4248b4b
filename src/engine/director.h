#pragma once
// The director runs the show: it owns the scheduler, the action manager, the
// event dispatcher and the view, keeps the running scene and the scene stack,
// and does one frame per tick.
//
// A tick: run the work queued for the engine thread (always, even while the
// animation loop is stopped, so a request that restarts it is handled); update
// the audio engine (finish callbacks of sounds that ended); then, when
// animating, update the scheduler (actions run through it), switch to the next
// scene if one is pending, call the render hook with the running scene (the
// frame renderer draws it), and finally drain the autorelease pool.
//
// Scene changes take effect at the next tick. In the fixed-clock mode the host
// advances the clock by one frame and ticks (advanceFixedFrames does both).
#include "engine/math.h"
#include "engine/ref.h"

#include <functional>
#include <memory>
#include <vector>

namespace eng {

class ActionManager;
class EventDispatcher;
class Scene;
class Scheduler;
class View;

class Director {
  public:
    static Director& instance();

    Scheduler& scheduler() { return *scheduler_; }
    ActionManager& actionManager() { return *actionManager_; }
    EventDispatcher& eventDispatcher() { return *dispatcher_; }
    View& view() { return *view_; }

    // The design size in points, and the part of it on screen.
    Size winSize() const;
    Size visibleSize() const;
    Vec2 visibleOrigin() const;
    Rect visibleRect() const;

    double animationInterval() const { return animationInterval_; }
    void setAnimationInterval(double seconds);
    bool isDisplayStats() const { return displayStats_; }
    void setDisplayStats(bool on) { displayStats_ = on; }

    // --- scenes ---------------------------------------------------------------
    Scene* runningScene() const { return running_.get(); }
    // The first scene, without a transition (it still gets onEnterTransitionDidFinish).
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    void popToRootScene();
    size_t sceneStackSize() const { return stack_.size(); }
    bool isSendCleanupToScene() const { return sendCleanupToScene_; }

    // --- the loop ---------------------------------------------------------------
    void tick(float dt);
    // Fixed clock: advances the clock by one animation interval and ticks, n times.
    void advanceFixedFrames(int frames = 1);
    uint64_t totalFrames() const { return totalFrames_; }
    float deltaTime() const { return deltaTime_; }

    // Stopping the loop stops updating and drawing scenes; queued work still runs.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // A paused director draws but does not update.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

    // Called with the running scene every animated tick (set by the renderer).
    void setRenderHook(std::function<void(Scene&)> hook) { renderHook_ = std::move(hook); }

    // Caches register what they drop when cached data is purged.
    int addPurgeHandler(std::function<void()> handler);
    void removePurgeHandler(int id);
    void purgeCachedData();

    // Ends the game at the next tick: scenes exit and are cleaned up, every
    // job and listener goes, then the end handler (the host quits) is called.
    void end() { endRequested_ = true; }
    bool hasEnded() const { return ended_; }
    void setEndHandler(std::function<void()> handler) { endHandler_ = std::move(handler); }

    // Back to a fresh state for the next test or run: scenes exit and go, node
    // jobs, actions and listeners are dropped, the view and the loop settings
    // return to their defaults. Purge handlers and non-node updates stay.
    void reset();

  private:
    Director();
    ~Director() = delete;
    void setNextScene();
    void dropAllScenes();
    void purgeDirector();

    std::unique_ptr<Scheduler> scheduler_;
    RefPtr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::unique_ptr<View> view_;

    RefPtr<Scene> running_;
    Scene* next_ = nullptr; // held by the stack
    RefVector<Scene> stack_;
    bool sendCleanupToScene_ = false;

    double animationInterval_ = 1.0 / 60;
    bool displayStats_ = false;
    bool animating_ = true;
    bool paused_ = false;
    bool endRequested_ = false;
    bool ended_ = false;
    uint64_t totalFrames_ = 0;
    uint64_t fixedFrames_ = 0;
    float deltaTime_ = 0;

    std::function<void(Scene&)> renderHook_;
    std::function<void()> endHandler_;
    std::vector<std::pair<int, std::function<void()>>> purgeHandlers_;
    int nextPurgeId_ = 1;
};

} // namespace eng
