// KVSkeletonAnimation: slot and bone positions, nodes carried by bones, bounds.
#include "framework/kv_skeleton_animation.h"
#include "platform/kv_utils_nodes.h"

#include <algorithm>
#include <cmath>

namespace {

// The skeleton's "root" bone, or null.
const skel::Bone* rootOf(const skel::SkeletonNode& node) {
    return node.findBone("root");
}

// Without a root bone this is (0, 0), so the sums below need no special case.
eng::Vec2 rootPosition(const skel::SkeletonNode& node) {
    const skel::Bone* root = rootOf(node);
    return root ? root->worldPosition() : eng::Vec2{};
}

} // namespace

const skel::RegionAttachment* KVSkeletonAnimation::regionOf(const skel::Slot& slot) const {
    const skel::Attachment* a = findAttachment(slot, "");
    // The type is checked before the cast; an attachment of another kind counts as no region.
    return a && a->type() == skel::AttachmentType::Region
               ? static_cast<const skel::RegionAttachment*>(a)
               : nullptr;
}

eng::Vec2 KVSkeletonAnimation::getSlotAnchorPoint(const std::string& slotName) const {
    const skel::Slot* slot = findSlot(slotName);
    const skel::RegionAttachment* region = slot ? regionOf(*slot) : nullptr;
    if (!region) return {};
    // The signed scale belongs to the size here, so a mirrored region gives a negative w or h and
    // the anchor comes out mirrored too.
    const float w = region->width() * region->scaleX(), h = region->height() * region->scaleY();
    if (w == 0 || h == 0) return {};
    const float r = eng::degreesToRadians(region->rotation());
    const float x = region->x(), y = region->y(), c = std::cos(r), s = std::sin(r);
    // The bone origin seen from the region's centre is (-x, -y), turned back by the region's
    // rotation. Dividing by the size and adding 0.5 moves the zero from the centre to the corner.
    // With x 10, y 0, no rotation and w 100 the anchor x is -0.1 + 0.5 = 0.4.
    return {(-x * c - y * s) / w + 0.5f, (x * s - y * c) / h + 0.5f};
}

bool KVSkeletonAnimation::getSlotInfo(const std::string& slotName, eng::Vec2* anchor,
                                      eng::Vec2* position, eng::Size* size, float* rotation) const {
    const skel::Slot* slot = findSlot(slotName);
    const skel::RegionAttachment* region = slot ? regionOf(*slot) : nullptr;
    if (!region) return false;
    if (anchor) *anchor = getSlotAnchorPoint(slotName);
    // The unscaled size, unlike the one the anchor is computed with.
    if (size) *size = {region->width(), region->height()};
    if (position) *position = this->position() + rootPosition(*this) + slot->bone().worldPosition();
    // The bone's own rotation, not the world rotation that bindings follow.
    if (rotation) *rotation = slot->bone().rotation();
    return true;
}

eng::Vec2 KVSkeletonAnimation::getSlotPosition(const std::string& slotName) const {
    const skel::Slot* slot = findSlot(slotName);
    // This is the bone's origin; the placement of the slot's attachment does not count.
    return slot ? rootPosition(*this) + slot->bone().worldPosition() : eng::Vec2{};
}

eng::Vec2 KVSkeletonAnimation::getBonePosition(const std::string& boneName) const {
    const skel::Bone* bone = findBone(boneName);
    return bone ? rootPosition(*this) + bone->worldPosition() : eng::Vec2{};
}

eng::Vec2 KVSkeletonAnimation::getSlotWorldPosition(const std::string& slot) const {
    return convertToWorldSpace(getSlotPosition(slot));
}

eng::Vec2 KVSkeletonAnimation::getBoneWorldPosition(const std::string& bone) const {
    return convertToWorldSpace(getBonePosition(bone));
}

// ---- bindings ------------------------------------------------------------------------------

void KVSkeletonAnimation::addBinding(Binding binding) {
    eng::Node* node = binding.node.get();
    // A node has at most one binding, so updateBindings never places it twice in a frame. Both
    // bind methods have ruled out a null node before they come here.
    auto same = std::find_if(bindings_.begin(), bindings_.end(),
                             [&](const Binding& b) { return b.node.get() == node; });
    if (same != bindings_.end())
        *same = std::move(binding);
    else
        bindings_.push_back(std::move(binding));
}

bool KVSkeletonAnimation::bindNodeToBone(eng::Node* node, const std::string& boneName,
                                         eng::Vec2 offset, bool followRotation,
                                         float rotationOffset, bool followScale,
                                         float scaleFactor) {
    const skel::Bone* bone = findBone(boneName);
    // A node bound to itself would shift the very transform its next position is computed from.
    if (!node || !bone || node == this) return false;
    Binding b;
    b.node = node;
    // The index is stored, and updateBindings looks the bone up in the current skeleton each time.
    b.bone = bone->index();
    b.offset = offset;
    b.followRotation = followRotation;
    b.rotationOffset = rotationOffset;
    b.followScale = followScale;
    b.scaleFactor = scaleFactor;
    addBinding(std::move(b));
    return true;
}

bool KVSkeletonAnimation::bindNodeToSlotAttachment(eng::Node* node, const std::string& slotName,
                                                   const std::string& attachmentName,
                                                   bool followRotation, bool followScale,
                                                   eng::Vec2 offset, float rotationOffset,
                                                   float scaleFactor) {
    const skel::Slot* slot = findSlot(slotName);
    if (!node || !slot || node == this) return false;
    const skel::Attachment* a = findAttachment(*slot, attachmentName);
    if (!a || a->type() != skel::AttachmentType::Region) return false;
    const auto& region = static_cast<const skel::RegionAttachment&>(*a);
    Binding b;
    b.node = node;
    b.bone = slot->bone().index();
    b.offset = offset;
    b.followRotation = followRotation;
    b.rotationOffset = rotationOffset;
    b.followScale = followScale;
    b.scaleFactor = scaleFactor;
    // The placement is copied: the attachment may be a slot's replacement that goes later.
    b.throughAttachment = true;
    b.x = region.x();
    b.y = region.y();
    b.rotation = region.rotation();
    b.scaleX = region.scaleX();
    b.scaleY = region.scaleY();
    addBinding(std::move(b));
    return true;
}

void KVSkeletonAnimation::removeBindNode(eng::Node* node) {
    // Dead nodes are swept out on the way, so a null argument removes just those.
    std::erase_if(bindings_, [&](const Binding& b) { return !b.node || b.node.get() == node; });
}

void KVSkeletonAnimation::updateBindings() {
    // Nodes that died are forgotten.
    std::erase_if(bindings_, [](const Binding& b) { return !b.node; });
    if (bindings_.empty() || !skeleton()) return;
    const skel::Bone* root = rootOf(*this);
    const eng::Vec2 rootPos = root ? root->worldPosition() : eng::Vec2{};
    // A missing root counts as rotation 0 and scale 1, which leaves the products and sums below
    // unchanged.
    const float rootRotation = root ? root->worldRotationX() : 0;
    const float rootScaleX = root ? root->worldScaleX() : 1,
                rootScaleY = root ? root->worldScaleY() : 1;
    const float ownRotation = KVUtils::getNodeToWorldRotation(this);
    const eng::Vec2 ownScale = KVUtils::getNodeToWorldScale(this);

    for (const Binding& b : bindings_) {
        // Not null, since the bindings of dead nodes were erased above.
        eng::Node* node = b.node.get();
        eng::Node* parent = node->parent();
        // Without a parent there is no space to convert into. The binding stays and takes effect
        // once the node is added somewhere.
        if (!parent) continue;
        const skel::Bone& bone = skeleton()->bones()[static_cast<size_t>(b.bone)];
        // The offset is added after the bone's transform, so it does not turn or scale with the
        // bone. With the root at (0, 0), a bone at (100, 50), an attachment at x 20 and offset (0,
        // 10), the result is (120, 60); with the bone turned by 90 degrees it is (100, 80).
        const eng::Vec2 local =
            (b.throughAttachment ? bone.localToWorld({b.x, b.y}) : bone.worldPosition()) + rootPos +
            b.offset;
        // Going through world space lets the node hang under any parent, not just under this
        // skeleton.
        node->setPosition(parent->convertToNodeSpace(convertToWorldSpace(local)));

        if (b.followRotation) {
            // Skeleton angles enter negated because they run opposite to node angles.
            float r = -bone.worldRotationX() - rootRotation + b.rotationOffset;
            if (b.throughAttachment) r -= b.rotation;
            // setRotation is relative to the parent, so the parent's world rotation is taken off.
            // Bone 30, root 0, offset 5 and attachment 10 give -35; with own rotation 20 and
            // parent 15 the node gets -30.
            node->setRotation(r + ownRotation - KVUtils::getNodeToWorldRotation(parent));
        }
        // The wanted world scale is divided by the parent's: bone 1.5, root 1, own 0.5 and factor
        // 2 make 1.5, which under a parent of 0.5 becomes 3. If either parent axis is 0 the node
        // keeps its last scale.
        if (b.followScale) {
            const eng::Vec2 parentScale = KVUtils::getNodeToWorldScale(parent);
            float sx = bone.worldScaleX() * rootScaleX * ownScale.x * b.scaleFactor;
            float sy = bone.worldScaleY() * rootScaleY * ownScale.y * b.scaleFactor;
            if (b.throughAttachment) sx *= b.scaleX, sy *= b.scaleY;
            // A parent scaled to nothing shows nothing anyway; no division by zero.
            if (parentScale.x != 0 && parentScale.y != 0)
                node->setScale(sx / parentScale.x, sy / parentScale.y);
        }
    }
}

// ---- bounds --------------------------------------------------------------------------------

eng::Rect KVSkeletonAnimation::contentRectInNode() const {
    // The runtime's box with the node's position and scale taken out again; a mirrored axis
    // gives the same rectangle as the unmirrored one.
    const eng::Rect box = skeletonBoundingBox();
    const float sx = scaleX(), sy = scaleY();
    // A zero scale cannot be divided out, so the bounds come straight from the skeleton.
    if (sx == 0 || sy == 0) return skeletonBounds();
    float x = box.origin.x, y = box.origin.y;
    // On a mirrored axis the box's far edge is the near one in the node's space, so the origin
    // moves there before the sign is turned. Scale -2, position 100 and a box from 60 to 90 give
    // 90 - 100 = -10, then 10 / 2 = 5, with width 15.
    if (sx < 0) x += box.size.width;
    if (sy < 0) y += box.size.height;
    x -= positionX();
    y -= positionY();
    if (sx < 0) x = -x;
    if (sy < 0) y = -y;
    const float ax = std::fabs(sx), ay = std::fabs(sy);
    return {x / ax, y / ay, box.size.width / ax, box.size.height / ay};
}

eng::Rect KVSkeletonAnimation::boundingBox() const {
    // The node-space rectangle has position and scale removed, so the full transform applies each
    // of them once, together with the rotation.
    if (rotationSkewX() != 0) return nodeToParentTransform().apply(contentRectInNode());
    return skeletonBoundingBox();
}

eng::Rect KVSkeletonAnimation::getContentRectInNode() {
    return contentRectInNode();
}

eng::Rect KVSkeletonAnimation::getBoundingBox() {
    return boundingBox();
}

eng::Rect KVSkeletonAnimation::getContentRectInWorld() {
    const eng::Rect box = boundingBox();
    // Without a parent, the parent's space is taken as the world.
    return parent() ? parent()->nodeToWorldTransform().apply(box) : box;
}

eng::Size KVSkeletonAnimation::getContentScaleSize() {
    // Measured in the parent's space, so the node's own scale is included and its ancestors'
    // scales are not.
    return boundingBox().size;
}

// ---- touches -------------------------------------------------------------------------------

void KVSkeletonAnimation::setTouchAbleSize(const eng::Size& size) {
    // The anchor is read once, here: changing it later does not move the rectangle. Size 200 x 100
    // with anchor (0.5, 0) gives (-100, 0, 200, 100).
    const eng::Vec2 a = anchorPoint();
    setCustomizeTouchRect({-size.width * a.x, -size.height * a.y, size.width, size.height}, true);
}
