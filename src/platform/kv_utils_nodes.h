#pragma once
// Searches in a node tree and world transforms through the ancestors.
// Engine thread only.
#include "engine/math.h"

#include <string_view>

namespace eng {
class Node;
}

namespace KVUtils {

// The direct children first, in order, then each child's subtree in order,
// depth first; the first node whose name starts with `prefix`, or null.
eng::Node* findChildByNameStartWith(const eng::Node* node, std::string_view prefix);
// The same search for a tag.
eng::Node* findChildByTag(const eng::Node* node, int tag);
// True only when the node and every ancestor up to the root are visible.
bool isVisibleInParent(const eng::Node* node);
// The products of the x and of the y scales of the node and its ancestors.
eng::Vec2 getNodeToWorldScale(const eng::Node* node);
// The sum of the x rotations of the node and its ancestors.
float getNodeToWorldRotation(const eng::Node* node);
// The sums of the x and of the y rotations.
eng::Vec2 getNodeToWorldRotationXY(const eng::Node* node);

} // namespace KVUtils
