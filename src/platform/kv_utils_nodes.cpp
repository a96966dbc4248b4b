/*
 * Walks a node tree through its live links and keeps nothing between calls. Both searches go down
 * through one template and differ only in the test they pass, while visibility, scale and rotation
 * are gathered by climbing the parent links from the node to the root.
 */
#include "platform/kv_utils_nodes.h"

#include "engine/node.h"

namespace KVUtils {

namespace {

template <class Match>
eng::Node* findBreadthThenDepth(const eng::Node* node, const Match& match) {
    if (!node) return nullptr;
    // With children A and B and a1 under A, a match on B wins over a1; the starting node itself is
    // not tested.
    for (const auto& child : node->children())
        if (match(*child)) return child.get();
    for (const auto& child : node->children())
        if (eng::Node* found = findBreadthThenDepth(child.get(), match)) return found;
    return nullptr;
}

} // namespace

eng::Node* findChildByNameStartWith(const eng::Node* node, std::string_view prefix) {
    return findBreadthThenDepth(
        node, [prefix](const eng::Node& n) { return n.name().starts_with(prefix); });
}

eng::Node* findChildByTag(const eng::Node* node, int tag) {
    return findBreadthThenDepth(node, [tag](const eng::Node& n) { return n.tag() == tag; });
}

bool isVisibleInParent(const eng::Node* node) {
    if (!node) return false;
    for (const eng::Node* n = node; n; n = n->parent())
        if (!n->isVisible()) return false;
    return true;
}

eng::Vec2 getNodeToWorldScale(const eng::Node* node) {
    // Null gives 1 by 1. Scales multiply axis by axis, so 2 under 0.5 gives 1, whatever the
    // rotations between.
    eng::Vec2 scale{1, 1};
    for (const eng::Node* n = node; n; n = n->parent()) {
        scale.x *= n->scaleX();
        scale.y *= n->scaleY();
    }
    return scale;
}

float getNodeToWorldRotation(const eng::Node* node) {
    return getNodeToWorldRotationXY(node).x;
}

eng::Vec2 getNodeToWorldRotationXY(const eng::Node* node) {
    eng::Vec2 rotation{0, 0};
    for (const eng::Node* n = node; n; n = n->parent()) {
        rotation.x += n->rotationSkewX();
        rotation.y += n->rotationSkewY();
    }
    return rotation;
}

} // namespace KVUtils
