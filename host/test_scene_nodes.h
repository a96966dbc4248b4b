#pragma once
// The pieces of the engine's own test scene: flat coloured boxes and buttons
// that listen to touches themselves, with nothing of the game in them.
#include "engine/node.h"

#include <functional>
#include <map>
#include <string>

namespace eng {
class EventListenerTouchOneByOne;
}

namespace host {

// A flat box of its size in its displayed colour and opacity, anchored at its
// centre; drawn as a quad of vertex colours.
class ColorBox : public eng::Node {
  public:
    static ColorBox* create(const std::string& name, eng::Size size, eng::Color3B color);
    bool init() override;
    void draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld,
              uint32_t flags) override;

  protected:
    ColorBox() = default;
    // Names, sizes and colours the box (create functions call it after init).
    void shape(const std::string& name, eng::Size size, eng::Color3B color);

  private:
    template <class T, class... Args>
    friend T* eng::createNode(Args&&...);
};

inline ColorBox* createBox(const std::string& name, eng::Size size, eng::Color3B color) {
    return ColorBox::create(name, size, color);
}

// A box that answers a tap: pressed it darkens; released over itself it calls
// its click function. It swallows the touches it takes.
class TestButton : public ColorBox {
  public:
    static TestButton* create(const std::string& name, eng::Size size, eng::Color3B color,
                              std::function<void()> onClick);

    bool isPressed() const { return pressed_; }

  protected:
    TestButton(eng::Color3B color, std::function<void()> onClick)
        : color_(color), onClick_(std::move(onClick)) {}
    bool init() override;

  private:
    template <class T, class... Args>
    friend T* eng::createNode(Args&&...);
    bool hit(eng::Vec2 worldPoint) const;
    void setPressed(bool pressed);

    eng::Color3B color_;
    std::function<void()> onClick_;
    bool pressed_ = false;
};

// A box a finger drags along a horizontal track from `minX` to `maxX` (in its
// parent's space). When the finger lets go it settles on the nearest notch
// (minX plus a multiple of `step`), and `onMoved` hears its x.
class TestSlider : public ColorBox {
  public:
    static TestSlider* create(const std::string& name, eng::Size size, eng::Color3B color,
                              float minX, float maxX, float step,
                              std::function<void(float)> onMoved);

  protected:
    TestSlider(float minX, float maxX, float step, std::function<void(float)> onMoved)
        : minX_(minX), maxX_(maxX), step_(step), onMoved_(std::move(onMoved)) {}
    bool init() override;

  private:
    template <class T, class... Args>
    friend T* eng::createNode(Args&&...);

    float minX_, maxX_, step_;
    std::function<void(float)> onMoved_;
    float grabOffset_ = 0;
};

// A box two fingers scale: the ratio of their distance now to their distance
// when the second finger came down, from 0.5 to 2 times. When a finger lifts
// the scale settles on the nearest multiple of `step`, and `onScaled` hears it.
class TestPinchBox : public ColorBox {
  public:
    static TestPinchBox* create(const std::string& name, eng::Size size, eng::Color3B color,
                                float step, std::function<void(float)> onScaled);

  protected:
    TestPinchBox(float step, std::function<void(float)> onScaled)
        : step_(step), onScaled_(std::move(onScaled)) {}
    bool init() override;

  private:
    template <class T, class... Args>
    friend T* eng::createNode(Args&&...);

    float step_;
    std::function<void(float)> onScaled_;
    std::map<int, eng::Vec2> fingers_; // the fingers that came down on the box
    float startDistance_ = 0;
    float startScale_ = 1;
};

} // namespace host
