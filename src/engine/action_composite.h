#pragma once
// Actions made of actions: a delay, one after another, all at once, a number
// of times, forever. Stepped by the frame, a composite hands the time on to its
// children and passes what a finished child did not use to the next one, so
// zero-length children run in their place and a child whose length is drawn
// anew at every start is measured when it starts. Driven by progress (inside
// an ease), children are placed by the lengths known at that moment.
#include "engine/action.h"

#include <initializer_list>
#include <vector>

namespace eng {

class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float seconds);
    DelayTime* clone() const override;

  protected:
    explicit DelayTime(float seconds) { setDuration(seconds); }
};

class Sequence : public ActionInterval {
  public:
    // Null entries are skipped.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions) {
        return create(std::vector<FiniteTimeAction*>(actions));
    }
    template <class... A>
    static Sequence* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    Sequence* clone() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override;
    const RefVector<FiniteTimeAction>& actions() const { return actions_; }

  private:
    Sequence() = default;
    void advanceTo(double time);
    void refreshDuration();

    RefVector<FiniteTimeAction> actions_;
    size_t current_ = 0; // the child being run
    bool currentStarted_ = false;
    double currentStart_ = 0; // when the current child began
};

class Spawn : public ActionInterval {
  public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions) {
        return create(std::vector<FiniteTimeAction*>(actions));
    }
    template <class... A>
    static Spawn* create(FiniteTimeAction* first, A*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    Spawn* clone() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override;
    const RefVector<FiniteTimeAction>& actions() const { return actions_; }

  private:
    Spawn() = default;
    RefVector<FiniteTimeAction> actions_;
    std::vector<bool> finished_;
};

// Runs an action `times` times in a row.
class Repeat : public ActionInterval {
  public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override;
    FiniteTimeAction* innerAction() const { return inner_.get(); }
    unsigned timesDone() const { return done_; }

  private:
    Repeat(FiniteTimeAction* action, unsigned times);
    void advanceTo(double time);

    RefPtr<FiniteTimeAction> inner_;
    unsigned times_;
    unsigned done_ = 0;
    bool innerRunning_ = false;
    double loopStart_ = 0;
};

// Runs an action again and again until it is stopped. A zero-length action
// runs once per frame.
class RepeatForever : public Action {
  public:
    static RepeatForever* create(ActionInterval* action);
    RepeatForever* clone() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* innerAction() const { return inner_.get(); }

  private:
    explicit RepeatForever(ActionInterval* action) : inner_(action) {}
    RefPtr<ActionInterval> inner_;
};

} // namespace eng
