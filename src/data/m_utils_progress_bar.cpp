// Turning a layout's sprite into a progress timer in its place.
#include "data/m_utils.h"
#include "engine/progress_timer.h"
#include "engine/sprite.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_sprite.h"

// Makes a timer that shows the sprite, sets its fill direction, copies the sprite's placement and
// look, and takes its place under the parent. The layout version finds the sprite by name and then
// hands over to this one.
eng::ProgressTimer* MUtils::createProgressBar(eng::Sprite* sprite, const std::string& type) {
    if (!sprite) return nullptr;
    // Made first: the timer holds the sprite, which may have no other owner
    // than its parent once it leaves.
    eng::ProgressTimer* timer = eng::ProgressTimer::create(sprite);
    if (!timer) return nullptr;
    if (type == "O") {
        timer->setType(eng::ProgressTimer::Type::Radial);
    } else {
        timer->setType(eng::ProgressTimer::Type::Bar);
        // The midpoint is the edge the bar grows from, and the change rate picks the axis that
        // grows: "LR" starts at x 0 and changes only the width. Any type not named here fills from
        // the top down.
        if (type == "LR") {
            timer->setMidpoint({0, 0.5f});
            timer->setBarChangeRate({1, 0});
        } else if (type == "RL") {
            timer->setMidpoint({1, 0.5f});
            timer->setBarChangeRate({1, 0});
        } else if (type == "BT") {
            timer->setMidpoint({0.5f, 0});
            timer->setBarChangeRate({0, 1});
        } else {
            timer->setMidpoint({0.5f, 1});
            timer->setBarChangeRate({0, 1});
        }
    }
    timer->setAnchorPoint(sprite->anchorPoint());
    timer->setIgnoreAnchorPointForPosition(false);
    timer->setScale(sprite->scaleX(), sprite->scaleY());
    timer->setPosition(sprite->position());
    timer->setRotationSkewX(sprite->rotationSkewX());
    timer->setRotationSkewY(sprite->rotationSkewY());
    timer->setOpacity(sprite->opacity());
    timer->setColor(sprite->color());
    timer->setName(sprite->name());
    timer->setTag(sprite->tag());
    // The sprite's order and tag are read before it leaves the parent. A sprite without a parent
    // gives a timer without one, which the caller has to add.
    if (eng::Node* parent = sprite->parent()) {
        parent->addChild(timer, sprite->localZOrder(), sprite->tag());
        sprite->removeFromParent();
    }
    return timer;
}

eng::ProgressTimer* MUtils::createProgressBar(KVLayerJson* layout, const std::string& name,
                                              const std::string& type) {
    if (!layout) return nullptr;
    KVSprite* sprite = layout->getSubSprite(name);
    if (!sprite) return nullptr;
    eng::ProgressTimer* timer = createProgressBar(sprite, type);
    // Registers the timer under the sprite's name, so the layout no longer refers to the sprite
    // that was taken out.
    if (timer) layout->setSubNode(name, timer);
    return timer;
}
