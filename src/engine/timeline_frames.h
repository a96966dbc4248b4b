#pragma once
// The keyframe kinds for node properties: visibility, position, scale, x and
// y rotation, colour, opacity, anchor point, z-order, an event text handed to
// the action timeline's frame-event callback, and a picture for a sprite. The
// numeric kinds tween towards a following keyframe of the same kind; the
// others take effect when entered.
#include "engine/math.h"
#include "engine/timeline_frame.h"

#include <cstdint>
#include <string>

namespace eng {

class VisibleFrame : public TimelineFrame {
  public:
    static VisibleFrame* create();
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    VisibleFrame* clone() const override;

  private:
    bool visible_ = true;
};

class PositionFrame : public TimelineFrame {
  public:
    static PositionFrame* create();
    // Read and written by the keyframe edits of a copied timeline.
    const Vec2& position() const { return position_; }
    void setPosition(const Vec2& position) { position_ = position; }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    void apply(float percent) override;
    PositionFrame* clone() const override;

  private:
    Vec2 position_;
    Vec2 delta_; // to the next position keyframe, when tweening
};

class ScaleFrame : public TimelineFrame {
  public:
    static ScaleFrame* create();
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    void setScale(float x, float y) {
        scaleX_ = x;
        scaleY_ = y;
    }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    void apply(float percent) override;
    ScaleFrame* clone() const override;

  private:
    float scaleX_ = 1, scaleY_ = 1;
    float deltaX_ = 0, deltaY_ = 0;
};

// The x and y rotations in degrees (different values skew the node).
class RotationSkewFrame : public TimelineFrame {
  public:
    static RotationSkewFrame* create();
    float rotationX() const { return rotationX_; }
    float rotationY() const { return rotationY_; }
    void setRotation(float x, float y) {
        rotationX_ = x;
        rotationY_ = y;
    }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    void apply(float percent) override;
    RotationSkewFrame* clone() const override;

  private:
    float rotationX_ = 0, rotationY_ = 0;
    float deltaX_ = 0, deltaY_ = 0;
};

class ColorFrame : public TimelineFrame {
  public:
    static ColorFrame* create();
    const Color3B& color() const { return color_; }
    void setColor(const Color3B& color) { color_ = color; }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    void apply(float percent) override;
    ColorFrame* clone() const override;

  private:
    Color3B color_;
    int deltaR_ = 0, deltaG_ = 0, deltaB_ = 0;
};

class AlphaFrame : public TimelineFrame {
  public:
    static AlphaFrame* create();
    uint8_t alpha() const { return alpha_; }
    void setAlpha(uint8_t alpha) { alpha_ = alpha; }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    void apply(float percent) override;
    AlphaFrame* clone() const override;

  private:
    uint8_t alpha_ = 255;
    int delta_ = 0;
};

class AnchorPointFrame : public TimelineFrame {
  public:
    static AnchorPointFrame* create();
    const Vec2& anchorPoint() const { return anchor_; }
    void setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    void apply(float percent) override;
    AnchorPointFrame* clone() const override;

  private:
    Vec2 anchor_;
    Vec2 delta_;
};

class ZOrderFrame : public TimelineFrame {
  public:
    static ZOrderFrame* create();
    int zOrder() const { return zOrder_; }
    void setZOrder(int z) { zOrder_ = z; }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    ZOrderFrame* clone() const override;

  private:
    int zOrder_ = 0;
};

// Delivered to the action timeline's frame-event callback when playback is
// exactly at the frame (jumping past it or into its span delivers nothing).
class EventFrame : public TimelineFrame {
  public:
    static EventFrame* create();
    const std::string& event() const { return event_; }
    void setEvent(std::string event) { event_ = std::move(event); }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    EventFrame* clone() const override;

  private:
    std::string event_;
};

// Shows a picture on a sprite: the sprite frame of that name when the
// sprite-frame cache has one, else the picture file of that path. The sprite
// keeps its blend function. Other nodes are left alone.
class TextureFrame : public TimelineFrame {
  public:
    static TextureFrame* create();
    const std::string& textureName() const { return textureName_; }
    void setTextureName(std::string name) { textureName_ = std::move(name); }
    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    TextureFrame* clone() const override;

  private:
    std::string textureName_;
};

} // namespace eng
