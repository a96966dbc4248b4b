/*
 * Draws children through a mask by bracketing them with commands: begin the mask, draw the
 * stencil, end the mask, draw the children, pop the mask. The stencil is held by reference but is
 * not in the child list, so the life-cycle overrides pass their calls on to it by hand. On the way
 * in this node goes first, on the way out the stencil does.
 */
#include "engine/clipping_node.h"

#include "engine/render_context.h"
#include "engine/renderer.h"

namespace eng {

ClippingNode* ClippingNode::create() {
    return createNode<ClippingNode>();
}

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* node = create();
    if (node) node->setStencil(stencil);
    return node;
}

// On a running node the old stencil gets both exit calls before it is let go, and the new one is
// brought to the stage this node has reached: it hears of a finished transition only if this
// node's has finished.
void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_.get()) return;
    if (stencil_ && isRunning()) {
        stencil_->onExitTransitionDidStart();
        stencil_->onExit();
    }
    stencil_ = stencil;
    if (stencil_ && isRunning()) {
        stencil_->onEnter();
        if (isTransitionFinished()) stencil_->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentToWorld,
                         uint32_t parentFlags) {
    if (!isVisible()) return;
    if (!stencil_ || !stencil_->isVisible()) {
        if (inverted_) Node::visit(renderer, parentToWorld, parentFlags);
        return;
    }
    const uint32_t flags = processParentFlags(parentToWorld, parentFlags);
    const float z = globalZOrder();
    const float threshold = alphaThreshold_;
    const bool inverted = inverted_;
    // The lambda holds copies of the settings, so it does not depend on the node's later state.
    renderer.addCustom(z, [threshold, inverted](RenderContext& context) {
        context.beginClipMask(threshold, inverted);
    });
    // The stencil is placed by this node's own transform, and the added flag marks that transform
    // as changed on each visit.
    stencil_->visit(renderer, visitTransform(), flags | kFlagTransformDirty);
    renderer.addCustom(z, [](RenderContext& context) { context.endClipMask(); });
    // The children (and this node) as usual, inside the mask.
    Node::visit(renderer, parentToWorld, flags);
    renderer.addCustom(z, [](RenderContext& context) { context.popClipMask(); });
}

} // namespace eng
