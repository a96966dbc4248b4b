#include "engine/node.h"

#include "engine/action.h"
#include "engine/action_manager.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/touch.h"
#include "engine/tree_guard.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace eng {

namespace {

uint64_t g_orderOfArrival = 1;
Vec2 g_parallaxVisitOffset;

Scheduler& scheduler() {
    return Director::instance().scheduler();
}
ActionManager& actionManager() {
    return Director::instance().actionManager();
}
EventDispatcher& dispatcher() {
    return Director::instance().eventDispatcher();
}

// Scratch space for visit: children are copied here so a child removed during
// the walk does not disturb the loop (its destruction waits for the guard).
std::vector<Node*>& visitScratch() {
    thread_local std::vector<Node*> scratch;
    return scratch;
}

// The fields a visit reads are in the first two cache lines of a node.
inline void prefetchNode(const Node* node) {
    __builtin_prefetch(node);
    __builtin_prefetch(reinterpret_cast<const char*>(node) + 64);
}

} // namespace

Node* Node::create() {
    return createNode<Node>();
}

Node::Node() = default;

Node::~Node() {
    // Children outlive their parent only when someone else holds them.
    for (auto& child : children_)
        child->parent_ = nullptr;
    // Nodes built on a worker thread and never scheduled or listened to do not
    // touch the engine thread's scheduler and dispatcher here.
    Director& director = Director::instance();
    if (everScheduled_) director.scheduler().unscheduleAllForTarget(this);
    if (eventListenerCount_ > 0) director.eventDispatcher().removeListenersForNode(this);
    setOpacityAdrift(false);
    setColorAdrift(false);
}

// --- tree ------------------------------------------------------------------

void Node::addChild(Node* child) {
    addChild(child, child ? child->localZOrder_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) return;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    child->tag_ = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
    if (child == this) {
        ENG_ERROR("engine", "a node cannot be its own child");
        return;
    }
    if (child->parent_) {
        ENG_ERROR("engine", "addChild: the node already has a parent (%p)", (void*)child->parent_);
        return;
    }
    for (Node* p = parent_; p; p = p->parent_) {
        if (p == child) {
            ENG_ERROR("engine", "addChild: adding an ancestor would make a cycle");
            return;
        }
    }
    children_.emplace_back(child);
    reorderChildDirty_ = true;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = g_orderOfArrival++;
    child->parent_ = this;
    child->markTransformDirty();
    child->updateCascadeOpacity();
    child->updateCascadeColor();
    if (running_) {
        child->onEnter();
        // A node added after the scene's transition ended gets that call at once.
        if (transitionFinished_ && child->parent_ == this) child->onEnterTransitionDidFinish();
    }
}

Node* Node::childByTag(int tag) const {
    for (const auto& child : children_)
        if (child->tag_ == tag) return child.get();
    return nullptr;
}

Node* Node::childByName(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (const auto& child : children_)
        if (child->name_ == name) return child.get();
    return nullptr;
}

Scene* Node::scene() const {
    const Node* n = this;
    while (n->parent_)
        n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) detachChild(static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = childByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = childByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!children_.empty())
        detachChild(children_.size() - 1, cleanup);
}

void Node::detachChild(size_t index, bool cleanup) {
    RefPtr<Node> child = children_[index];
    // Exit while still attached, as the node's own onExit may look at its parent.
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The exit callbacks may have moved things around; find the child again.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    child->parent_ = nullptr;
    if (TreeWalkGuard::active()) {
        child->retain();
        TreeWalkGuard::deferRelease(child.get());
    }
    children_.erase(it);
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    reorderChildDirty_ = true;
    child->orderOfArrival_ = g_orderOfArrival++;
    child->localZOrder_ = localZOrder;
}

void Node::sortAllChildren() {
    if (!reorderChildDirty_) return;
    std::sort(children_.begin(), children_.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    reorderChildDirty_ = false;
}

// --- geometry --------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    if (position_ == position) return;
    position_ = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchorPoint_ == anchor) return;
    anchorPoint_ = anchor;
    anchorPointInPoints_ = {contentSize_.width * anchor.x, contentSize_.height * anchor.y};
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignoreAnchorPointForPosition_ == ignore) return;
    ignoreAnchorPointForPosition_ = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (contentSize_ == size) return;
    contentSize_ = size;
    anchorPointInPoints_ = {size.width * anchorPoint_.x, size.height * anchorPoint_.y};
    contentSizeDirty_ = true;
    markTransformDirty();
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    if (scaleX_ == scaleX && scaleY_ == scaleY) return;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) {
    setScale(scaleX, scaleY_);
}
void Node::setScaleY(float scaleY) {
    setScale(scaleX_, scaleY);
}

void Node::setRotation(float degrees) {
    if (rotationX_ == degrees && rotationY_ == degrees) return;
    rotationX_ = rotationY_ = degrees;
    markTransformDirty();
}

void Node::setRotationSkewX(float degrees) {
    if (rotationX_ == degrees) return;
    rotationX_ = degrees;
    markTransformDirty();
}

void Node::setRotationSkewY(float degrees) {
    if (rotationY_ == degrees) return;
    rotationY_ = degrees;
    markTransformDirty();
}

void Node::setSkewX(float degrees) {
    if (skewX_ == degrees) return;
    skewX_ = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    if (skewY_ == degrees) return;
    skewY_ = degrees;
    markTransformDirty();
}

void Node::setLocalZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        localZOrder_ = z;
}

void Node::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    // Hidden nodes are not visited, so their world transform goes stale.
    if (visible) markTransformDirty();
}

void Node::setVisitOffset(const Vec2& offset) {
    if (visitOffset_ == offset) return;
    visitOffset_ = offset;
    transformUpdated_ = true;
}

const Vec2& Node::parallaxVisitOffset() {
    return g_parallaxVisitOffset;
}
void Node::setParallaxVisitOffset(const Vec2& offset) {
    g_parallaxVisitOffset = offset;
}

void Node::setCameraMask(unsigned short mask, bool applyChildren) {
    cameraMask_ = mask;
    if (applyChildren)
        for (auto& child : children_)
            child->setCameraMask(mask, true);
}

// --- transforms ------------------------------------------------------------

const AffineTransform& Node::computeNodeToParentTransform() const {
    float x = position_.x, y = position_.y;
    if (ignoreAnchorPointForPosition_) {
        x += anchorPointInPoints_.x;
        y += anchorPointInPoints_.y;
    }
    // Rotation is clockwise, so the angles are negated for the usual matrix.
    float cx = 1, sx = 0, cy = 1, sy = 0;
    if (rotationX_ != 0 || rotationY_ != 0) {
        float radiansX = -degreesToRadians(rotationX_);
        cx = std::cos(radiansX);
        sx = std::sin(radiansX);
        if (rotationY_ == rotationX_) { // a plain rotation: one angle
            cy = cx;
            sy = sx;
        } else {
            float radiansY = -degreesToRadians(rotationY_);
            cy = std::cos(radiansY);
            sy = std::sin(radiansY);
        }
    }
    bool needsSkew = skewX_ != 0 || skewY_ != 0;
    const Vec2& ap = anchorPointInPoints_;
    // Moving the anchor to the origin folds into the translation unless a shear
    // follows, which must apply around the anchor as well.
    if (!needsSkew && (ap.x != 0 || ap.y != 0)) {
        x += cy * -ap.x * scaleX_ + -sx * -ap.y * scaleY_;
        y += sy * -ap.x * scaleX_ + cx * -ap.y * scaleY_;
    }
    transform_ = {cy * scaleX_, sy * scaleX_, -sx * scaleY_, cx * scaleY_, x, y};
    if (needsSkew) {
        AffineTransform shear{
            1, std::tan(degreesToRadians(skewY_)), std::tan(degreesToRadians(skewX_)), 1, 0, 0};
        transform_ = transform_ * shear;
        if (ap.x != 0 || ap.y != 0)
            transform_ = transform_ * AffineTransform::translation(-ap.x, -ap.y);
    }
    transformDirty_ = false;
    return transform_;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - anchorPointInPoints_;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + anchorPointInPoints_);
}

Vec2 Node::convertTouchToNodeSpace(const Touch& touch) const {
    return convertToNodeSpace(touch.location());
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch& touch) const {
    return convertToNodeSpaceAR(touch.location());
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().apply(Rect{0, 0, contentSize_.width, contentSize_.height});
}

// --- colour and opacity ----------------------------------------------------

// A child's displayed values follow from its own and what its parent shows (its
// displayed values when cascading, white and opaque otherwise), and every change
// of a node's displayed values goes on down, so a node whose displayed value comes
// out as it was has children that are right already: the walk stops there.
// Switching cascading off is the one exception: the node shows its own values,
// whatever its parent shows, until a walk reaches it again. While any such node is
// about (counted process-wide, as workers build nodes too), every walk goes all
// the way down, as a walk that stops early might not reach it.
namespace {
std::atomic<int> g_opacityAdrift{0};
std::atomic<int> g_colorAdrift{0};
} // namespace

void Node::setOpacityAdrift(bool adrift) {
    if (opacityAdrift_ == adrift) return;
    opacityAdrift_ = adrift;
    g_opacityAdrift.fetch_add(adrift ? 1 : -1, std::memory_order_relaxed);
}

void Node::setColorAdrift(bool adrift) {
    if (colorAdrift_ == adrift) return;
    colorAdrift_ = adrift;
    g_colorAdrift.fetch_add(adrift ? 1 : -1, std::memory_order_relaxed);
}

void Node::setOpacity(uint8_t opacity) {
    realOpacity_ = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    const auto displayed = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
    if (opacityAdrift_) setOpacityAdrift(false);
    if (displayed == displayedOpacity_) {
        if (g_opacityAdrift.load(std::memory_order_relaxed) == 0) return;
    } else {
        displayedOpacity_ = displayed;
        displayedColorChanged();
    }
    if (cascadeOpacity_)
        for (auto& child : children_)
            child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    if (parent_ && parent_->cascadeOpacity_) parentOpacity = parent_->displayedOpacity_;
    updateDisplayedOpacity(parentOpacity);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacity_ == enabled) return;
    cascadeOpacity_ = enabled;
    if (!enabled) {
        disableCascadeOpacity();
        return;
    }
    const uint8_t before = displayedOpacity_;
    updateCascadeOpacity();
    // Unchanged, it may not have gone down; the children showed their own opacity.
    if (displayedOpacity_ == before)
        for (auto& child : children_)
            child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::disableCascadeOpacity() {
    if (displayedOpacity_ != realOpacity_) {
        displayedOpacity_ = realOpacity_;
        displayedColorChanged();
    }
    if (parent_ && parent_->cascadeOpacity_ &&
        realOpacity_ * parent_->displayedOpacity_ / 255 != realOpacity_)
        setOpacityAdrift(true);
    for (auto& child : children_)
        child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color) {
    realColor_ = color;
    updateCascadeColor();
}

namespace {
Color3B tinted(const Color3B& color, const Color3B& by) {
    return {static_cast<uint8_t>(color.r * by.r / 255), static_cast<uint8_t>(color.g * by.g / 255),
            static_cast<uint8_t>(color.b * by.b / 255)};
}
} // namespace

void Node::updateDisplayedColor(const Color3B& parentColor) {
    const Color3B displayed = tinted(realColor_, parentColor);
    if (colorAdrift_) setColorAdrift(false);
    if (displayed == displayedColor_) {
        if (g_colorAdrift.load(std::memory_order_relaxed) == 0) return;
    } else {
        displayedColor_ = displayed;
        displayedColorChanged();
    }
    if (cascadeColor_)
        for (auto& child : children_)
            child->updateDisplayedColor(displayedColor_);
}

void Node::updateCascadeColor() {
    Color3B parentColor = Color3B::white();
    if (parent_ && parent_->cascadeColor_) parentColor = parent_->displayedColor_;
    updateDisplayedColor(parentColor);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColor_ == enabled) return;
    cascadeColor_ = enabled;
    if (!enabled) {
        disableCascadeColor();
        return;
    }
    const Color3B before = displayedColor_;
    updateCascadeColor();
    // Unchanged, it may not have gone down; the children showed their own colour.
    if (displayedColor_ == before)
        for (auto& child : children_)
            child->updateDisplayedColor(displayedColor_);
}

void Node::disableCascadeColor() {
    if (!(displayedColor_ == realColor_)) {
        displayedColor_ = realColor_;
        displayedColorChanged();
    }
    if (parent_ && parent_->cascadeColor_ &&
        !(tinted(realColor_, parent_->displayedColor_) == realColor_))
        setColorAdrift(true);
    for (auto& child : children_)
        child->updateDisplayedColor(Color3B::white());
}

// --- drawing ---------------------------------------------------------------

// Inlined into visit: it runs for every node of every frame.
inline __attribute__((always_inline)) uint32_t
Node::updateVisitFlags(const AffineTransform& parentToWorld, uint32_t parentFlags) {
    uint32_t flags = parentFlags;
    if (transformUpdated_) flags |= kFlagTransformDirty;
    if (contentSizeDirty_) flags |= kFlagContentSizeDirty;
    if (flags & kFlagTransformDirty) {
        const AffineTransform& local = nodeToParentTransform();
        if (visitOffset_.x != 0 || visitOffset_.y != 0)
            modelView_ = parentToWorld *
                         AffineTransform::translation(visitOffset_.x, visitOffset_.y) * local;
        else
            modelView_ = parentToWorld * local;
    }
    // Written only when set: most nodes are clean, and their lines stay clean too.
    if (transformUpdated_) transformUpdated_ = false;
    if (contentSizeDirty_) contentSizeDirty_ = false;
    return flags;
}

uint32_t Node::processParentFlags(const AffineTransform& parentToWorld, uint32_t parentFlags) {
    return updateVisitFlags(parentToWorld, parentFlags);
}

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) {
    if (!visible_) return;
    const uint32_t flags = updateVisitFlags(parentToWorld, parentFlags);
    // Most nodes are leaves: their path stays short, the walk over children is apart.
    if (children_.empty())
        draw(renderer, modelView_, flags);
    else
        visitChildren(renderer, flags);
}

__attribute__((noinline)) void Node::visitChildren(Renderer& renderer, uint32_t flags) {
    TreeWalkGuard guard;
    sortAllChildren();
    std::vector<Node*>& scratch = visitScratch();
    const size_t begin = scratch.size();
    for (auto& child : children_)
        scratch.push_back(child.get());
    const size_t end = scratch.size();
    // Children sit wherever they were allocated; asking for the next few ahead
    // of time hides most of the memory latency of a wide tree.
    constexpr size_t kAhead = 6;
    for (size_t k = begin; k < end && k < begin + kAhead; ++k)
        prefetchNode(scratch[k]);
    auto visitChild = [&](size_t i) {
        if (i + kAhead < end) prefetchNode(scratch[i + kAhead]);
        Node* child = scratch[i];
        // A child taken out during the walk is skipped.
        if (child->parent_ == this) child->visit(renderer, modelView_, flags);
    };
    // The scratch may grow meanwhile, so entries are read by index.
    size_t i = begin;
    for (; i < end && scratch[i]->localZOrder_ < 0; ++i)
        visitChild(i);
    draw(renderer, modelView_, flags);
    for (; i < end; ++i)
        visitChild(i);
    scratch.resize(begin);
}

void Node::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) {
    (void)renderer;
    (void)nodeToWorld;
    (void)flags;
}

// --- life cycle ------------------------------------------------------------

namespace {

// Life-cycle calls go to a snapshot of the children: a child's handler may add
// or remove siblings.
template <class Fn>
void forEachChild(const RefVector<Node>& children, Fn&& fn) {
    if (children.empty()) return;
    RefVector<Node> snapshot = children;
    for (auto& child : snapshot)
        fn(child.get());
}

} // namespace

void Node::onEnter() {
    transitionFinished_ = false;
    running_ = true;
    forEachChild(children_, [this](Node* child) {
        if (child->parent_ == this && !child->running_) child->onEnter();
    });
    resume();
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    forEachChild(children_, [this](Node* child) {
        if (child->parent_ == this && child->running_) child->onEnterTransitionDidFinish();
    });
}

void Node::onExitTransitionDidStart() {
    forEachChild(children_, [this](Node* child) {
        if (child->parent_ == this) child->onExitTransitionDidStart();
    });
}

void Node::onExit() {
    pause();
    running_ = false;
    forEachChild(children_, [this](Node* child) {
        if (child->parent_ == this && child->running_) child->onExit();
    });
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChild(children_, [](Node* child) { child->cleanup(); });
}

void Node::pause() {
    scheduler().pauseTarget(this);
    actionManager().pauseTarget(this);
    if (eventListenerCount_ > 0) dispatcher().pauseListenersForNode(this);
}

void Node::resume() {
    scheduler().resumeTarget(this);
    actionManager().resumeTarget(this);
    if (eventListenerCount_ > 0) dispatcher().resumeListenersForNode(this);
}

// --- actions ---------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    actionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAction(Action* action) {
    actionManager().removeAction(action);
}
void Node::stopActionByTag(int tag) {
    actionManager().removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
    actionManager().removeAllActionsByTag(tag, this);
}
void Node::stopAllActions() {
    actionManager().removeAllActionsFromTarget(this);
}
Action* Node::actionByTag(int tag) const {
    return actionManager().actionByTag(tag, this);
}
size_t Node::numberOfRunningActions() const {
    return actionManager().numberOfRunningActions(this);
}
size_t Node::numberOfRunningActionsByTag(int tag) const {
    return actionManager().numberOfRunningActionsByTag(this, tag);
}

// --- scheduling ------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) {
    everScheduled_ = true;
    scheduler().scheduleUpdate(
        this, priority, [this](float dt) { update(dt); }, !running_);
}

void Node::unscheduleUpdate() {
    scheduler().unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> job, const std::string& key) {
    schedule(std::move(job), 0.0f, kRepeatForever, 0.0f, key);
}

void Node::schedule(std::function<void(float)> job, float interval, const std::string& key) {
    schedule(std::move(job), interval, kRepeatForever, 0.0f, key);
}

void Node::schedule(std::function<void(float)> job, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    everScheduled_ = true;
    scheduler().schedule(this, key, std::move(job), interval, repeat, delay, !running_);
}

void Node::scheduleOnce(std::function<void(float)> job, float delay, const std::string& key) {
    schedule(std::move(job), 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    scheduler().unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler().isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() {
    scheduler().unscheduleAllForTarget(this);
}

} // namespace eng
