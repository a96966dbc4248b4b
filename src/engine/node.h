#pragma once
// The scene-graph node: geometry, ordered children, colour and opacity with
// cascading, the enter/exit life cycle, and the hooks to actions, the scheduler
// and event listeners. Drawing is done by subclasses through visit/draw; the
// draw list itself belongs to the renderer, which Node only passes along.
#include "engine/math.h"
#include "engine/ref.h"

#include <cstdint>
#include <functional>
#include <string>

namespace eng {

class Renderer;
class Action;
class Scene;
class Touch;

// Bits handed down the visit so children know what changed above them.
enum NodeFlags : uint32_t {
    kFlagTransformDirty = 1u << 0,
    kFlagContentSizeDirty = 1u << 1,
};

constexpr int kInvalidTag = -1;

// A part that a layer above mixes into its node classes, as a second base beside
// the node. The node knows its part, so that layer finds it without a cross cast
// (those walk the whole class graph and compare type names: far too slow for
// every node of a layout). One layer owns the slot; its part sets itself on
// construction and clears itself on destruction.
class NodePart {
  protected:
    NodePart() = default;
    ~NodePart() = default;
};

class Node : public Ref {
  public:
    static Node* create();
    // Subclasses put their set-up here; create functions call it once.
    virtual bool init() { return true; }

    // --- tree ---------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);

    Node* parent() const { return parent_; }
    const RefVector<Node>& children() const { return children_; }
    size_t childrenCount() const { return children_.size(); }
    // Room for `count` children in all, so adding that many does not grow the
    // list step by step (a reader that knows how many are coming). Changes
    // neither the children nor their order.
    void reserveChildren(size_t count) { children_.reserve(count); }
    // Direct children only; null when none matches.
    Node* childByTag(int tag) const;
    Node* childByName(const std::string& name) const;
    template <class T>
    T* childByName(const std::string& name) const {
        return dynamic_cast<T*>(childByName(name));
    }
    // The scene this node belongs to, or null.
    Scene* scene() const;

    // Removal detaches at once; with cleanup the node also loses its actions and jobs.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    // Children sort by local z-order, ties kept in order of arrival (a z-order
    // change counts as a new arrival, as the engine always did).
    void reorderChild(Node* child, int localZOrder);
    void sortAllChildren();

    // --- identity -----------------------------------------------------------
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    void* userData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }
    // Retained while held.
    Ref* userObject() const { return userObject_.get(); }
    void setUserObject(Ref* object) { userObject_ = object; }
    // The mixed-in part of this very object, or null (see NodePart).
    NodePart* part() const { return part_; }
    void setPart(NodePart* part) { part_ = part; }
    // Keyframe timelines drive the nodes whose action tag equals theirs (0: none).
    int actionTag() const { return actionTag_; }
    void setActionTag(int tag) { actionTag_ = tag; }
    // A node whose subtree is animated by timelines of its own (a nested layout):
    // binding a timeline reaches the node itself but nothing below it.
    bool isTimelineBoundary() const { return timelineBoundary_; }
    void setTimelineBoundary(bool boundary) { timelineBoundary_ = boundary; }

    // --- geometry -----------------------------------------------------------
    const Vec2& position() const { return position_; }
    float positionX() const { return position_.x; }
    float positionY() const { return position_.y; }
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }

    const Vec2& anchorPoint() const { return anchorPoint_; }
    const Vec2& anchorPointInPoints() const { return anchorPointInPoints_; }
    virtual void setAnchorPoint(const Vec2& anchor);

    // When set, the position places the node's origin, not its anchor point.
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);

    const Size& contentSize() const { return contentSize_; }
    virtual void setContentSize(const Size& size);

    // scale() answers the x scale.
    float scale() const { return scaleX_; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);

    // Degrees, clockwise. Setting the rotation sets both x and y rotations;
    // different x and y rotations skew the node. rotation() answers x.
    float rotation() const { return rotationX_; }
    float rotationSkewX() const { return rotationX_; }
    float rotationSkewY() const { return rotationY_; }
    virtual void setRotation(float degrees);
    virtual void setRotationSkewX(float degrees);
    virtual void setRotationSkewY(float degrees);

    // Shear angles in degrees (the skew actions drive these).
    float skewX() const { return skewX_; }
    float skewY() const { return skewY_; }
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);

    int localZOrder() const { return localZOrder_; }
    virtual void setLocalZOrder(int z);
    // Orders draw commands across the whole scene (renderer) and listeners (events).
    float globalZOrder() const { return globalZOrder_; }
    virtual void setGlobalZOrder(float z) { globalZOrder_ = z; }

    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible);

    // An extra translation applied in the parent's space when visited; a
    // capture uses it to draw a node as it sits on screen.
    const Vec2& visitOffset() const { return visitOffset_; }
    void setVisitOffset(const Vec2& offset);
    // The process-wide offset parallax-style nodes read while a capture is drawn.
    static const Vec2& parallaxVisitOffset();
    static void setParallaxVisitOffset(const Vec2& offset);

    unsigned short cameraMask() const { return cameraMask_; }
    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);

    // --- transforms ---------------------------------------------------------
    // Kept between changes: most nodes keep their transform from frame to frame.
    const AffineTransform& nodeToParentTransform() const {
        return transformDirty_ ? computeNodeToParentTransform() : transform_;
    }
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverted(); }
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, measured from the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch& touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch& touch) const;
    // The content rectangle in the parent's space.
    Rect boundingBox() const;

    // --- colour and opacity -------------------------------------------------
    uint8_t opacity() const { return realOpacity_; }
    uint8_t displayedOpacity() const { return displayedOpacity_; }
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setCascadeOpacityEnabled(bool enabled);
    // Called when cascading is switched off: children show their own opacity again.
    virtual void disableCascadeOpacity();

    const Color3B& color() const { return realColor_; }
    const Color3B& displayedColor() const { return displayedColor_; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    virtual void setCascadeColorEnabled(bool enabled);
    virtual void disableCascadeColor();

    // --- drawing ------------------------------------------------------------
    // Sorts the children, then draws those with negative z, itself, and the
    // rest. Invisible nodes are skipped with their subtree.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld,
                       uint32_t parentFlags);
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags);
    // The node-to-world transform as of the last visit.
    const AffineTransform& visitTransform() const { return modelView_; }

    // --- life cycle ---------------------------------------------------------
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Drops actions and scheduled jobs of the node and its subtree.
    virtual void cleanup();

    // --- actions ------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);     // the first action with the tag
    void stopAllActionsByTag(int tag); // every action with the tag
    void stopAllActions();
    Action* actionByTag(int tag) const;
    size_t numberOfRunningActions() const;
    size_t numberOfRunningActionsByTag(int tag) const;

    // --- scheduling ---------------------------------------------------------
    // Per-frame update(dt), also for hidden nodes.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }

    // Keyed jobs: one per key and node; scheduling a key again replaces its job.
    // repeat counts the runs after the first (kRepeatForever for no end).
    void schedule(std::function<void(float)> job, const std::string& key);
    void schedule(std::function<void(float)> job, float interval, const std::string& key);
    void schedule(std::function<void(float)> job, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> job, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // Pauses and resumes actions, jobs and event listeners of this node.
    virtual void pause();
    virtual void resume();

    Node();

  protected:
    ~Node() override;

    // Called when the transform changed, before the next visit uses it.
    void markTransformDirty() {
        transformDirty_ = true;
        transformUpdated_ = true;
    }
    // Computes this visit's flags and node-to-world transform.
    uint32_t processParentFlags(const AffineTransform& parentToWorld, uint32_t parentFlags);
    // Hook for nodes whose pixels depend on the displayed colour or opacity.
    virtual void displayedColorChanged() {}

    bool isTransitionFinished() const { return transitionFinished_; }

  private:
    friend class EventDispatcher;

    const AffineTransform& computeNodeToParentTransform() const;
    uint32_t updateVisitFlags(const AffineTransform& parentToWorld, uint32_t parentFlags);
    void visitChildren(Renderer& renderer, uint32_t flags);
    void insertChild(Node* child, int localZOrder);
    void detachChild(size_t index, bool cleanup);
    void updateCascadeOpacity();
    void updateCascadeColor();
    // Showing its own values though its parent cascades (see node.cpp).
    void setOpacityAdrift(bool adrift);
    void setColorAdrift(bool adrift);

    // Read by every visit, so kept together at the front of the object.
    bool visible_ = true;
    bool transformUpdated_ = true; // the world transform must be recomputed
    bool contentSizeDirty_ = true;
    bool reorderChildDirty_ = false;
    mutable bool transformDirty_ = true; // the cached local transform is stale
    bool running_ = false;
    bool transitionFinished_ = false;
    bool ignoreAnchorPointForPosition_ = false;
    int localZOrder_ = 0;
    RefVector<Node> children_;
    Node* parent_ = nullptr;
    AffineTransform modelView_;

    Vec2 position_;
    Vec2 anchorPoint_;
    Vec2 anchorPointInPoints_;
    Size contentSize_;
    Vec2 visitOffset_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotationX_ = 0, rotationY_ = 0;
    float skewX_ = 0, skewY_ = 0;
    mutable AffineTransform transform_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    bool opacityAdrift_ = false;
    bool colorAdrift_ = false;
    uint8_t realOpacity_ = 255, displayedOpacity_ = 255;
    Color3B realColor_, displayedColor_;
    unsigned short cameraMask_ = 1;
    float globalZOrder_ = 0;
    int tag_ = kInvalidTag;
    int actionTag_ = 0;
    bool timelineBoundary_ = false;
    int eventListenerCount_ = 0; // kept by the event dispatcher
    bool everScheduled_ = false; // only then does the destructor need the scheduler
    uint64_t orderOfArrival_ = 0;
    void* userData_ = nullptr;
    NodePart* part_ = nullptr;
    RefPtr<Ref> userObject_;
    std::string name_;
};

// Makes a node of type T with `new T(args...)`, runs init() and returns it
// autoreleased, or null when init fails.
template <class T, class... Args>
T* createNode(Args&&... args) {
    return createAutoreleased(new T(std::forward<Args>(args)...), [](T* n) { return n->init(); });
}

} // namespace eng
