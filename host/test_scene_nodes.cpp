/*
 * Draws flat boxes and turns touches on them into clicks, drags and pinches. Each create function
 * builds the node, whose init sets the anchor and, for the three touch boxes, registers a listener
 * tied to the node; shape() then gives name, size and colour. The listeners read size and position
 * when a touch arrives, so init can run before the box has its size. Results leave through the
 * callback given at creation, which may be empty.
 */
#include "host/test_scene_nodes.h"

#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/image.h"
#include "engine/renderer.h"
#include "host/node_lookup.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

// The point is brought into the node's own space, so the test against the unscaled content size
// still holds when the node is moved or scaled.
bool inside(const eng::Node* node, eng::Vec2 world) {
    eng::Vec2 local = node->convertToNodeSpace(world);
    const eng::Size& size = node->contentSize();
    return eng::Rect{0, 0, size.width, size.height}.containsPoint(local);
}

// Three fifths of each channel, worked out in int before narrowing, so 255 * 3 does not overflow
// and gives 153.
eng::Color3B darker(eng::Color3B c) {
    return {static_cast<uint8_t>(c.r * 3 / 5), static_cast<uint8_t>(c.g * 3 / 5),
            static_cast<uint8_t>(c.b * 3 / 5)};
}

} // namespace

// --- ColorBox ----------------------------------------------------------------------

ColorBox* ColorBox::create(const std::string& name, eng::Size size, eng::Color3B color) {
    ColorBox* box = eng::createNode<ColorBox>();
    if (box) box->shape(name, size, color);
    return box;
}

bool ColorBox::init() {
    // Positions therefore name the middle of a box: the slider's x is its centre, and a pinch
    // grows the box evenly to all sides.
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void ColorBox::shape(const std::string& name, eng::Size size, eng::Color3B color) {
    setName(name);
    setContentSize(size);
    setColor(color);
}

void ColorBox::draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t) {
    const eng::Size& size = contentSize();
    const uint8_t a = displayedOpacity();
    // An empty or fully transparent box adds no quad to the renderer.
    if (size.empty() || a == 0) return;
    const eng::Color3B c = displayedColor();
    // Premultiplied, as the renderer blends.
    const eng::Color4B color{eng::mulUn8(c.r, a), eng::mulUn8(c.g, a), eng::mulUn8(c.b, a), a};
    // The corners are in node space with y growing upwards, and nodeToWorld places them. The
    // braces left empty are the texture coordinates, as the colour comes from the vertices alone.
    eng::Quad quad;
    quad.tl = {{0, size.height}, {}, color};
    quad.bl = {{0, 0}, {}, color};
    quad.tr = {{size.width, size.height}, {}, color};
    quad.br = {{size.width, 0}, {}, color};
    renderer.addQuad(globalZOrder(), nodeToWorld, quad, eng::DrawState{});
}

// --- TestButton ------------------------------------------------------------------

TestButton* TestButton::create(const std::string& name, eng::Size size, eng::Color3B color,
                               std::function<void()> onClick) {
    TestButton* button = eng::createNode<TestButton>(color, std::move(onClick));
    if (button) button->shape(name, size, color);
    return button;
}

bool TestButton::init() {
    if (!ColorBox::init()) return false;
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch* touch, eng::Event*) {
        // A touch that starts outside is refused, so sliding onto the button from elsewhere does
        // not press it.
        if (!isShown(this) || !hit(touch->location())) return false;
        setPressed(true);
        return true;
    };
    listener->onTouchMoved = [this](eng::Touch* touch, eng::Event*) {
        // Sliding off the button lifts it and sliding back presses it again, so the finger may
        // leave and return before the release.
        setPressed(hit(touch->location()));
    };
    listener->onTouchEnded = [this](eng::Touch* touch, eng::Event*) {
        // Read before setPressed(false) clears pressed_, or no release would count as a click.
        bool click = pressed_ && hit(touch->location());
        setPressed(false);
        // The click may replace the scene and with it this button: keep it alive.
        eng::RefPtr<TestButton> self(this);
        if (click && onClick_) onClick_();
    };
    listener->onTouchCancelled = [this](eng::Touch*, eng::Event*) { setPressed(false); };
    eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                       this);
    return true;
}

bool TestButton::hit(eng::Vec2 worldPoint) const {
    return inside(this, worldPoint);
}

// The plain colour comes from color_, not from the node's current colour, so repeated presses do
// not darken the button further.
void TestButton::setPressed(bool pressed) {
    pressed_ = pressed;
    setColor(pressed ? darker(color_) : color_);
}

// --- TestSlider ------------------------------------------------------------------

TestSlider* TestSlider::create(const std::string& name, eng::Size size, eng::Color3B color,
                               float minX, float maxX, float step,
                               std::function<void(float)> onMoved) {
    TestSlider* slider = eng::createNode<TestSlider>(minX, maxX, step, std::move(onMoved));
    if (slider) slider->shape(name, size, color);
    return slider;
}

bool TestSlider::init() {
    if (!ColorBox::init()) return false;
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch* touch, eng::Event*) {
        if (!isShown(this) || !inside(this, touch->location())) return false;
        // Keeps the distance between the box's centre and the finger, so the box does not jump to
        // the finger. Grabbed at 110 with the box at 100, the offset is -10, and a finger at 150
        // puts the box at 140.
        grabOffset_ = positionX() - parent()->convertToNodeSpace(touch->location()).x;
        return true;
    };
    listener->onTouchMoved = [this](eng::Touch* touch, eng::Event*) {
        float x = parent()->convertToNodeSpace(touch->location()).x + grabOffset_;
        // minX_ must not exceed maxX_, as std::clamp requires.
        setPositionX(std::clamp(x, minX_, maxX_));
    };
    listener->onTouchEnded = [this](eng::Touch*, eng::Event*) {
        // Notches count from minX_, not from zero: with minX_ 100 and step_ 25, a box at 140 is
        // 1.6 steps along, rounds to 2 and settles at 150. A step of zero or less leaves it where
        // it was let go.
        if (step_ > 0) setPositionX(minX_ + step_ * std::round((positionX() - minX_) / step_));
        if (onMoved_) onMoved_(positionX());
    };
    eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                       this);
    return true;
}

// --- TestPinchBox ------------------------------------------------------------------

TestPinchBox* TestPinchBox::create(const std::string& name, eng::Size size, eng::Color3B color,
                                   float step, std::function<void(float)> onScaled) {
    TestPinchBox* box = eng::createNode<TestPinchBox>(step, std::move(onScaled));
    if (box) box->shape(name, size, color);
    return box;
}

bool TestPinchBox::init() {
    if (!ColorBox::init()) return false;
    // Needs exactly two entries in fingers_; callers check the size first, since with fewer the
    // second iterator would be invalid.
    auto distance = [this] {
        auto first = fingers_.begin();
        auto second = std::next(first);
        eng::Vec2 d = second->second - first->second;
        return std::sqrt(d.x * d.x + d.y * d.y);
    };
    auto* listener = eng::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this, distance](const std::vector<eng::Touch*>& touches,
                                                eng::Event*) {
        if (!isShown(this)) return;
        for (eng::Touch* touch : touches)
            if (fingers_.size() < 2 && inside(this, touch->location()))
                fingers_[touch->id()] = touch->location();
        // The pinch is measured from here, relative to the scale the box already has, so a second
        // pinch carries on from the first. The floor of 1 keeps the later division away from zero
        // when both fingers land on one point.
        if (fingers_.size() == 2) {
            startDistance_ = std::max(distance(), 1.0f);
            startScale_ = scale();
        }
    };
    listener->onTouchesMoved = [this, distance](const std::vector<eng::Touch*>& touches,
                                                eng::Event*) {
        // Both positions are brought up to date before the scale is computed, so one event moving
        // two fingers gives one consistent distance.
        for (eng::Touch* touch : touches) {
            auto it = fingers_.find(touch->id());
            if (it != fingers_.end()) it->second = touch->location();
        }
        // The limits apply to the resulting scale, not to the ratio: from scale 1.5, fingers
        // moving from 100 to 200 apart would give 3, which is held at 2.
        if (fingers_.size() == 2)
            setScale(std::clamp(startScale_ * distance() / startDistance_, 0.5f, 2.0f));
    };
    auto lift = [this](const std::vector<eng::Touch*>& touches, eng::Event*) {
        // Taken before the erase, so a pinch is reported once, when it drops below two fingers.
        // Lifting the remaining finger later finds one entry and returns early.
        bool wasPinching = fingers_.size() == 2;
        for (eng::Touch* touch : touches)
            fingers_.erase(touch->id());
        if (!wasPinching || fingers_.size() == 2) return;
        // With step_ 0.25, a scale of 1.4 is 5.6 steps, rounds to 6 and settles at 1.5.
        if (step_ > 0) setScale(step_ * std::round(scale() / step_));
        if (onScaled_) onScaled_(scale());
    };
    listener->onTouchesEnded = lift;
    listener->onTouchesCancelled = lift;
    eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                       this);
    return true;
}

} // namespace host
