/*
 * Runs the game one tick at a time and swaps scenes at a single point in the tick. The scene calls
 * edit the stack and note the coming scene in next_, leaving the running scene alone until
 * setNextScene(), which tick() calls after the scheduler update. next_ is a plain pointer, so the
 * stack has to hold its scene until then. sendCleanupToScene_ tells the switch whether the
 * outgoing scene is finished with or merely covered. Ending is a request too: tick() turns it into
 * purgeDirector(), and later ticks run just the queued work until reset().
 */
#include "engine/director.h"

#include "engine/action_manager.h"
#include "engine/audio_engine.h"
#include "engine/clock.h"
#include "engine/event_dispatcher.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/transition.h"
#include "engine/tree_guard.h"
#include "engine/view.h"

#include <cmath>

namespace eng {

Director& Director::instance() {
    // Never destroyed: nodes that die late (static holders, other services'
    // teardown) still find their scheduler and dispatcher.
    static Director* director = new Director;
    return *director;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(RefPtr<ActionManager>::adopt(new ActionManager)),
      dispatcher_(std::make_unique<EventDispatcher>()), view_(std::make_unique<View>()) {
    // A raw pointer is enough for the job: the director holds a reference to the manager and is
    // itself never destroyed.
    ActionManager* manager = actionManager_.get();
    scheduler_->scheduleUpdate(manager, kPrioritySystem,
                               [manager](float dt) { manager->update(dt); });
}

Size Director::winSize() const {
    return view_->designResolutionSize();
}
Size Director::visibleSize() const {
    return view_->visibleSize();
}
Vec2 Director::visibleOrigin() const {
    return view_->visibleOrigin();
}
Rect Director::visibleRect() const {
    return view_->visibleRect();
}

void Director::setAnimationInterval(double seconds) {
    // Written as a negated test so that NaN is turned away along with zero and negative values.
    if (!(seconds > 0)) {
        ENG_WARN("engine", "animation interval %f ignored", seconds);
        return;
    }
    animationInterval_ = seconds;
}

// --- scenes ------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    // The opposite of the test in replaceScene(), so the two can hand over to each other without
    // looping.
    if (running_ || !stack_.empty()) {
        ENG_WARN("engine", "runWithScene while a scene runs: replacing it instead");
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!running_ && stack_.empty()) {
        runWithScene(scene);
        return;
    }
    if (scene == next_) return;
    // The reference is taken first because overwriting the stack's top could free the scene. If
    // the pending scene is also the running one (push B, then pop back to A before a tick), it is
    // spared here, since setNextScene() will exit it and clean it up.
    if (next_) {
        // A scene that was about to come in but never did.
        RefPtr<Scene> dropped(next_);
        next_ = nullptr;
        if (dropped != running_) {
            if (dropped->isRunning()) dropped->onExit();
            dropped->cleanup();
        }
    }
    sendCleanupToScene_ = true;
    if (stack_.empty())
        stack_.emplace_back(scene);
    else
        stack_.back() = scene;
    next_ = scene;
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    // The covered scene stays on the stack and will come back, so it exits without cleanup and
    // keeps its state.
    sendCleanupToScene_ = false;
    stack_.emplace_back(scene);
    next_ = scene;
}

void Director::popScene() {
    if (stack_.empty()) return;
    // The popped scene may still be running; running_ keeps it alive until the switch or the purge
    // lets it exit.
    stack_.pop_back();
    if (stack_.empty()) {
        end();
        return;
    }
    sendCleanupToScene_ = true;
    next_ = stack_.back().get();
}

void Director::popToRootScene() {
    if (stack_.size() <= 1) return;
    // The scenes in between were never shown again; they leave quietly.
    while (stack_.size() > 1) {
        RefPtr<Scene> top = stack_.back();
        stack_.pop_back();
        // The running scene is only taken off the stack here; its exit and cleanup come in
        // setNextScene(), and doing them here too would run them twice.
        if (top == running_) continue;
        if (top->isRunning()) top->onExit();
        top->cleanup();
    }
    sendCleanupToScene_ = true;
    next_ = stack_.back().get();
}

void Director::setNextScene() {
    TreeWalkGuard guard;
    RefPtr<Scene> next(next_);
    // Cleared before the callbacks below, so a scene change they ask for stays pending for a later
    // tick instead of being wiped out. The local references keep both scenes alive meanwhile.
    next_ = nullptr;
    RefPtr<Scene> old = running_;
    auto* oldTransition = dynamic_cast<TransitionScene*>(old.get());
    const bool nextIsTransition = dynamic_cast<TransitionScene*>(next.get()) != nullptr;

    // A transition keeps the outgoing scene going until it hands over.
    if (!nextIsTransition && old) {
        old->onExitTransitionDidStart();
        old->onExit();
        if (sendCleanupToScene_) old->cleanup();
        // Replaced in the middle of a transition: its incoming scene goes too.
        if (oldTransition && oldTransition->inScene() != next.get()) {
            Scene* in = oldTransition->inScene();
            if (in->isRunning()) in->onExit();
            in->cleanup();
        }
    }
    // Set before onEnter(), so that runningScene() already answers with the new scene inside its
    // callbacks.
    running_ = next;
    // A scene that a transition hands over to counts as entered already, so it gets no second
    // onEnter() here.
    const bool enteredByTransition = oldTransition && oldTransition->inScene() == next.get();
    if (!enteredByTransition && next) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
}

void Director::dropAllScenes() {
    TreeWalkGuard guard;
    next_ = nullptr;
    RefPtr<Scene> old = running_;
    running_ = nullptr;
    if (old) {
        if (old->isRunning()) {
            old->onExitTransitionDidStart();
            old->onExit();
        }
        old->cleanup();
    }
    // The stack holds the running scene too; the others are cleaned up once each.
    RefVector<Scene> stack;
    // The loop walks a local list, so callbacks that touch the scene stack cannot disturb it, and
    // the scenes stay referenced until the function returns.
    stack.swap(stack_);
    for (auto& scene : stack) {
        if (scene == old) continue;
        if (scene->isRunning()) scene->onExit();
        scene->cleanup();
    }
}

// --- the loop ------------------------------------------------------------------

void Director::tick(float dt) {
    scheduler_->performQueuedWork();
    if (ended_) {
        AutoreleasePool::current().drain();
        return;
    }
    // Tested after the queued work, so an end() called from there acts in this same tick, while
    // one called during the scheduler update waits for the next.
    if (endRequested_) {
        purgeDirector();
        AutoreleasePool::current().drain();
        return;
    }
    // Sounds that reached their end call back here, on the engine thread, every tick.
    AudioEngine::instance().update();
    if (animating_) {
        ++totalFrames_;
        deltaTime_ = dt;
        if (!paused_) scheduler_->update(dt);
        // Comes after the update, so a change requested by an action or a timer is drawn in this
        // tick. It also runs while paused.
        if (next_) setNextScene();
        if (running_ && renderHook_) {
            TreeWalkGuard guard;
            RefPtr<Scene> scene = running_;
            renderHook_(*scene);
        }
    }
    AutoreleasePool::current().drain();
}

void Director::advanceFixedFrames(int frames) {
    Clock& clock = Clock::instance();
    for (int i = 0; i < frames; ++i) {
        // Whole microseconds per frame that add up exactly: 16667, 16667, 16666, ...
        const double micros = animationInterval_ * 1e6;
        // Differences of rounded totals keep the error from piling up. At 1/60 s the totals 0,
        // 16667, 33333, 50000 give steps of 16667, 16666 and 16667, where rounding each step alone
        // would reach 50001. Both totals use the present interval, so changing it does not make
        // the clock jump.
        const auto before =
            static_cast<int64_t>(std::llround(micros * static_cast<double>(fixedFrames_)));
        ++fixedFrames_;
        const auto after =
            static_cast<int64_t>(std::llround(micros * static_cast<double>(fixedFrames_)));
        clock.advanceMicros(after - before);
        tick(static_cast<float>(animationInterval_));
    }
}

int Director::addPurgeHandler(std::function<void()> handler) {
    // Ids start at 1, so 0 means nothing was registered, and removing 0 does nothing.
    if (!handler) return 0;
    int id = nextPurgeId_++;
    purgeHandlers_.emplace_back(id, std::move(handler));
    return id;
}

void Director::removePurgeHandler(int id) {
    std::erase_if(purgeHandlers_, [id](const auto& entry) { return entry.first == id; });
}

void Director::purgeCachedData() {
    // A handler may register or remove others; run the ones present now.
    auto handlers = purgeHandlers_;
    for (auto& [id, handler] : handlers)
        handler();
}

void Director::purgeDirector() {
    endRequested_ = false;
    // Scenes leave first, while the services still work; whatever their exit callbacks schedule or
    // register is then swept away by the calls below.
    dropAllScenes();
    scheduler_->unscheduleAll();
    actionManager_->removeAllActions();
    dispatcher_->removeAllEventListeners();
    view_->cancelAllTouches();
    animating_ = false;
    ended_ = true;
    ENG_LOG("engine", "the director has ended");
    // Called last, when hasEnded() is already true and the scenes are gone.
    if (endHandler_) endHandler_();
}

void Director::reset() {
    dropAllScenes();
    // Node jobs go; services that scheduled themselves keep their updates.
    scheduler_->unscheduleAllWhere(
        [](Ref* target) { return dynamic_cast<Node*>(target) != nullptr; });
    actionManager_->removeAllActions();
    dispatcher_->removeAllEventListeners();
    dispatcher_->setInputEnabled(true);
    view_->reset();
    // Work queued by an earlier run is dropped, not run into this one.
    scheduler_->discardQueuedWork();
    sendCleanupToScene_ = false;
    animationInterval_ = 1.0 / 60;
    displayStats_ = false;
    animating_ = true;
    paused_ = false;
    endRequested_ = false;
    ended_ = false;
    totalFrames_ = 0;
    // The rounding in advanceFixedFrames() depends on this count, so starting from zero makes a
    // new run repeat the same clock steps.
    fixedFrames_ = 0;
    deltaTime_ = 0;
    renderHook_ = nullptr;
    endHandler_ = nullptr;
    Node::setParallaxVisitOffset({});
    AutoreleasePool::current().drain();
}

} // namespace eng
