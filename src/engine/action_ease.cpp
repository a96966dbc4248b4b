/*
 * Wraps an interval action and bends its progress. Stepping and the end test come from
 * ActionInterval, so time itself runs evenly; the inner action receives only update calls with the
 * eased fraction, never step.
 */
#include "engine/action_ease.h"

namespace eng {

EaseAction* EaseAction::create(ActionInterval* action, Easing easing, float param) {
    if (!action) return nullptr;
    auto* ease = new EaseAction(action);
    ease->easing_ = easing;
    ease->param_ = param;
    return autoreleased(ease);
}

EaseAction* EaseAction::create(ActionInterval* action, std::function<float(float)> curve) {
    if (!action) return nullptr;
    auto* ease = new EaseAction(action);
    // A non-empty curve takes precedence over `easing_`, which stays Linear here.
    ease->curve_ = std::move(curve);
    return autoreleased(ease);
}

EaseAction* EaseAction::clone() const {
    auto* ease = new EaseAction(inner_->clone());
    ease->easing_ = easing_;
    ease->param_ = param_;
    ease->curve_ = curve_;
    return autoreleased(ease);
}

void EaseAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
    // Read after the inner start, which may have picked a new length.
    duration_ = inner_->duration();
}

void EaseAction::stop() {
    if (inner_->isRunning()) inner_->stop();
    ActionInterval::stop();
}

void EaseAction::update(float t) {
    // Ends land exactly on the inner action's ends, whatever the curve's rounding.
    float eased = t >= 1.0f ? 1.0f : (curve_ ? curve_(t) : applyEasing(easing_, t, param_));
    inner_->update(eased);
}

} // namespace eng
