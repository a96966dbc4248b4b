#pragma once
// Actions that happen at once: visibility, placing, leaving the parent, and
// calling a function.
#include "engine/action.h"
#include "engine/math.h"

#include <functional>

namespace eng {

class Show : public ActionInstant {
  public:
    static Show* create();
    Show* clone() const override;

  protected:
    void execute() override;
};

class Hide : public ActionInstant {
  public:
    static Hide* create();
    Hide* clone() const override;

  protected:
    void execute() override;
};

class ToggleVisibility : public ActionInstant {
  public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;

  protected:
    void execute() override;
};

class Place : public ActionInstant {
  public:
    static Place* create(const Vec2& position);
    Place* clone() const override;

  protected:
    explicit Place(const Vec2& position) : position_(position) {}
    void execute() override;

  private:
    Vec2 position_;
};

// Takes the node out of its parent, with clean-up by default (which also
// stops this very action).
class RemoveSelf : public ActionInstant {
  public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;

  protected:
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}
    void execute() override;

  private:
    bool cleanup_;
};

// Calls a function, with or without the node. The function may stop the
// node's actions, run new ones or remove the node.
class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(std::function<void()> fn);
    static CallFunc* create(std::function<void(Node*)> fn);
    CallFunc* clone() const override;

  protected:
    CallFunc() = default;
    void execute() override;

  private:
    std::function<void()> fn_;
    std::function<void(Node*)> fnWithNode_;
};

} // namespace eng
