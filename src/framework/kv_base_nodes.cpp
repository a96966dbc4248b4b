// KVBase: positions, scales and rotations across spaces, following another
// node, and cloning.
#include "engine/color_layer.h"
#include "engine/nine_slice_sprite.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "framework/kv_base.h"
#include "framework/kv_base_extras.h"
#include "platform/kv_utils_nodes.h"

namespace {

const char* const kFollowKey = "KVFollowNode";

// A node's position is given in its parent's space, so the way to world space goes through the
// parent. A node without a parent has its own position taken as the world one. The node itself
// must not be null.
eng::Vec2 worldPositionOf(const eng::Node* n) {
    const eng::Node* parent = n->parent();
    return parent ? parent->convertToWorldSpace(n->position()) : n->position();
}

// Per axis; a zero divisor leaves the value as it is.
eng::Vec2 divided(eng::Vec2 a, eng::Vec2 b) {
    // Each axis is tested alone: {2, 3} divided by {4, 0} gives {0.5, 3}.
    return {b.x != 0 ? a.x / b.x : a.x, b.y != 0 ? a.y / b.y : a.y};
}

// Null stands for the world itself, whose scale of 1 leaves the other operand of divided
// unchanged.
eng::Vec2 worldScaleOf(const eng::Node* n) {
    return n ? KVUtils::getNodeToWorldScale(n) : eng::Vec2{1, 1};
}

// Null stands for the world here too: zero rotation, so subtracting it changes nothing.
eng::Vec2 worldRotationOf(const eng::Node* n) {
    return n ? KVUtils::getNodeToWorldRotationXY(n) : eng::Vec2{0, 0};
}

// The node's place, scale, rotation, visibility and anchor taken by a copy.
void copyPlacement(const eng::Node* from, eng::Node* to) {
    // Z-order and tag are not taken here; cloneSubNodes hands them to addChild.
    to->setPosition(from->position());
    to->setScaleX(from->scaleX());
    to->setScaleY(from->scaleY());
    to->setRotationSkewX(from->rotationSkewX());
    to->setRotationSkewY(from->rotationSkewY());
    to->setVisible(from->isVisible());
    to->setAnchorPoint(from->anchorPoint());
}

// A copy of a plain engine node the clone knows how to copy (sprites, gradient
// and colour layers, nine-slice sprites), or null.
eng::Node* cloneEngineNode(const eng::Node* child) {
    // The first type that matches wins, so a type derived from another one in this list has to be
    // tested before its base, or it would be copied as the base.
    if (const auto* sprite = dynamic_cast<const eng::Sprite*>(child)) {
        // The rectangle and its rotated flag go along with the texture, so a sprite that shows one
        // piece of a larger picture keeps showing that piece.
        eng::Sprite* copy =
            sprite->texture()
                ? eng::Sprite::createWithTexture(sprite->texture(), sprite->textureRect(),
                                                 sprite->isTextureRectRotated())
                : eng::Sprite::create();
        if (!copy) return nullptr;
        copy->setBlendFunc(sprite->blendFunc());
        return copy;
    }
    if (const auto* gradient = dynamic_cast<const eng::GradientLayer*>(child)) {
        eng::GradientLayer* copy = eng::GradientLayer::create(
            eng::Color4B(gradient->startColor(), gradient->startOpacity()),
            eng::Color4B(gradient->endColor(), gradient->endOpacity()), gradient->vector());
        if (!copy) return nullptr;
        // The factory takes only colours and direction, so the size has to follow as a separate
        // step.
        copy->setContentSize(gradient->contentSize());
        return copy;
    }
    if (const auto* layer = dynamic_cast<const eng::ColorLayer*>(child)) {
        eng::ColorLayer* copy =
            eng::ColorLayer::create(eng::Color4B(layer->color(), layer->opacity()),
                                    layer->contentSize().width, layer->contentSize().height);
        return copy;
    }
    if (const auto* nine = dynamic_cast<const eng::NineSliceSprite*>(child)) {
        // The cap insets are passed only together with a frame; without one an empty sprite is
        // made and just its size and its nine-slice switch are copied.
        eng::NineSliceSprite* copy =
            nine->spriteFrame() ? eng::NineSliceSprite::createWithSpriteFrame(nine->spriteFrame(),
                                                                              nine->capInsets())
                                : eng::NineSliceSprite::create();
        if (!copy) return nullptr;
        copy->setPreferredSize(nine->preferredSize());
        copy->setNineSliceEnabled(nine->isNineSliceEnabled());
        return copy;
    }
    return nullptr;
}

} // namespace

// --- geometry ------------------------------------------------------------------

eng::Vec2 KVBase::getPositionWorld() const {
    return worldPositionOf(node_);
}

// Does nothing for a node without a parent, as there is no space to convert the point into.
void KVBase::setPositionWorld(const eng::Vec2& world) {
    if (const eng::Node* parent = node_->parent())
        node_->setPosition(parent->convertToNodeSpace(world));
}

// The position a child of n would need in order to stand where this node stands; cloneToNode uses
// it that way. A null n gives the world position.
eng::Vec2 KVBase::getPositionInNode(const eng::Node* n) const {
    const eng::Vec2 world = getPositionWorld();
    return n ? n->convertToNodeSpace(world) : world;
}

// The opposite direction to getPositionInNode: where n stands, told in the space of this node's
// parent, so the result can go straight to setPosition. A null n answers this node's own position,
// which makes such a call change nothing.
eng::Vec2 KVBase::getPositionFromNode(const eng::Node* n) const {
    if (!n) return node_->position();
    const eng::Vec2 world = worldPositionOf(n);
    const eng::Node* parent = node_->parent();
    return parent ? parent->convertToNodeSpace(world) : world;
}

// Goes by world space, so both nodes need a parent: n is tested here, this node in
// setPositionWorld. Otherwise the node stays where it is.
void KVBase::setPositionFromNode(const eng::Node* n) {
    if (n && n->parent()) setPositionWorld(worldPositionOf(n));
}

// The scale a child of n needs to look as large as this node: a world scale of 2 seen from an n of
// world scale 4 gives 0.5.
eng::Vec2 KVBase::getScaleInNode(const eng::Node* n) const {
    return divided(worldScaleOf(node_), worldScaleOf(n));
}

// The scale this node needs under its own parent to look as large as n: 3 for n and 2 for the
// parent give 1.5.
eng::Vec2 KVBase::getScaleFromNode(const eng::Node* n) const {
    return divided(worldScaleOf(n), worldScaleOf(node_->parent()));
}

float KVBase::getRotationInNode(const eng::Node* n) const {
    return getRotationInNodeXY(n).x;
}

float KVBase::getRotationFromNode(const eng::Node* n) const {
    return getRotationFromNodeXY(n).x;
}

// Angles add up along the tree where scales multiply, hence a difference instead of a ratio: 90 in
// the world seen from an n turned by 30 gives 60.
eng::Vec2 KVBase::getRotationInNodeXY(const eng::Node* n) const {
    return worldRotationOf(node_) - worldRotationOf(n);
}

// Measured against the parent, not this node, so the result can be set as this node's own
// rotation, as followStep does.
eng::Vec2 KVBase::getRotationFromNodeXY(const eng::Node* n) const {
    return worldRotationOf(n) - worldRotationOf(node_->parent());
}

// --- following -----------------------------------------------------------------

void KVBase::followNode(eng::Node* n, const eng::Vec2& offset, bool followScale,
                        bool followRotation) {
    // Nothing followed and nothing to stop: what the extras would keep is never read.
    if (!n && !extras_) return;
    KVBaseExtras& x = makeExtras();
    if (n) {
        // The fixed key lets the unschedule calls here and in followStep reach this same job. The
        // job captures this, so it must not outlive the object.
        node_->schedule([this](float) { followStep(); }, kFollowKey);
        x.followScheduled = true;
    } else if (x.followScheduled) {
        node_->unschedule(kFollowKey);
        x.followScheduled = false;
    }
    // The reference is weak: following does not keep n alive, and followStep finds null once n is
    // gone. A null n passed here clears the target.
    x.following = n;
    x.followOffset = offset;
    x.followScale = followScale;
    x.followRotation = followRotation;
}

// Run by the scheduled job. It reads the target afresh on each call, so a change of either node's
// parent is taken into account at the next step.
void KVBase::followStep() {
    KVBaseExtras& x = makeExtras();
    eng::Node* n = x.following.get();
    if (!n) {
        // The followed node has gone: following ends with it.
        node_->unschedule(kFollowKey);
        x.followScheduled = false;
        return;
    }
    // Only this step is skipped. The job stays scheduled, so following goes on once both nodes run
    // again.
    if (!n->isRunning() || !node_->isRunning()) return;
    // The offset is added after the conversion, so it counts in units of this node's parent's
    // space, not of n's or the world's.
    const eng::Vec2 target = getPositionFromNode(n) + x.followOffset;
    if (target != node_->position()) node_->setPosition(target);
    if (x.followScale) {
        // Dividing by the parent's world scale keeps that scale from being applied twice.
        const eng::Vec2 scale = getScaleFromNode(n);
        if (scale.x != node_->scaleX() || scale.y != node_->scaleY()) {
            node_->setScaleX(scale.x);
            node_->setScaleY(scale.y);
        }
    }
    if (x.followRotation) {
        const eng::Vec2 rotation = getRotationFromNodeXY(n);
        if (rotation.x != node_->rotationSkewX()) node_->setRotationSkewX(rotation.x);
        if (rotation.y != node_->rotationSkewY()) node_->setRotationSkewY(rotation.y);
    }
}

// --- cloning -------------------------------------------------------------------

KVBase* KVBase::cloneToNode(eng::Node* n, int zOrder, bool copyTouch, bool cloneEngineChildren) {
    // Placement is overwritten below with this node's place, rotation and scale as seen from n, so
    // the copy appears over its source. Without n the copy is returned as clone made it, and the
    // caller has to add it somewhere.
    KVBase* copy = clone(copyTouch, cloneEngineChildren);
    if (!copy || !n) return copy;
    eng::Node* node = copy->nodeInstance();
    // These getters run on the source, which is still in its tree; the copy has not been added to
    // n yet.
    node->setPosition(getPositionInNode(n));
    node->setRotation(getRotationInNode(n));
    const eng::Vec2 scale = getScaleInNode(n);
    node->setScaleX(scale.x);
    node->setScaleY(scale.y);
    n->addChild(node, zOrder == kKeepZOrder ? node_->localZOrder() : zOrder);
    return copy;
}

void KVBase::cloneSubNodes(const eng::Node* from, eng::Node* to, bool copyTouch,
                           bool cloneEngineChildren) {
    if (!from || !to) return;
    // The list is taken by value, so adding copies does not disturb the loop even when from and to
    // are the same node.
    const eng::RefVector<eng::Node> children = from->children();
    for (const auto& child : children) {
        eng::Node* copy = nullptr;
        // cloneEngineChildren decides only about plain engine nodes; a KV child is cloned either
        // way, and its own clone call answers for what lies below it. An engine child is copied
        // without its children. A child that yields no copy is left out.
        if (KVBase* kv = convertToKVBase(child.get())) {
            if (KVBase* c = kv->clone(copyTouch, cloneEngineChildren)) copy = c->nodeInstance();
        } else if (cloneEngineChildren) {
            copy = cloneEngineNode(child.get());
            if (copy) copyPlacement(child.get(), copy);
        }
        if (copy) to->addChild(copy, child->localZOrder(), child->tag());
    }
}

void KVBase::copyProperties(const KVBase* src, KVBase* dst, bool copyTouch) {
    if (!src || !dst || src == dst) return;
    const eng::Node* from = src->node_;
    eng::Node* to = dst->node_;
    to->setScaleX(from->scaleX());
    to->setScaleY(from->scaleY());
    to->setRotationSkewX(from->rotationSkewX());
    to->setRotationSkewY(from->rotationSkewY());
    to->setAnchorPoint(from->anchorPoint());
    to->setPosition(from->position());
    to->setVisible(from->isVisible());
    to->setName(from->name());
    // A source without extras answers the shared defaults. setExtra then makes no extras on dst
    // for callbacks that are empty, but where dst already has extras, an empty callback replaces
    // the one it held.
    const KVBaseExtras& cold = src->extras();
    if (copyTouch) {
        dst->setExtra(&KVBaseExtras::onTouchAble, cold.onTouchAble);
        dst->setExtra(&KVBaseExtras::onClick, cold.onClick);
        dst->setExtra(&KVBaseExtras::onDoubleClick, cold.onDoubleClick);
        dst->setExtra(&KVBaseExtras::onMoveEnded, cold.onMoveEnded);
        dst->setExtra(&KVBaseExtras::onTouchEnded, cold.onTouchEnded);
        dst->setExtra(&KVBaseExtras::onMoving, cold.onMoving);
        dst->setExtra(&KVBaseExtras::onWillMoveTo, cold.onWillMoveTo);
        dst->setMoveAble(src->moveAble_);
        dst->setHorizontalMove(src->getHorizontalMove());
        dst->setVerticalMove(src->getVerticalMove());
        dst->setClickAble(src->clickAble_);
        dst->setTouchPriority(src->touchPriority_);
        dst->setTouchSwallowsTouches(src->touchSwallowsTouches_);
        dst->setMoveEffect(src->getMoveEffect());
        dst->setClickEffect(src->getClickEffect());
        dst->setEffectColor(src->getEffectColor());
        dst->setEffectOpacity(src->getEffectOpacity());
        dst->setEffectColorEnabled(src->getEffectColorEnabled());
        dst->setEffectOpacityEnabled(src->getEffectOpacityEnabled());
    }
    // Copied whatever copyTouch says, and only when src has one; otherwise dst keeps its own.
    if (cold.customTouchRect)
        dst->setCustomizeTouchRect(*cold.customTouchRect, cold.customTouchRectInNodeSpace);
    if (cold.selectedSuffix) {
        // These are written before setIsSelected below, so the suffix and file name are in place
        // when the selected state changes. The async flag is cleared whatever src holds.
        KVBaseExtras& copied = dst->makeExtras();
        copied.selectedSuffix = cold.selectedSuffix;
        copied.selectedFileName = cold.selectedFileName;
        copied.selectedAsync = false;
    }
    dst->setIsSelected(src->isSelected_);
    if (copyTouch) {
        // Plain field writes trigger nothing, so the touch listener is asked for by hand below
        // when dst is already running.
        dst->zoomAble_ = src->zoomAble_;
        dst->setZoomMinScale(src->getZoomMinScale());
        dst->setZoomMaxScale(src->getZoomMaxScale());
        dst->rotateAble_ = src->rotateAble_;
        // Set after setIsSelected, so copying the selected state cannot call src's handler through
        // dst.
        dst->setExtra(&KVBaseExtras::onSelected, src->extras().onSelected);
        if ((dst->zoomAble_ || dst->rotateAble_) && to->isRunning())
            dst->autoAddTouchEventListener();
    }
    dst->setEnabled(src->isEnabled(), false);
    dst->setInvisibleTouchAble(src->invisibleTouchAble_);
    dst->setRelativeMove(src->relativeMove_);
    dst->setUserTag(src->userTag_);
}
