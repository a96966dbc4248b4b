/*
 * Combines actions by keeping a cursor or finished flags over the children and forwarding time to
 * them. A frame step gives children seconds and carries what a finished child left unused into the
 * next one; update instead turns a fraction into a time and places the children by their lengths.
 * Both routes move the same state and only go forward: a finished child is not rewound within a
 * run. Lengths are measured again as children start, since starting may change them.
 */
#include "engine/action_composite.h"

// Children are held by their parent action, and the action manager keeps every
// action it removes during a frame alive until the frame ends, so a child's
// callback may stop or restart the whole tree: after each call into a child the
// parent checks its run generation and bails out.

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr double kTimeEpsilon = 1e-6;

RefVector<FiniteTimeAction> collect(const std::vector<FiniteTimeAction*>& actions) {
    RefVector<FiniteTimeAction> out;
    out.reserve(actions.size());
    for (FiniteTimeAction* a : actions)
        if (a) out.emplace_back(a);
    return out;
}

// The raw pointers stay usable because each clone sits in the autorelease pool until create()
// collects it into a RefVector.
template <class T>
std::vector<FiniteTimeAction*> cloneAll(const RefVector<T>& actions) {
    std::vector<FiniteTimeAction*> out;
    out.reserve(actions.size());
    for (const auto& a : actions)
        out.push_back(a->clone());
    return out;
}
} // namespace

// --- DelayTime -------------------------------------------------------------

DelayTime* DelayTime::create(float seconds) {
    // No update override is needed: the inherited elapsed time alone decides when the delay is
    // over.
    return autoreleased(new DelayTime(seconds));
}
DelayTime* DelayTime::clone() const {
    return create(duration_);
}

// --- Sequence --------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence;
    s->actions_ = collect(actions);
    float total = 0;
    for (auto& a : s->actions_)
        total += a->duration();
    s->setDuration(total);
    return autoreleased(s);
}

Sequence* Sequence::clone() const {
    return create(cloneAll(actions_));
}

// Children are not started here but when their turn comes, so each one begins from the node state
// its predecessors left.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
    currentStart_ = 0;
    refreshDuration();
}

// Adds the real time of the finished children to the lengths of the rest. With children of 1, 2
// and 3 s and the first finished, this gives 1 + 2 + 3 = 6; if the second changes to 4 s when it
// starts, the total becomes 8.
void Sequence::refreshDuration() {
    double total = currentStart_;
    for (size_t i = current_; i < actions_.size(); ++i)
        total += actions_[i]->duration();
    duration_ = static_cast<float>(total);
}

void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_ && actions_[current_]->isRunning())
        actions_[current_]->stop();
    ActionInterval::stop();
}

// One step can pass through several children. With a 1 s delay, an instant and a 2 s move, a first
// step of 1.5 s finishes the delay with 0.5 s left, runs the instant, which uses none of it, and
// advances the move by 0.5 s.
void Sequence::step(float dt) {
    elapsed_ += dt;
    const uint32_t generation = runGeneration();
    double remaining = dt;
    while (current_ < actions_.size()) {
        FiniteTimeAction* child = actions_[current_].get();
        if (!currentStarted_) {
            child->startWithTarget(target_);
            currentStarted_ = true;
            if (!stillRunning(generation)) return;
            refreshDuration();
        }
        child->step(static_cast<float>(remaining));
        // After a stop or restart from inside the child, the cursor belongs to another run, so
        // nothing may be touched any more.
        if (!stillRunning(generation) || !child->isDone()) return;
        remaining = child->unusedTime(remaining);
        child->stop();
        currentStart_ += child->duration();
        ++current_;
        currentStarted_ = false;
    }
    // With no children left this sets the duration to the time actually used, which unusedTime()
    // needs to pass the right remainder to an enclosing composite.
    refreshDuration();
}

void Sequence::update(float t) {
    advanceTo(static_cast<double>(t) * duration_);
}

// Decided by the cursor and not by elapsed time, so zero-length children at the end still run
// first. An empty sequence is done at once.
bool Sequence::isDone() const {
    return current_ >= actions_.size();
}

// Brings the children up to `time`, in seconds since the start. A big jump still gives every child
// it passes its start, a final update(1) and its stop, in order.
void Sequence::advanceTo(double time) {
    const uint32_t generation = runGeneration();
    while (current_ < actions_.size()) {
        // Children are held by this action, which the action manager keeps
        // alive until the frame ends even when a callback stops it.
        FiniteTimeAction* child = actions_[current_].get();
        if (!currentStarted_) {
            if (time + kTimeEpsilon < currentStart_) return;
            child->startWithTarget(target_);
            currentStarted_ = true;
            if (!stillRunning(generation)) return;
            refreshDuration(); // the child may have chosen its length just now
        }
        const double length = child->duration();
        const double local = time - currentStart_;
        // With lengths of 1 and 2 s, time 2 gives the second child a local time of 1 and so
        // progress 0.5. A zero-length child fails this test and is never divided by.
        if (local + kTimeEpsilon < length) {
            child->update(static_cast<float>(local / length));
            return;
        }
        child->update(1.0f);
        if (!stillRunning(generation)) return;
        child->stop();
        currentStart_ += length;
        ++current_;
        currentStarted_ = false;
    }
}

// --- Spawn -----------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn;
    s->actions_ = collect(actions);
    float longest = 0;
    for (auto& a : s->actions_)
        longest = std::max(longest, a->duration());
    s->setDuration(longest);
    return autoreleased(s);
}

Spawn* Spawn::clone() const {
    return create(cloneAll(actions_));
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const uint32_t generation = runGeneration();
    // Sized before the first child starts, because stop() consults these flags if a child's start
    // ends the run.
    finished_.assign(actions_.size(), false);
    float longest = 0;
    for (auto& a : actions_) {
        a->startWithTarget(target);
        if (!stillRunning(generation)) return;
        longest = std::max(longest, a->duration());
    }
    // Taken after the starts, so lengths chosen during them count.
    duration_ = longest;
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (i < finished_.size() && !finished_[i] && actions_[i]->isRunning()) actions_[i]->stop();
    ActionInterval::stop();
}

void Spawn::step(float dt) {
    elapsed_ += dt;
    const uint32_t generation = runGeneration();
    for (size_t i = 0; i < actions_.size() && i < finished_.size(); ++i) {
        // A finished child has been stopped and has no target, so it must not be stepped while
        // longer ones go on.
        if (finished_[i]) continue;
        actions_[i]->step(dt);
        if (!stillRunning(generation)) return;
        if (actions_[i]->isDone()) {
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
}

bool Spawn::isDone() const {
    // An empty spawn has no flags, and all_of over nothing is true, so it is done at once.
    return std::all_of(finished_.begin(), finished_.end(), [](bool f) { return f; });
}

// With children of 1 and 4 s, t = 0.5 means 2 s: the first gets update(1) and is stopped, the
// second gets 0.5.
void Spawn::update(float t) {
    const uint32_t generation = runGeneration();
    const double time = static_cast<double>(t) * duration_;
    for (size_t i = 0; i < actions_.size() && i < finished_.size(); ++i) {
        if (finished_[i]) continue;
        const double length = actions_[i]->duration();
        const bool ends = time + kTimeEpsilon >= length;
        actions_[i]->update(ends ? 1.0f : static_cast<float>(time / length));
        if (!stillRunning(generation)) return;
        if (ends) {
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
}

// --- Repeat ----------------------------------------------------------------

Repeat::Repeat(FiniteTimeAction* action, unsigned times) : inner_(action), times_(times) {
    setDuration(action->duration() * static_cast<float>(times));
}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    return autoreleased(new Repeat(action, times));
}

Repeat* Repeat::clone() const {
    return create(inner_->clone(), times_);
}

// The inner action starts in the first step or update, so with `times` 0 it never starts and the
// repeat is already done.
void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    loopStart_ = 0;
    innerRunning_ = false;
    duration_ = inner_->duration() * static_cast<float>(times_);
}

void Repeat::stop() {
    if (innerRunning_ && inner_->isRunning()) inner_->stop();
    innerRunning_ = false;
    ActionInterval::stop();
}

// Several rounds can fit into one step. Three rounds of 1 s given 2.5 s finish two rounds and
// leave the third at 0.5 s.
void Repeat::step(float dt) {
    elapsed_ += dt;
    const uint32_t generation = runGeneration();
    FiniteTimeAction* inner = inner_.get();
    double remaining = dt;
    while (done_ < times_) {
        if (!innerRunning_) {
            inner->startWithTarget(target_);
            innerRunning_ = true;
            if (!stillRunning(generation)) return;
        }
        inner->step(static_cast<float>(remaining));
        if (!stillRunning(generation) || !inner->isDone()) return;
        remaining = inner->unusedTime(remaining);
        inner->stop();
        innerRunning_ = false;
        ++done_;
        loopStart_ += inner->duration();
        // Time used so far plus the latest length for each round left: if the first of four rounds
        // took 2 s, that is 2 + 2 * 3 = 8.
        duration_ = static_cast<float>(loopStart_ + inner->duration() * (times_ - done_));
    }
}

void Repeat::update(float t) {
    advanceTo(static_cast<double>(t) * duration_);
}

bool Repeat::isDone() const {
    return done_ >= times_;
}

// Same walk as in Sequence, with one child restarted for each round and `loopStart_` marking where
// the current round began.
void Repeat::advanceTo(double time) {
    const uint32_t generation = runGeneration();
    FiniteTimeAction* inner = inner_.get();
    while (done_ < times_) {
        if (!innerRunning_) {
            inner->startWithTarget(target_);
            innerRunning_ = true;
            if (!stillRunning(generation)) return;
            duration_ = static_cast<float>(loopStart_ + inner->duration() * (times_ - done_));
        }
        const double length = inner->duration();
        const double local = time - loopStart_;
        if (local + kTimeEpsilon < length) {
            inner->update(static_cast<float>(local / length));
            return;
        }
        inner->update(1.0f);
        if (!stillRunning(generation)) return;
        inner->stop();
        innerRunning_ = false;
        ++done_;
        loopStart_ += length;
    }
}

// --- RepeatForever ---------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    return autoreleased(new RepeatForever(action));
}

RepeatForever* RepeatForever::clone() const {
    return create(inner_->clone());
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_->isRunning()) inner_->stop();
    Action::stop();
}

// Restarts the inner action at most once per call. For a 1 s action at 0.9 s, a step of 0.3 s
// leaves 0.2 s, which the new round receives at once.
void RepeatForever::step(float dt) {
    const uint32_t generation = runGeneration();
    ActionInterval* inner = inner_.get();
    inner->step(dt);
    if (!stillRunning(generation) || !inner->isDone()) return;
    // Read before the restart, which may change the length; the leftover time belongs to the round
    // that just ended.
    const double length = inner->duration();
    double over = inner->unusedTime(dt);
    inner->stop();
    inner->startWithTarget(target_);
    if (!stillRunning(generation)) return;
    // The time past the end belongs to the next round.
    if (length > 0 && over > 0) inner->step(static_cast<float>(over));
}

} // namespace eng
