/*
 * Treats a layer as a group: texture loading and bounds are gathered from those children that are
 * framework nodes, and other children are skipped. When clipping is on, drawing is bracketed by
 * two renderer commands: one narrows the scissor box before the layer's content, the other puts
 * back what the first one found. The commands run after visit has queued them, so they share a
 * record held by shared pointer, through which the layer also reports the last box used. World
 * bounds come from the children, with the layer's own size as the fallback.
 */
#include "framework/kv_layer.h"

#include "engine/render_context.h"
#include "engine/renderer.h"

#include <algorithm>

// Filled in two stages: visit sets worldRect, then the opening command stores the scissor state it
// finds and the box it applies. The closing command needs outer and outerEnabled, and
// getScreenClipRect reads applied.
struct KVLayer::ClipPass {
    eng::Rect worldRect;
    bool outerEnabled = false;
    eng::ScissorBox outer;
    eng::ScissorBox applied;
};

namespace {

// The overlap of two boxes; an empty box (nothing drawn) when they do not meet.
eng::ScissorBox overlap(const eng::ScissorBox& a, const eng::ScissorBox& b) {
    // For {0, 0, 100, 100} and {80, 50, 100, 100} the corners are 80, 50 and 100, 100, which gives
    // {80, 50, 20, 50}.
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width);
    const int y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

KVLayer::KVLayer() : KVBase(*this, KVInstanceTypeLayer) {}

KVLayer* KVLayer::create() {
    return eng::createNode<KVLayer>();
}

bool KVLayer::init() {
    if (!eng::Layer::init()) return false;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// --- textures --------------------------------------------------------------------

void KVLayer::spriteTexture(bool load, bool async) {
    setVisible(load);
    // Walks a copy of the list, so a child may add or remove siblings while it loads or unloads.
    const eng::RefVector<eng::Node> children = this->children();
    for (const auto& child : children) {
        KVBase* kv = convertToKVBase(child.get());
        if (!kv) continue;
        if (load)
            kv->loadSpriteTexture(async);
        else
            kv->unloadSpriteTexture();
    }
}

void KVLayer::loadSpriteTexture(bool async) {
    spriteTexture(true, async);
}

void KVLayer::unloadSpriteTexture() {
    spriteTexture(false, false);
}

void KVLayer::loadSpriteTextureAddSuffix(const std::string& suffix, const std::string& text,
                                         bool async) {
    // Unlike loadSpriteTexture, this leaves the layer's visibility as it is.
    const eng::RefVector<eng::Node> children = this->children();
    for (const auto& child : children)
        if (KVBase* kv = convertToKVBase(child.get()))
            kv->loadSpriteTextureAddSuffix(suffix, text, async);
}

void KVLayer::loadSpriteTextureRemoveSuffix(const std::string& suffix, bool async) {
    const eng::RefVector<eng::Node> children = this->children();
    for (const auto& child : children)
        if (KVBase* kv = convertToKVBase(child.get()))
            kv->loadSpriteTextureRemoveSuffix(suffix, async);
}

// --- rectangles --------------------------------------------------------------------

void KVLayer::initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY) {
    (void)minX;
    (void)minY;
    (void)maxX;
    (void)maxY;
}

eng::Rect KVLayer::getContentRectInWorld() {
    float minX = 99999, minY = 99999, maxX = -99999, maxY = -99999;
    initContentRectInWorldEdge(&minX, &minY, &maxX, &maxY);
    const eng::RefVector<eng::Node> children = this->children();
    for (const auto& child : children) {
        KVBase* kv = convertToKVBase(child.get());
        if (!kv) continue;
        const eng::Rect r = kv->getContentRectInWorld();
        minX = std::min(minX, r.minX());
        minY = std::min(minY, r.minY());
        maxX = std::max(maxX, r.maxX());
        maxY = std::max(maxY, r.maxY());
    }
    // minX still at its start value is taken to mean that neither a child nor the subclass hook
    // set a bound; the layer's own rectangle then replaces the inverted one.
    if (minX == 99999) return getSelfRectInWorld();
    return {minX, minY, maxX - minX, maxY - minY};
}

eng::Rect KVLayer::getContentRectInNode() {
    return worldToNodeTransform().apply(getContentRectInWorld());
}

eng::Size KVLayer::getContentScaleSize() {
    // Measured in world space, so the scaling of the layer and its ancestors is included.
    return getContentRectInWorld().size;
}

eng::Rect KVLayer::getSelfRectInNode() {
    return {{0, 0}, contentSize()};
}

eng::Rect KVLayer::getSelfRectInWorld() {
    return nodeToWorldTransform().apply(getSelfRectInNode());
}

KVBase* KVLayer::clone(bool copyTouch, bool cloneEngineChildren) {
    KVLayer* copy = create();
    if (!copy) return nullptr;
    copy->setContentSize(contentSize());
    copy->setIgnoreAnchorPointForPosition(isIgnoreAnchorPointForPosition());
    KVBase::copyProperties(this, copy, copyTouch);
    // Asked for only when the source has one, because getProtectedNode on the copy creates the
    // node.
    if (protectedNode_)
        cloneSubNodes(protectedNode_.get(), copy->getProtectedNode(), copyTouch,
                      cloneEngineChildren);
    cloneSubNodes(this, copy, copyTouch, cloneEngineChildren);
    return copy;
}

// --- clipping ----------------------------------------------------------------------

void KVLayer::setClipArea(const eng::Rect& rect, bool inParentSpace) {
    clipArea_ = rect;
    clipInParentSpace_ = inParentSpace;
    clipEnabled_ = true;
}

eng::Rect KVLayer::getScreenClipRect() const {
    // Empty until a visit with clipping on; after clipping is turned off it keeps giving the last
    // record's box.
    if (!lastClip_) return {};
    const eng::ScissorBox& b = lastClip_->applied;
    return {float(b.x), float(b.y), float(b.width), float(b.height)};
}

// --- protected node and engine hooks ---------------------------------------------

eng::Node* KVLayer::getProtectedNode() {
    return kvframework::ensureProtectedNode(this, protectedNode_);
}

void KVLayer::onEnter() {
    doOnEnter();
    eng::Layer::onEnter();
}

void KVLayer::onExit() {
    doOnExit();
    eng::Layer::onExit();
}

void KVLayer::visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
                    uint32_t parentFlags) {
    if (!isVisible()) return;
    const uint32_t flags = processParentFlags(parentToWorld, parentFlags);
    std::shared_ptr<ClipPass> clip;
    if (clipEnabled_) {
        // The area in world points now; the commands turn it into the pixels of
        // whatever target they draw into (the frame, or a capture's texture).
        clip = std::make_shared<ClipPass>();
        const eng::AffineTransform& toWorld = clipInParentSpace_ ? parentToWorld : visitTransform();
        clip->worldRect = toWorld.apply(clipArea_);
        lastClip_ = clip;
        // The lambda captures the record and not the layer, so the record stays valid even if the
        // layer is destroyed before the command runs.
        renderer.addCustom(globalZOrder(), [clip](eng::RenderContext& context) {
            clip->outerEnabled = context.isScissorEnabled();
            clip->outer = context.scissorBox();
            eng::ScissorBox box = context.scissorBoxForPoints(clip->worldRect);
            // An enclosing clip must keep its effect, so the new box may only shrink the outer
            // one.
            if (clip->outerEnabled) box = overlap(box, clip->outer);
            clip->applied = box;
            context.setScissorEnabled(true);
            context.setScissorBox(box);
        });
    }
    kvframework::visitAroundProtectedNode(this, protectedNode_.get(), renderer, flags,
                                          [&] { draw(renderer, visitTransform(), flags); });
    // Tests the record and not clipEnabled_, which a child's visit could change in between; each
    // opening command thus gets its closing one.
    if (clip) {
        renderer.addCustom(globalZOrder(), [clip](eng::RenderContext& context) {
            if (clip->outerEnabled)
                context.setScissorBox(clip->outer);
            else
                context.setScissorEnabled(false);
        });
    }
}

void KVLayer::removeAllChildrenWithCleanup(bool cleanup) {
    kvframework::removeChildrenKeeping(this, protectedNode_.get(), cleanup);
}
