/*
 * Turns a progress value t into property values of a node: position, scale, rotation, skew,
 * opacity, colour, visibility, a percentage or a number handed to a function. The usual path has
 * two steps: startWithTarget reads the node's current state, then update(t) computes the value
 * from that stored state rather than from the last frame's result, so start has to come before the
 * first update. Position changes take one extra step through placeStackable, which also reads the
 * node's position on every frame. Clones are rebuilt from the creation parameters, so nothing
 * captured at start carries over to a copy.
 */
#include "engine/action_interval.h"

#include "engine/log.h"
#include "engine/node.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Places a stackable move and folds in outside changes of the position made
// since the last frame. At the end, a move with a target point lands exactly on
// it (start + (end - start) is not always end in floats), shifted by whatever
// moved the node meanwhile. Only progress exactly 1 is the end: an ease may
// pass values above 1 on the way.
struct Stackable {
    // The references point at the action's own fields, so what placeStackable writes here lasts
    // until the next frame.
    Vec2& start;
    // The position this action wrote last; any other current position means something else moved
    // the node.
    Vec2& previous;
    // Stays as captured at start, so start - initialStart is the sum of all outside movement so
    // far.
    const Vec2& initialStart;
    bool exactEnd;
    const Vec2& end;
};

// The offset is measured from the start, not from the last frame. Example in one coordinate: start
// 0, a move by 100, last written 40. Another action has pushed the node to 45, so start becomes 5,
// and at t = 0.5 the node goes to 55.
void placeStackable(Node* target, Stackable s, Vec2 offset, float t) {
    Vec2 current = target->position();
    s.start += current - s.previous;
    // With start moved from 0 to 5 by outside changes, a move to 100 ends at 105.
    Vec2 next = (s.exactEnd && t == 1.0f) ? s.end + (s.start - s.initialStart) : s.start + offset;
    target->setPosition(next);
    // Without this the action's own step would count as an outside change next frame and be added
    // twice.
    s.previous = next;
}

// Works in float so that a falling value gives a negative difference, and clamps before the cast
// because an eased t can leave 0 to 1 and an out-of-range float has no defined conversion to a
// byte. The fraction is cut off: 0 to 255 at t = 0.5 gives 127.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    float v = from + (static_cast<float>(to) - from) * t;
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

// The start angle folded into one turn, and the difference along the shorter way.
void shortestTurn(float& start, float& diff, float end) {
    // fmod keeps the sign, so 450 becomes 90 and -450 becomes -90.
    start = start > 0 ? std::fmod(start, 360.0f) : std::fmod(start, -360.0f);
    diff = end - start;
    // From 350 to 10 the difference is -340, which becomes 20: the turn runs on through 360
    // instead of back.
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
}

} // namespace

// --- moves -----------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return autoreleased(new MoveBy(duration, delta));
}
MoveBy* MoveBy::clone() const {
    return create(duration_, delta_);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // All three must begin equal to the node's position; a stale previousPosition_ would make the
    // first update see an outside move.
    initialStart_ = previousPosition_ = startPosition_ = target->position();
}

void MoveBy::update(float t) {
    if (target_)
        placeStackable(target_, {startPosition_, previousPosition_, initialStart_, exactEnd_, end_},
                       delta_ * t, t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return autoreleased(new MoveTo(duration, position));
}
MoveTo* MoveTo::clone() const {
    return create(duration_, end_);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // The distance is known only now, so the same action started again from elsewhere still heads
    // for end_.
    delta_ = end_ - target->position();
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return autoreleased(new JumpBy(duration, delta, height, jumps));
}
JumpBy* JumpBy::clone() const {
    return create(duration_, delta_, height_, jumps_);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    initialStart_ = previousPosition_ = startPosition_ = target->position();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // Progress within the current hop. With 2 jumps, t = 0.75 gives 1.5 and so 0.5, the top of the
    // second arc. At t = 1 the remainder is 0, so the arc adds no height and the node lands on the
    // full delta.
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // Each hop is a parabola that peaks at `height` halfway.
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    float x = delta_.x * t;
    placeStackable(target_, {startPosition_, previousPosition_, initialStart_, exactEnd_, end_},
                   {x, y}, t);
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return autoreleased(new JumpTo(duration, position, height, jumps));
}
JumpTo* JumpTo::clone() const {
    return create(duration_, end_, height_, jumps_);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - target->position();
}

// The four weights add up to 1: at t = 0 the result is a, at t = 1 it is d, and at t = 0.5 the
// weights are 1/8, 3/8, 3/8 and 1/8.
float bezierAt(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return autoreleased(new BezierBy(duration, config));
}
BezierBy* BezierBy::clone() const {
    return create(duration_, config_);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    initialStart_ = previousPosition_ = startPosition_ = target->position();
}

void BezierBy::update(float t) {
    if (!target_) return;
    const BezierConfig& c = config_;
    // The curve starts at 0 because the control points are relative to the start position, which
    // placeStackable adds.
    Vec2 offset{bezierAt(0, c.controlPoint1.x, c.controlPoint2.x, c.endPosition.x, t),
                bezierAt(0, c.controlPoint1.y, c.controlPoint2.y, c.endPosition.y, t)};
    placeStackable(target_, {startPosition_, previousPosition_, initialStart_, exactEnd_, end_},
                   offset, t);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return autoreleased(new BezierTo(duration, config));
}
BezierTo* BezierTo::clone() const {
    return create(duration_, to_);
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    Vec2 start = target->position();
    // Only config_ is made relative; to_ keeps the points as given, so a clone or a second start
    // does not subtract a start position twice.
    config_ = {to_.controlPoint1 - start, to_.controlPoint2 - start, to_.endPosition - start};
    exactEnd_ = true;
    end_ = to_.endPosition;
}

// --- scale, rotation, skew -------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    return autoreleased(new ScaleTo(duration, sx, sy));
}
ScaleTo* ScaleTo::clone() const {
    return create(duration_, endX_, endY_);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->scaleX();
    startY_ = target->scaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
    // Kept apart from endX_ and endY_ because ScaleBy stores factors in those, while update needs
    // the real final scale.
    finalX_ = endX_;
    finalY_ = endY_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) // the end itself, not an ease overshooting past it
        target_->setScale(finalX_, finalY_);
    else
        target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}
ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    return autoreleased(new ScaleBy(duration, sx, sy));
}
ScaleBy* ScaleBy::clone() const {
    return create(duration_, endX_, endY_);
}

// The base call has to come first, as it reads the start scale. The deltas it computes treat the
// factors as target scales and are replaced below.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // endX_/endY_ hold the factors here.
    finalX_ = startX_ * endX_;
    // From scale 2 with factor 3 the final scale is 6 and the delta 4.
    finalY_ = startY_ * endY_;
    deltaX_ = finalX_ - startX_;
    deltaY_ = finalY_ - startY_;
}

RotateTo* RotateTo::create(float duration, float degrees) {
    return create(duration, degrees, degrees);
}
RotateTo* RotateTo::create(float duration, float dx, float dy) {
    return autoreleased(new RotateTo(duration, dx, dy));
}
RotateTo* RotateTo::clone() const {
    return create(duration_, endX_, endY_);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->rotationSkewX();
    startY_ = target->rotationSkewY();
    // Each axis is folded and picks its direction on its own, so the two can turn opposite ways.
    shortestTurn(startX_, diffX_, endX_);
    shortestTurn(startY_, diffY_, endY_);
}

void RotateTo::update(float t) {
    if (!target_) return;
    // The value written may lie outside one turn: from 350 to 10 it ends at 370, the same
    // direction as 10.
    target_->setRotationSkewX(startX_ + diffX_ * t);
    target_->setRotationSkewY(startY_ + diffY_ * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return create(duration, degrees, degrees);
}
RotateBy* RotateBy::create(float duration, float dx, float dy) {
    return autoreleased(new RotateBy(duration, dx, dy));
}
RotateBy* RotateBy::clone() const {
    return create(duration_, deltaX_, deltaY_);
}

// The angles are not folded here, so a turn by 720 really makes two full rounds.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->rotationSkewX();
    startY_ = target->rotationSkewY();
}

void RotateBy::update(float t) {
    if (!target_) return;
    target_->setRotationSkewX(startX_ + deltaX_ * t);
    target_->setRotationSkewY(startY_ + deltaY_ * t);
}

SkewTo* SkewTo::create(float duration, float sx, float sy) {
    return autoreleased(new SkewTo(duration, sx, sy));
}
SkewTo* SkewTo::clone() const {
    return create(duration_, endX_, endY_);
}

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->skewX();
    startY_ = target->skewY();
    // Shear angles repeat every half turn.
    auto fold = [](float& start, float& delta, float end) {
        // A start of 200 becomes 20, which is the same shear.
        start = start > 0 ? std::fmod(start, 180.0f) : std::fmod(start, -180.0f);
        delta = end - start;
        // From 170 to -170 the delta is -340, then 20; the skew ends at 190, which shears like
        // -170.
        if (delta > 180) delta -= 360;
        if (delta < -180) delta += 360;
    };
    fold(startX_, deltaX_, endX_);
    fold(startY_, deltaY_, endY_);
}

void SkewTo::update(float t) {
    if (!target_) return;
    target_->setSkewX(startX_ + deltaX_ * t);
    target_->setSkewY(startY_ + deltaY_ * t);
}

SkewBy* SkewBy::create(float duration, float dx, float dy) {
    return autoreleased(new SkewBy(duration, dx, dy));
}
SkewBy* SkewBy::clone() const {
    return create(duration_, byX_, byY_);
}

// Calls ActionInterval directly and skips SkewTo's start, whose folding would change the requested
// amount. The inherited update then works with the deltas set here.
void SkewBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->skewX();
    startY_ = target->skewY();
    deltaX_ = byX_;
    deltaY_ = byY_;
}

// --- opacity and colour ----------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return autoreleased(new FadeTo(duration, opacity));
}
FadeTo* FadeTo::clone() const {
    return create(duration_, to_);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // FadeIn and FadeOut share this start, so they run from the node's current opacity: fading in
    // a node already at 255 changes nothing.
    from_ = target->opacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(float duration) {
    return autoreleased(new FadeIn(duration));
}
FadeIn* FadeIn::clone() const {
    return create(duration_);
}
FadeOut* FadeOut::create(float duration) {
    return autoreleased(new FadeOut(duration));
}
FadeOut* FadeOut::clone() const {
    return create(duration_);
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    return autoreleased(new TintTo(duration, color));
}
TintTo* TintTo::clone() const {
    return create(duration_, to_);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->color();
}

void TintTo::update(float t) {
    if (target_)
        target_->setColor({lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t),
                           lerpByte(from_.b, to_.b, t)});
}

TintBy* TintBy::create(float duration, int16_t r, int16_t g, int16_t b) {
    return autoreleased(new TintBy(duration, r, g, b));
}
TintBy* TintBy::clone() const {
    return create(duration_, dr_, dg_, db_);
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const Color3B& c = target->color();
    // Held as signed 16-bit values, so a negative delta can be added without wrapping.
    fromR_ = c.r;
    fromG_ = c.g;
    fromB_ = c.b;
}

void TintBy::update(float t) {
    if (!target_) return;
    // Only the result is clamped, not the running sum: 200 with a delta of 100 is 250 at t = 0.5
    // and stays at 255 once the sum passes it.
    auto channel = [t](int16_t from, int16_t delta) {
        return static_cast<uint8_t>(std::clamp(from + delta * t, 0.0f, 255.0f));
    };
    target_->setColor({channel(fromR_, dr_), channel(fromG_, dg_), channel(fromB_, db_)});
}

// --- blink -----------------------------------------------------------------

Blink* Blink::create(float duration, int times) {
    return autoreleased(new Blink(duration, times));
}
Blink* Blink::clone() const {
    return create(duration_, times_);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

// Covers a blink cut short in a hidden phase, which would otherwise leave the node invisible.
void Blink::stop() {
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

void Blink::update(float t) {
    // Zero times would divide by zero below; such a blink leaves the visibility alone.
    if (!target_ || times_ <= 0) return;
    if (t >= 1.0f) {
        target_->setVisible(originalVisible_);
        return;
    }
    float slice = 1.0f / static_cast<float>(times_);
    // Each slice is hidden in its first half and visible in its second. With 2 times a slice is
    // 0.5: t = 0.1 hides, 0.3 shows, 0.6 hides again.
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2);
}

// --- progress --------------------------------------------------------------

ProgressFromTo* ProgressFromTo::create(float duration, float from, float to) {
    return autoreleased(new ProgressFromTo(duration, from, to));
}
ProgressFromTo* ProgressFromTo::clone() const {
    return create(duration_, from_, to_);
}

void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The node's class must derive from PercentageHolder as well as Node; otherwise the result is
    // null and update does nothing.
    holder_ = dynamic_cast<PercentageHolder*>(target);
    if (!holder_)
        ENG_WARN("engine", "a progress action runs on a node without a percentage; it only waits");
}

void ProgressFromTo::update(float t) {
    if (target_ && holder_) holder_->setPercentage(from_ + (to_ - from_) * t);
}

ProgressTo* ProgressTo::create(float duration, float to) {
    return autoreleased(new ProgressTo(duration, to));
}
ProgressTo* ProgressTo::clone() const {
    return create(duration_, to_);
}

void ProgressTo::startWithTarget(Node* target) {
    ProgressFromTo::startWithTarget(target);
    // Replaces the placeholder 0 from the constructor, and does so at each start, so a repeated
    // run continues from the percentage shown then.
    if (holder_) from_ = holder_->percentage();
}

// --- plain values ----------------------------------------------------------

ActionFloat* ActionFloat::create(float duration, float from, float to,
                                 std::function<void(float)> onValue) {
    return autoreleased(new ActionFloat(duration, from, to, std::move(onValue)));
}
ActionFloat* ActionFloat::clone() const {
    // The function object is copied, so state it captured by value is separate in the clone, while
    // captured references and pointers are shared.
    return create(duration_, from_, to_, onValue_);
}

void ActionFloat::update(float t) {
    // The end value is passed as given, free of rounding. The node is not touched, but without a
    // target the function is not called.
    if (target_ && onValue_) onValue_(t == 1.0f ? to_ : from_ + (to_ - from_) * t);
}

} // namespace eng
