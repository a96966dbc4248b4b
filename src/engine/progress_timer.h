#pragma once
// A sprite shown in part, by a percentage: radially (a pie growing clockwise
// from twelve o'clock around the midpoint; counter-clockwise when reversed) or
// as a bar (growing from the midpoint along the bar change rate: midpoint (0,
// 0.5) with rate (1, 0) fills from left to right). The progress actions
// (ProgressTo, ProgressFromTo) drive the percentage.
//
// The timer takes the sprite's size, colour and opacity when made; afterwards its
// own colour and opacity are what it is drawn with.
#include "engine/action_interval.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace eng {

class ProgressTimer : public Node, public PercentageHolder {
  public:
    enum class Type { Radial, Bar };

    // Null without a sprite.
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    Sprite* sprite() const { return sprite_.get(); }
    void setSprite(Sprite* sprite);
    Type type() const { return type_; }
    void setType(Type type) { type_ = type; }

    // 0 to 100.
    float percentage() const override { return percentage_; }
    void setPercentage(float percent) override;

    // In the sprite's unit square (0..1 on both axes, y up).
    const Vec2& midpoint() const { return midpoint_; }
    void setMidpoint(const Vec2& midpoint);
    const Vec2& barChangeRate() const { return barChangeRate_; }
    void setBarChangeRate(const Vec2& rate);
    bool isReverseDirection() const { return reverse_; }
    void setReverseDirection(bool reverse) { reverse_ = reverse; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

    ProgressTimer();

  private:
    // A point of the unit square as a vertex of the sprite's picture.
    Vertex vertexAt(const Quad& quad, Vec2 unit, Color4B color) const;

    RefPtr<Sprite> sprite_;
    Type type_ = Type::Radial;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
    bool reverse_ = false;
};

} // namespace eng
