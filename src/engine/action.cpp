/*
 * Implements the run cycle shared by the actions: start binds a node, step moves time on, and stop
 * releases the node. An interval adds up elapsed seconds and passes the resulting fraction to
 * update, while an instant goes straight to update(1) and executes once per step. Speed wraps an
 * interval and only scales the time passed to it.
 */
#include "engine/action.h"

#include "engine/node.h"

#include <algorithm>

namespace eng {

namespace {
// Float frame times drift; an action due at 1 s finishes in its 60th frame.
constexpr double kTimeEpsilon = 1e-6;
} // namespace

void Action::startWithTarget(Node* target) {
    originalTarget_ = target_ = target;
    ++runGeneration_;
}

void Action::stop() {
    target_ = nullptr;
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float dt) {
    (void)dt;
    update(1.0f);
}

void ActionInstant::update(float t) {
    (void)t;
    // Done first: the action may stop the node's actions, itself included.
    done_ = true;
    if (target_) execute();
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    update(progress());
}

bool ActionInterval::isDone() const {
    return elapsed_ + kTimeEpsilon >= duration_;
}

double ActionInterval::unusedTime(double lastStep) const {
    // With a duration of 1 s, 1.02 s elapsed and a last step of 0.05 s, 0.02 s is left over;
    // ending early within the epsilon gives 0.
    return std::clamp(elapsed_ - duration_, 0.0, lastStep);
}

float ActionInterval::progress() const {
    // The zero-duration test also keeps the division below from dividing by zero.
    if (duration_ <= 0 || elapsed_ + kTimeEpsilon >= duration_) return 1.0f;
    return static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
}

Speed* Speed::create(ActionInterval* action, float speed) {
    if (!action) return nullptr;
    return autoreleased(new Speed(action, speed));
}

Speed* Speed::clone() const {
    return create(inner_->clone(), speed_);
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Speed::stop() {
    if (inner_->isRunning()) inner_->stop();
    Action::stop();
}

void Speed::step(float dt) {
    // At speed 2 a step of 0.5 s advances the inner action by 1 s; at speed 0 it stands still.
    inner_->step(dt * speed_);
}

bool Speed::isDone() const {
    return inner_->isDone();
}

} // namespace eng
