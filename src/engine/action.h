#pragma once
// Actions change a node over time. The action manager starts them on their
// node, steps them every frame and drops them when done. An action object can
// run again after it stopped (each run starts from the node's state then).
//
// Subclassing: an instant action overrides execute(); an interval action
// overrides update(t) with t from 0 to 1, and may set its duration in
// startWithTarget (before calling the base) to draw a new length per run.
#include "engine/ref.h"

#include <cstdint>

namespace eng {

class Node;

class Action : public Ref {
  public:
    // A fresh copy that has not run yet (autoreleased).
    virtual Action* clone() const = 0;

    virtual void startWithTarget(Node* target);
    // Ends the run (the manager calls it when the action is done or removed).
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    // Applies progress t in [0, 1] (eases may go slightly outside).
    virtual void update(float t) { (void)t; }
    virtual bool isDone() const = 0;

    // The node while running, null once stopped.
    Node* target() const { return target_; }
    // The node of the last run, kept after it stopped.
    Node* originalTarget() const { return originalTarget_; }
    bool isRunning() const { return target_ != nullptr; }

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    uint32_t flags() const { return flags_; }
    void setFlags(uint32_t flags) { flags_ = flags; }

  protected:
    Action() = default;

    // Changes with every start; composites compare it after calling into a
    // child, because a child's callback may have stopped or restarted them.
    uint32_t runGeneration() const { return runGeneration_; }
    bool stillRunning(uint32_t generation) const {
        return target_ != nullptr && runGeneration_ == generation;
    }

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;

  private:
    int tag_ = -1;
    uint32_t flags_ = 0;
    uint32_t runGeneration_ = 0;
};

// An action with a known length in seconds.
class FiniteTimeAction : public Action {
  public:
    float duration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds < 0 ? 0 : seconds; }
    FiniteTimeAction* clone() const override = 0;
    // Once done: how much of the last step's time it did not use (an instant
    // uses none of it), which the next action in a chain gets.
    virtual double unusedTime(double lastStep) const { return lastStep; }

  protected:
    float duration_ = 0;
};

// Happens at once, in the frame after it was run.
class ActionInstant : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override { return done_; }
    ActionInstant* clone() const override = 0;

  protected:
    // What the action does to target().
    virtual void execute() {}

  private:
    bool done_ = false;
};

// Spreads over its duration; update(t) gets the fraction of time elapsed.
class ActionInterval : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float elapsed() const { return static_cast<float>(elapsed_); }
    ActionInterval* clone() const override = 0;
    double unusedTime(double lastStep) const override;

  protected:
    // The fraction of the duration elapsed, clamped to [0, 1].
    float progress() const;
    double elapsed_ = 0;
};

// Runs an interval action faster or slower (speed 2 = twice as fast).
class Speed : public Action {
  public:
    static Speed* create(ActionInterval* action, float speed);
    Speed* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;

    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    ActionInterval* innerAction() const { return inner_.get(); }

  private:
    Speed(ActionInterval* action, float speed) : inner_(action), speed_(speed) {}
    RefPtr<ActionInterval> inner_;
    float speed_;
};

// Used by the action sources: hands a new action to the autorelease pool.
template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

} // namespace eng
