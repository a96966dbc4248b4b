#pragma once
// Actions that change one property of a node over their duration. "To" actions
// go from the node's value at start to a target; "By" actions add an amount.
// Moves (move, jump, Bézier) are stackable: two running together add up, and a
// position set meanwhile from outside is kept as the new base.
#include "engine/action.h"
#include "engine/math.h"

#include <functional>

namespace eng {

class MoveBy : public ActionInterval {
  public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    MoveBy(float duration, const Vec2& delta) : delta_(delta) { setDuration(duration); }
    Vec2 delta_;
    Vec2 startPosition_;
    Vec2 previousPosition_;
    Vec2 initialStart_;
    bool exactEnd_ = false; // "To" moves end exactly on their point
    Vec2 end_;
};

class MoveTo : public MoveBy {
  public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;

  private:
    MoveTo(float duration, const Vec2& position) : MoveBy(duration, {}) {
        exactEnd_ = true;
        end_ = position;
    }
};

// Hops along a line: `jumps` arcs of the given height.
class JumpBy : public ActionInterval {
  public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    JumpBy(float duration, const Vec2& delta, float height, int jumps)
        : delta_(delta), height_(height), jumps_(jumps) {
        setDuration(duration);
    }
    Vec2 delta_;
    float height_;
    int jumps_;
    Vec2 startPosition_;
    Vec2 previousPosition_;
    Vec2 initialStart_;
    bool exactEnd_ = false;
    Vec2 end_;
};

class JumpTo : public JumpBy {
  public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    void startWithTarget(Node* target) override;

  private:
    JumpTo(float duration, const Vec2& position, float height, int jumps)
        : JumpBy(duration, {}, height, jumps) {
        exactEnd_ = true;
        end_ = position;
    }
};

// A cubic Bézier curve: from the start through two control points to the end.
struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// The point at t on the cubic curve a, b, c, d (one coordinate).
float bezierAt(float a, float b, float c, float d, float t);

class BezierBy : public ActionInterval {
  public:
    // Points relative to the start position.
    static BezierBy* create(float duration, const BezierConfig& config);
    BezierBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    BezierBy(float duration, const BezierConfig& config) : config_(config) {
        setDuration(duration);
    }
    BezierConfig config_;
    Vec2 startPosition_;
    Vec2 previousPosition_;
    Vec2 initialStart_;
    bool exactEnd_ = false;
    Vec2 end_;
};

class BezierTo : public BezierBy {
  public:
    // Points in the parent's space.
    static BezierTo* create(float duration, const BezierConfig& config);
    BezierTo* clone() const override;
    void startWithTarget(Node* target) override;

  private:
    BezierTo(float duration, const BezierConfig& config)
        : BezierBy(duration, config), to_(config) {}
    BezierConfig to_;
};

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    ScaleTo(float duration, float sx, float sy) : endX_(sx), endY_(sy) { setDuration(duration); }
    float endX_, endY_;
    float startX_ = 1, startY_ = 1;
    float deltaX_ = 0, deltaY_ = 0;
    float finalX_ = 1, finalY_ = 1;
};

// Multiplies the scale at start by the factors.
class ScaleBy : public ScaleTo {
  public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;

  private:
    ScaleBy(float duration, float sx, float sy) : ScaleTo(duration, sx, sy) {}
};

// Turns the shorter way round to the angle (degrees, clockwise).
class RotateTo : public ActionInterval {
  public:
    static RotateTo* create(float duration, float degrees);
    static RotateTo* create(float duration, float degreesX, float degreesY);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    RotateTo(float duration, float dx, float dy) : endX_(dx), endY_(dy) { setDuration(duration); }
    float endX_, endY_;
    float startX_ = 0, startY_ = 0;
    float diffX_ = 0, diffY_ = 0;
};

class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(float duration, float degrees);
    static RotateBy* create(float duration, float degreesX, float degreesY);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    RotateBy(float duration, float dx, float dy) : deltaX_(dx), deltaY_(dy) {
        setDuration(duration);
    }
    float deltaX_, deltaY_;
    float startX_ = 0, startY_ = 0;
};

class SkewTo : public ActionInterval {
  public:
    static SkewTo* create(float duration, float skewX, float skewY);
    SkewTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    SkewTo(float duration, float sx, float sy) : endX_(sx), endY_(sy) { setDuration(duration); }
    float endX_, endY_;
    float startX_ = 0, startY_ = 0;
    float deltaX_ = 0, deltaY_ = 0;
};

class SkewBy : public SkewTo {
  public:
    static SkewBy* create(float duration, float deltaX, float deltaY);
    SkewBy* clone() const override;
    void startWithTarget(Node* target) override;

  private:
    SkewBy(float duration, float dx, float dy) : SkewTo(duration, dx, dy), byX_(dx), byY_(dy) {}
    float byX_, byY_;
};

class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    FadeTo(float duration, uint8_t opacity) : to_(opacity) { setDuration(duration); }
    uint8_t to_;
    uint8_t from_ = 0;
};

class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;

  private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;

  private:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

class TintTo : public ActionInterval {
  public:
    static TintTo* create(float duration, const Color3B& color);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    TintTo(float duration, const Color3B& color) : to_(color) { setDuration(duration); }
    Color3B to_;
    Color3B from_;
};

// Adds signed amounts to each colour component.
class TintBy : public ActionInterval {
  public:
    static TintBy* create(float duration, int16_t deltaR, int16_t deltaG, int16_t deltaB);
    TintBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    TintBy(float duration, int16_t r, int16_t g, int16_t b) : dr_(r), dg_(g), db_(b) {
        setDuration(duration);
    }
    int16_t dr_, dg_, db_;
    int16_t fromR_ = 0, fromG_ = 0, fromB_ = 0;
};

// Shows and hides the node `times` times; the visibility at start comes back at stop.
class Blink : public ActionInterval {
  public:
    static Blink* create(float duration, int times);
    Blink* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

  private:
    Blink(float duration, int times) : times_(times) { setDuration(duration); }
    int times_;
    bool originalVisible_ = true;
};

// Nodes with a fill percentage (progress bars) offer this to the progress actions.
class PercentageHolder {
  public:
    virtual ~PercentageHolder() = default;
    virtual float percentage() const = 0;
    virtual void setPercentage(float percent) = 0;
};

// Drives a PercentageHolder node from a value to a value (0 to 100). On any
// other node it only waits.
class ProgressFromTo : public ActionInterval {
  public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    ProgressFromTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    ProgressFromTo(float duration, float from, float to) : from_(from), to_(to) {
        setDuration(duration);
    }
    float from_, to_;
    PercentageHolder* holder_ = nullptr;
};

// From the current percentage to the given one.
class ProgressTo : public ProgressFromTo {
  public:
    static ProgressTo* create(float duration, float toPercent);
    ProgressTo* clone() const override;
    void startWithTarget(Node* target) override;

  private:
    ProgressTo(float duration, float to) : ProgressFromTo(duration, 0, to) {}
};

// Drives any value from one number to another; the function gets each value.
class ActionFloat : public ActionInterval {
  public:
    static ActionFloat* create(float duration, float from, float to,
                               std::function<void(float)> onValue);
    ActionFloat* clone() const override;
    void update(float t) override;

  private:
    ActionFloat(float duration, float from, float to, std::function<void(float)> onValue)
        : from_(from), to_(to), onValue_(std::move(onValue)) {
        setDuration(duration);
    }
    float from_, to_;
    std::function<void(float)> onValue_;
};

} // namespace eng
