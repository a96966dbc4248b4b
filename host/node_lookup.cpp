/*
 * Searches the node tree by name and answers where a node is, whether it shows and what a scene is
 * called. A path is resolved one name at a time: the matches below the node found so far are
 * gathered, one is picked with isShown(), and the search goes on below it. Nothing is kept between
 * calls, so an answer holds for the tree as it stands at that moment.
 */
#include "host/node_lookup.h"

#include "engine/node.h"
#include "engine/scene.h"
#include "engine/transition.h"

#include <vector>

namespace host {
namespace {

void collect(eng::Node* node, std::string_view name, std::vector<eng::Node*>& out) {
    for (eng::Node* child : node->children()) {
        if (child->name() == name) out.push_back(child);
        collect(child, name, out);
    }
}

// Gathers all matches before choosing, since a shown node later in the tree beats a hidden one
// before it.
eng::Node* findOne(eng::Node* root, std::string_view name) {
    std::vector<eng::Node*> matches;
    collect(root, name, matches);
    for (eng::Node* node : matches)
        if (isShown(node)) return node;
    return matches.empty() ? nullptr : matches.front();
}

} // namespace

// Settles on one node per name and does not go back: if the chosen "a" has no "b" below it, "a/b"
// is null even when another "a" has one.
eng::Node* findNode(eng::Node* root, std::string_view path) {
    if (!root || path.empty()) return nullptr;
    eng::Node* at = root;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        at = findOne(at, name);
        if (!at) return nullptr;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
}

bool isShown(const eng::Node* node) {
    if (!node || !node->isRunning()) return false;
    for (const eng::Node* at = node; at; at = at->parent())
        if (!at->isVisible()) return false;
    return true;
}

eng::Vec2 nodeCentre(const eng::Node* node) {
    const eng::Size& size = node->contentSize();
    if (size.empty()) return node->convertToWorldSpace(node->anchorPointInPoints());
    return node->nodeToWorldTransform().apply(eng::Rect{0, 0, size.width, size.height}).center();
}

std::string sceneDescription(const eng::Scene* scene) {
    if (!scene) return "no scene";
    // Tested before the name because a transition is itself a scene; the recursion describes the
    // scene coming in.
    if (auto* transition = dynamic_cast<const eng::TransitionScene*>(scene))
        return "a transition to " + sceneDescription(transition->inScene());
    if (!scene->name().empty()) return "a scene named \"" + scene->name() + "\"";
    std::string names;
    for (const eng::Node* child : scene->children()) {
        if (child->name().empty()) continue;
        if (!names.empty()) names += ", ";
        names += "\"" + child->name() + "\"";
    }
    return names.empty() ? "a scene without a name" : "a scene holding " + names;
}

bool sceneHasName(const eng::Scene* scene, std::string_view name) {
    if (!scene || dynamic_cast<const eng::TransitionScene*>(scene)) return false;
    if (scene->name() == name) return true;
    for (const eng::Node* child : scene->children())
        if (child->name() == name) return true;
    return false;
}

} // namespace host
