/*
 * Runs per-frame updates and keyed jobs for engine objects, and holds a locked queue of work
 * posted from other threads. Each target has one current record, owned by targets_ and found by
 * address through index_; the record owns its jobs and points to its update, which lives in
 * updates_ or, if made during a frame, in pendingUpdates_. Removal only marks entries, and purge
 * frees them outside the frame's loops, so pointers held there stay valid. Entries carry the
 * number of the pass they were made in, which keeps them from running in that same frame.
 */
#include "engine/scheduler.h"

#include "engine/tree_guard.h"

#include <algorithm>

namespace eng {

namespace {

// Frame times are sums of float ticks; a job due at exactly 2 s must not miss
// its frame because 120 ticks of 1/60 add up to 1.9999999.
constexpr double kTimeEpsilon = 1e-6;

} // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// Removed entries are only marked: a callback of the entry may be running, and
// compacting is done once per frame rather than per removal. What a removed
// entry captured is dropped at once when no callback can be running.

Scheduler::Target* Scheduler::findTarget(const Ref* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

// The paused flag counts only for a new record; a live target that already has one keeps its pause
// state.
Scheduler::Target* Scheduler::findOrAddTarget(Ref* target, bool paused) {
    if (Target* found = findTarget(target)) {
        if (found->alive()) return found;
        // The address belonged to an object that died without unscheduling.
        unscheduleAllForTarget(const_cast<Ref*>(found->raw));
    }
    auto record = std::make_unique<Target>();
    record->raw = target;
    record->weak = target;
    record->paused = paused;
    Target* raw = record.get();
    targets_.push_back(std::move(record));
    index_[target] = raw;
    return raw;
}

Scheduler::Job* Scheduler::findJob(Target* target, const std::string& key) const {
    for (auto& job : target->jobs)
        if (!job->removed && job->key == key) return job.get();
    return nullptr;
}

// Clearing the function during a frame could destroy a callback while it runs, so then it is kept
// until purge frees the whole entry.
void Scheduler::retire(Job* job) {
    job->removed = true;
    needsPurge_ = true;
    if (!updating_) job->fn = nullptr;
}

void Scheduler::retire(Update* update) {
    update->removed = true;
    needsPurge_ = true;
    if (!updating_) update->fn = nullptr;
}

// upper_bound puts the new entry behind those of equal priority: adding 0 to 0, 0, 5 lands between
// the second 0 and the 5.
void Scheduler::insertUpdate(std::unique_ptr<Update> update) {
    auto pos =
        std::upper_bound(updates_.begin(), updates_.end(), update->priority,
                         [](int p, const std::unique_ptr<Update>& u) { return p < u->priority; });
    updates_.insert(pos, std::move(update));
}

void Scheduler::scheduleUpdate(Ref* target, int priority, SchedulerJob fn, bool paused) {
    if (!target || !fn) return;
    Target* record = findOrAddTarget(target, paused);
    if (Update* existing = record->update) {
        // Outside a frame an unchanged priority lets the function be swapped in place, which keeps
        // the update's turn among equals. During a frame the old function may be the one running,
        // so a new entry replaces it.
        if (existing->priority == priority && !updating_) {
            existing->fn = std::move(fn);
            return;
        }
        retire(existing);
        record->update = nullptr;
    }
    auto update = std::make_unique<Update>();
    update->target = record;
    update->priority = priority;
    update->fn = std::move(fn);
    update->createdPass = pass_;
    record->update = update.get();
    // Inserting into updates_ now could shift entries under the index loop in update, which might
    // then run one twice.
    if (updating_)
        pendingUpdates_.push_back(std::move(update));
    else
        insertUpdate(std::move(update));
}

void Scheduler::unscheduleUpdate(Ref* target) {
    Target* record = findTarget(target);
    if (!record || !record->update) return;
    retire(record->update);
    record->update = nullptr;
    maybeDropTarget(record);
}

bool Scheduler::hasUpdate(const Ref* target) const {
    Target* record = findTarget(target);
    return record && record->alive() && record->update;
}

void Scheduler::schedule(Ref* target, const std::string& key, SchedulerJob fn, float interval,
                         unsigned repeat, float delay, bool paused) {
    if (!target || !fn) return;
    Target* record = findOrAddTarget(target, paused);
    // A replaced job is retired rather than overwritten: its callback may be
    // the one running right now.
    if (Job* old = findJob(record, key)) retire(old);
    auto job = std::make_unique<Job>();
    job->key = key;
    job->fn = std::move(fn);
    job->interval = std::max(0.0f, interval);
    job->delay = std::max(0.0f, delay);
    job->useDelay = delay > 0;
    job->repeat = repeat;
    job->forever = repeat == kRepeatForever;
    job->createdPass = pass_;
    record->jobs.push_back(std::move(job));
}

void Scheduler::unschedule(Ref* target, const std::string& key) {
    Target* record = findTarget(target);
    if (!record) return;
    if (Job* job = findJob(record, key)) {
        retire(job);
        maybeDropTarget(record);
    }
}

bool Scheduler::isScheduled(const Ref* target, const std::string& key) const {
    Target* record = findTarget(target);
    return record && record->alive() && findJob(record, key) != nullptr;
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    Target* record = findTarget(target);
    if (!record) return;
    for (auto& job : record->jobs)
        if (!job->removed) retire(job.get());
    if (record->update) retire(record->update);
    record->update = nullptr;
    // The record leaves the index at once, so scheduling for the same address again, even later in
    // this frame, starts a new record while the old one waits for purge.
    record->removed = true;
    index_.erase(target);
    needsPurge_ = true;
}

void Scheduler::unscheduleAll() {
    unscheduleAllWhere([this](Ref* target) {
        Target* record = findTarget(target);
        // The engine's own updates stay, but not jobs on their targets.
        if (record && record->update && record->update->priority == kPrioritySystem) {
            for (auto& job : record->jobs)
                if (!job->removed) retire(job.get());
            return false;
        }
        return true;
    });
    purge();
}

void Scheduler::unscheduleAllWhere(const std::function<bool(Ref*)>& pick) {
    std::vector<Ref*> picked;
    for (auto& record : targets_) {
        if (record->removed) continue;
        Ref* target = record->weak.get();
        // A dead target is picked without asking, so the predicate gets only live objects.
        if (!target || pick(target)) picked.push_back(const_cast<Ref*>(record->raw));
    }
    for (Ref* target : picked)
        unscheduleAllForTarget(target);
}

// Without a record there is nothing to mark, so pausing a target before it schedules anything has
// no effect.
void Scheduler::pauseTarget(Ref* target) {
    if (Target* record = findTarget(target)) record->paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    if (Target* record = findTarget(target)) record->paused = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    Target* record = findTarget(target);
    return record && record->paused;
}

// Drops the record once nothing live is left in it. Its pause state goes too, so a target that
// schedules again starts with the flag it passes then.
void Scheduler::maybeDropTarget(Target* record) {
    if (record->update) return;
    for (auto& job : record->jobs)
        if (!job->removed) return;
    record->removed = true;
    index_.erase(record->raw);
    needsPurge_ = true;
}

// With interval 0.5 and frames of 0.2, the third frame reaches 0.6: the callback gets 0.6 and
// about 0.1 is carried over, so the next run comes two frames later instead of three.
void Scheduler::runJob(Target* target, Job* job, double dt) {
    job->elapsed += dt;
    double due = job->useDelay ? job->delay : job->interval;
    if (job->elapsed + kTimeEpsilon < due) return;
    double since = job->elapsed;
    if (job->useDelay) {
        job->elapsed -= job->delay;
        job->useDelay = false;
    } else if (job->interval > 0) {
        job->elapsed -= job->interval;
        // One run per frame: a long frame does not cause a burst of catch-up runs.
        if (job->elapsed >= job->interval) job->elapsed = 0;
    } else {
        job->elapsed = 0;
    }
    // The tolerance can let a job run slightly early, leaving for instance -0.0000001 here.
    if (job->elapsed < 0) job->elapsed = 0;
    job->fn(static_cast<float>(since));
    // The callback may have unscheduled or replaced this very job.
    if (job->removed) return;
    ++job->timesRun;
    // With repeat 2 this retires the job after its third run, when timesRun is 3.
    if (!job->forever && job->timesRun > job->repeat) {
        retire(job);
        maybeDropTarget(target);
    }
}

void Scheduler::update(float frameDt) {
    TreeWalkGuard guard; // nodes released by callbacks die after the frame's walk
    const double dt = static_cast<double>(frameDt) * timeScale_;
    // Must come before updating_ is set, since purge returns at once during a frame.
    purge(); // what was dropped since the last frame
    // Entries made between frames carry the previous number, so they are free to run in this pass.
    ++pass_;
    updating_ = true;

    // Updates, by priority. Entries added meanwhile sit in pendingUpdates_.
    for (size_t i = 0; i < updates_.size(); ++i) {
        Update* u = updates_[i].get();
        if (u->removed || u->createdPass == pass_ || u->target->paused) continue;
        if (!u->target->alive()) {
            unscheduleAllForTarget(const_cast<Ref*>(u->target->raw));
            continue;
        }
        u->fn(static_cast<float>(dt));
    }

    // Keyed jobs, target by target in order of first use.
    for (size_t t = 0; t < targets_.size(); ++t) {
        // Callbacks may append targets and so reallocate targets_, hence the loop by index. A
        // record added now is still visited, but its jobs carry this pass number and are skipped.
        Target* target = targets_[t].get();
        if (target->removed || target->paused || target->jobs.empty()) continue;
        if (!target->alive()) {
            unscheduleAllForTarget(const_cast<Ref*>(target->raw));
            continue;
        }
        const size_t count = target->jobs.size();
        for (size_t j = 0; j < count && !target->removed; ++j) {
            Job* job = target->jobs[j].get();
            if (job->removed || job->createdPass == pass_ || target->paused) continue;
            runJob(target, job, dt);
        }
    }

    updating_ = false;
    // An update retired while it was pending is inserted too and falls to the purge below.
    for (auto& pending : pendingUpdates_)
        insertUpdate(std::move(pending));
    pendingUpdates_.clear();
    purge();
}

void Scheduler::purge() {
    if (!needsPurge_ || updating_) return;
    needsPurge_ = false;
    std::erase_if(updates_, [](const std::unique_ptr<Update>& u) { return u->removed; });
    for (auto& record : targets_)
        std::erase_if(record->jobs, [](const std::unique_ptr<Job>& j) { return j->removed; });
    std::erase_if(targets_, [this](const std::unique_ptr<Target>& record) {
        bool empty = !record->update && record->jobs.empty();
        // A record already marked left the index earlier, and its address may belong to a newer
        // record by now, so only unmarked ones are erased there.
        if (empty && !record->removed) {
            index_.erase(record->raw);
            record->removed = true;
        }
        return record->removed;
    });
}

void Scheduler::runOnEngineThread(std::function<void()> work) {
    if (!work) return;
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(work));
}

void Scheduler::performQueuedWork() {
    std::vector<std::function<void()>> now;
    {
        // The lock covers the swap alone: work that calls runOnEngineThread would otherwise lock
        // this non-recursive mutex twice.
        std::lock_guard<std::mutex> lock(queueMutex_);
        now.swap(queue_);
    }
    TreeWalkGuard guard;
    for (auto& work : now)
        work();
}

void Scheduler::discardQueuedWork() {
    // Declared outside the locked block, so the closures and what they captured are destroyed
    // after the mutex is released.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        dropped.swap(queue_);
    }
}

size_t Scheduler::queuedWorkCount() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return queue_.size();
}

} // namespace eng
