/*
 * Sets up scenes the size of the director's window, placed by their origin despite the central
 * anchor.
 */
#include "engine/scene.h"

#include "engine/director.h"

namespace eng {

Scene* Scene::create() {
    return createNode<Scene>();
}

bool Scene::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::instance().winSize());
    return true;
}

} // namespace eng
