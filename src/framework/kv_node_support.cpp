/*
 * Loads textures in two alpha modes and manages a protected child that a node draws as part of
 * itself. The protected node is an ordinary child in the owner's list, so the drawing and removing
 * helpers must be told which one it is and pass over it there.
 */
#include "framework/kv_node_support.h"

#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "engine/tree_guard.h"

#include <vector>

namespace kvframework {

eng::Texture* loadTexture(const std::string& fileName, bool premultipliedAlpha) {
    eng::TextureCache& cache = eng::TextureCache::instance();
    if (fileName.empty()) return nullptr;
    if (premultipliedAlpha) return cache.addImage(fileName);
    const std::string fullPath = eng::FileUtils::instance().fullPathForFilename(fileName);
    if (fullPath.empty()) return cache.addImage(fileName); // logs the missing file
    // The straight-alpha copy needs a key apart from the plain file name, or the two modes would
    // share one texture. Built on the full path, it is the same for different names that resolve
    // to one file.
    const std::string key = fullPath + "#straight";
    if (eng::Texture* cached = cache.textureForKey(key)) return cached;
    eng::Image image = eng::Image::loadFile(fullPath, eng::AlphaMode::Straight);
    // Returning before addImage means a failed load is not cached, so the next call reads the file
    // again.
    if (image.empty()) return nullptr;
    return cache.addImage(std::move(image), key);
}

// The slot holds a reference of its own, so the node outlives its removal from the owner and the
// same node is attached again here.
eng::Node* ensureProtectedNode(eng::Node* owner, eng::RefPtr<eng::Node>& slot) {
    if (!slot) {
        slot = eng::Node::create();
        slot->setCascadeColorEnabled(true);
        slot->setCascadeOpacityEnabled(true);
        owner->addChild(slot.get());
    } else if (slot->parent() != owner) {
        // Taken away (by a removal of all children): it belongs here.
        slot->removeFromParentAndCleanup(false);
        owner->addChild(slot.get());
    }
    return slot.get();
}

void visitAroundProtectedNode(eng::Node* owner, eng::Node* protectedNode, eng::Renderer& renderer,
                              uint32_t flags, const std::function<void()>& drawSelf) {
    eng::TreeWalkGuard guard;
    owner->sortAllChildren();
    // The walk goes over a copy, because a visit may change the owner's child list. Sorting comes
    // first: the loops below rely on negative z-orders standing at the front.
    std::vector<eng::Node*> children;
    children.reserve(owner->childrenCount());
    for (const auto& child : owner->children())
        if (child.get() != protectedNode) children.push_back(child.get());
    const eng::AffineTransform& transform = owner->visitTransform();
    auto visitChild = [&](eng::Node* child) {
        // A child taken out during the walk is skipped.
        if (child->parent() == owner) child->visit(renderer, transform, flags);
    };
    // The index is shared by both loops, so the second goes on at the first child with z-order 0
    // or above.
    size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder() < 0; ++i)
        visitChild(children[i]);
    drawSelf();
    if (protectedNode) visitChild(protectedNode);
    for (; i < children.size(); ++i)
        visitChild(children[i]);
}

void removeChildrenKeeping(eng::Node* owner, eng::Node* protectedNode, bool cleanup) {
    // The copy keeps the loop valid while removeChild changes the owner's list. The parent test
    // skips a child that an earlier removal has already taken out.
    const eng::RefVector<eng::Node> children = owner->children();
    for (const auto& child : children)
        if (child.get() != protectedNode && child->parent() == owner)
            owner->removeChild(child.get(), cleanup);
}

} // namespace kvframework
