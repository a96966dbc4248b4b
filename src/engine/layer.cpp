/*
 * Sizes a node from the Director's winSize, read once in init and not followed afterwards.
 */
#include "engine/layer.h"

#include "engine/director.h"

namespace eng {

Layer* Layer::create() {
    return createNode<Layer>();
}

bool Layer::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::instance().winSize());
    return true;
}

} // namespace eng
