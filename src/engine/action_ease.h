#pragma once
// Reshapes the time of an interval action with an easing curve.
#include "engine/action.h"
#include "engine/easing.h"

#include <functional>

namespace eng {

class EaseAction : public ActionInterval {
  public:
    // `param`: the rate of the rate curves, the period of the elastic ones (0: default).
    static EaseAction* create(ActionInterval* action, Easing easing, float param = 0);
    // Any curve of t (0 must give 0 and 1 must give 1).
    static EaseAction* create(ActionInterval* action, std::function<float(float)> curve);
    EaseAction* clone() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    ActionInterval* innerAction() const { return inner_.get(); }
    Easing easing() const { return easing_; }
    float easingParameter() const { return param_; }

  private:
    explicit EaseAction(ActionInterval* action) : inner_(action) {
        setDuration(action->duration());
    }
    RefPtr<ActionInterval> inner_;
    Easing easing_ = Easing::Linear;
    float param_ = 0;
    std::function<float(float)> curve_;
};

} // namespace eng
