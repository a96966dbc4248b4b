#pragma once
// The engine's scheduler: per-frame updates with priorities and keyed jobs
// (a text key per target) with interval, repeat count and delay, for any
// engine object. It also holds the thread-safe queue of work for the engine
// thread, which the Java side and the preloader's workers post to.
//
// Targets are not retained; a target unschedules itself when it goes (nodes do
// so in their destructor). Entries of a target that died anyway are skipped,
// because each target is watched through a weak pointer.
#include "engine/ref.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

// A repeat count with no end.
constexpr unsigned kRepeatForever = UINT_MAX - 1;
// The priority of engine-internal updates (the action manager), served first.
constexpr int kPrioritySystem = INT_MIN;

using SchedulerJob = std::function<void(float)>;

class Scheduler {
  public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Per-frame update; lower priorities run first, equal ones in order of
    // scheduling. Scheduling again only changes the priority and function.
    void scheduleUpdate(Ref* target, int priority, SchedulerJob update, bool paused = false);
    void unscheduleUpdate(Ref* target);
    bool hasUpdate(const Ref* target) const;

    // A keyed job: first run after `delay` seconds (or after `interval` when
    // the delay is 0), then every `interval` seconds; `repeat` more runs after
    // the first (kRepeatForever: until unscheduled). Interval 0 means every
    // frame. Scheduling a key that exists replaces that job, also from inside
    // its own callback. The callback gets the time since its previous run.
    void schedule(Ref* target, const std::string& key, SchedulerJob job, float interval,
                  unsigned repeat, float delay, bool paused = false);
    void scheduleOnce(Ref* target, const std::string& key, SchedulerJob job, float delay,
                      bool paused = false) {
        schedule(target, key, std::move(job), 0.0f, 0, delay, paused);
    }
    void unschedule(Ref* target, const std::string& key);
    bool isScheduled(const Ref* target, const std::string& key) const;

    // Drops the target's update and every job.
    void unscheduleAllForTarget(Ref* target);
    // Drops everything except the engine-internal updates.
    void unscheduleAll();
    // Drops the update and jobs of every target the predicate picks.
    void unscheduleAllWhere(const std::function<bool(Ref*)>& pick);

    // A paused target keeps its entries but none of them runs.
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale; }

    // One frame: updates by priority, then keyed jobs. Entries added during the
    // frame start counting from the next one.
    void update(float dt);

    // Thread-safe: queues work to run on the engine thread at the next frame.
    void runOnEngineThread(std::function<void()> work);
    // Runs what was queued so far (work queued meanwhile waits for the next call).
    void performQueuedWork();
    void discardQueuedWork();
    size_t queuedWorkCount() const;

  private:
    struct Target;
    struct Job {
        std::string key;
        SchedulerJob fn;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        unsigned repeat = 0;
        unsigned timesRun = 0;
        bool useDelay = false;
        bool forever = false;
        bool removed = false;
        uint64_t createdPass = 0;
    };
    struct Update {
        Target* target = nullptr;
        int priority = 0;
        SchedulerJob fn;
        bool removed = false;
        uint64_t createdPass = 0;
    };
    struct Target {
        const Ref* raw = nullptr;
        WeakPtr<Ref> weak;
        bool paused = false;
        bool removed = false;
        Update* update = nullptr;
        std::vector<std::unique_ptr<Job>> jobs;
        bool alive() const { return weak.get() != nullptr; }
    };

    Target* findTarget(const Ref* target) const;
    Target* findOrAddTarget(Ref* target, bool paused);
    Job* findJob(Target* target, const std::string& key) const;
    void insertUpdate(std::unique_ptr<Update> update);
    void runJob(Target* target, Job* job, double dt);
    void retire(Job* job);
    void retire(Update* update);
    void purge();
    void maybeDropTarget(Target* target);

    std::vector<std::unique_ptr<Target>> targets_; // in order of first use
    std::unordered_map<const Ref*, Target*> index_;
    std::vector<std::unique_ptr<Update>> updates_; // sorted by priority
    std::vector<std::unique_ptr<Update>> pendingUpdates_;
    float timeScale_ = 1.0f;
    bool updating_ = false;
    bool needsPurge_ = false;
    uint64_t pass_ = 0;

    mutable std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

} // namespace eng
