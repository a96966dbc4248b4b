#pragma once
// Engine-facing helpers shared by the framework's node classes: texture loads
// with or without premultiplied alpha, and the protected node (a container that
// is a child of its owner but drawn right after the owner itself, before the
// owner's other children of z-order 0 and above).
#include "engine/math.h"
#include "engine/ref.h"

#include <cstdint>
#include <functional>
#include <string>

namespace eng {
class Node;
class Renderer;
class Texture;
} // namespace eng

namespace kvframework {

// The texture of a picture file: premultiplied (the texture cache's own), or with
// straight alpha (cached under a key of its own); null with a log line when the
// file is missing or unreadable.
eng::Texture* loadTexture(const std::string& fileName, bool premultipliedAlpha);

// The owner's protected node, made on first use (colour and opacity cascading on)
// and added to the owner as a child.
eng::Node* ensureProtectedNode(eng::Node* owner, eng::RefPtr<eng::Node>& slot);

// Draws the owner's children with z-order below 0, then the owner (drawSelf), the
// protected node, and the remaining children. The owner has processed its flags.
void visitAroundProtectedNode(eng::Node* owner, eng::Node* protectedNode, eng::Renderer& renderer,
                              uint32_t flags, const std::function<void()>& drawSelf);

// Removes every child of the owner but the protected node.
void removeChildrenKeeping(eng::Node* owner, eng::Node* protectedNode, bool cleanup);

} // namespace kvframework
