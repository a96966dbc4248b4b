#pragma once
// Finding what a script names in the running scene: nodes by name (so scripts
// survive layout changes), where they are on screen, whether they are shown,
// and what the running scene is called.
#include "engine/math.h"

#include <optional>
#include <string>
#include <string_view>

namespace eng {
class Node;
class Scene;
} // namespace eng

namespace host {

// A node under `root` (not `root` itself) by name, depth first in child order.
// "a/b" finds "b" somewhere under the first "a". Of several matches the first
// shown one wins, else the first one. Null when there is none.
eng::Node* findNode(eng::Node* root, std::string_view path);

// The node is visible, and so are all its parents up to the scene it is in.
bool isShown(const eng::Node* node);

// The middle of the node's content on screen, in design points (y up); for a
// node without a size, its anchor point.
eng::Vec2 nodeCentre(const eng::Node* node);

// Rooms name their scene, or the scene node they put in it, after their
// number ("P001Welcome"): a scene has a name when it or one of its direct
// children carries it. While a transition runs, no scene has a name yet.
// The description (for messages) gives the scene's name, or else the names
// of its children.
std::string sceneDescription(const eng::Scene* scene);
bool sceneHasName(const eng::Scene* scene, std::string_view name);

} // namespace host
