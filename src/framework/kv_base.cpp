// KVBase: properties, listeners, the touch state machine, the pressed look and
// the enabled and grey states. Saved properties and actions are in
// kv_base_actions.cpp, geometry, following and cloning in kv_base_nodes.cpp.
#include "framework/kv_base.h"

#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "framework/kv_base_extras.h"
#include "framework/kv_sprite_shader.h"
#include "platform/kv_utils_nodes.h"
#include "platform/kv_utils_strings.h"
#include "platform/kv_utils_time.h"

#include <algorithm>
#include <cmath>

// Turns raw finger events into clicks, drags and pinches on one node and reports them through
// callback slots. The one-by-one listener drives touchBegan, touchMoved and touchEnded; the
// all-at-once listener adds the second finger, and its pinch code depends on the finger id and
// last location that the first path records. Callbacks run in the middle of these steps and may
// drop the touch, so the steps compare touchSerial_ or test touchEndedByCode_ before they go on.
// The id below is shared by all framework nodes and decides whether a node may take a further
// finger.
int KVBase::globalMovingTouchId = -1;

namespace {

// Numbers the keys of pending touch ends, so they never replace each other.
int s_endTouchCounter = 0;

eng::EventDispatcher& dispatcher() {
    return eng::Director::instance().eventDispatcher();
}

} // namespace

// --- KVTouchEvent --------------------------------------------------------------

bool KVTouchEvent::isClick() const {
    // Reads the node's live flag rather than a snapshot, so an event sees a change made by an
    // earlier callback of the same touch. Without a node the answer is false.
    return node && node->isClick();
}

// Passing false from a callback suppresses the click: touchMoved re-tests the flag only while it
// is true, and touchEnded needs it to be true.
void KVTouchEvent::setIsClick(bool click) {
    if (node) node->setIsClick(click);
}

// |ox| / |oy| > a / b is compared as |ox| * b > a * |oy|, so a zero offset on the
// other axis gives no division by zero.
bool KVTouchEvent::isDragOutLeft(float a, float b, float d) const {
    // d is the least travel, while b serves twice: as the limit for the largest sideways travel
    // and as the divisor of the slope a / b. With a = 60, b = 30, d = 20, an offset of (-50, 10)
    // passes, since 50 * 30 = 1500 exceeds 60 * 10 = 600; (-50, 28) fails, since 60 * 28 = 1680.
    // The maxima are never negative, so a b of 0 or less makes the test false.
    const float ox = offsetInWorld.x, oy = offsetInWorld.y;
    return ox < -d && maxOffset.y < b && std::fabs(ox) * b > a * std::fabs(oy);
}

bool KVTouchEvent::isDragOutRight(float a, float b, float d) const {
    const float ox = offsetInWorld.x, oy = offsetInWorld.y;
    return ox > d && maxOffset.y < b && std::fabs(ox) * b > a * std::fabs(oy);
}

bool KVTouchEvent::isDragOutLeftRight(float a, float b, float d) const {
    const float ox = offsetInWorld.x, oy = offsetInWorld.y;
    return std::fabs(ox) > d && maxOffset.y < b && std::fabs(ox) * b > a * std::fabs(oy);
}

// The vertical tests swap the axes: the slope is |oy| to |ox|, and the sideways limit applies to
// maxOffset.x. Up is positive y.
bool KVTouchEvent::isDragOutUp(float a, float b, float d) const {
    const float ox = offsetInWorld.x, oy = offsetInWorld.y;
    return oy > d && maxOffset.x < b && std::fabs(oy) * b > a * std::fabs(ox);
}

bool KVTouchEvent::isDragOutDown(float a, float b, float d) const {
    const float ox = offsetInWorld.x, oy = offsetInWorld.y;
    return oy < -d && maxOffset.x < b && std::fabs(oy) * b > a * std::fabs(ox);
}

bool KVTouchEvent::isDragOutUpDown(float a, float b, float d) const {
    const float ox = offsetInWorld.x, oy = offsetInWorld.y;
    return std::fabs(oy) > d && maxOffset.x < b && std::fabs(oy) * b > a * std::fabs(ox);
}

bool KVTouchEvent::isDragOut(float a, float b, float d) const {
    return isDragOutLeftRight(a, b, d) || isDragOutUpDown(a, b, d);
}

// --- identity ------------------------------------------------------------------

KVBase::KVBase(eng::Node& node, KVInstanceType type) : node_(&node), instanceType_(type) {
    // This link is what convertToKVBase follows, so the node is recognised as a framework node
    // from here until the destructor clears it.
    node.setPart(this);
}

KVBase::~KVBase() {
    node_->setPart(nullptr); // what is left of the object is no framework node any more
    // The node part is still alive here: drop what refers to this object.
    removeTouchEventListener();
    // A pending endThisTouch job captures this object, so it must be unscheduled before the object
    // is gone. Jobs that already ran have taken their key out of the list.
    if (extras_) {
        for (const std::string& key : extras_->pendingEndJobs)
            node_->unschedule(key);
        // Nodes built on a worker thread never touched the scheduler: leave it alone.
        if (extras_->followScheduled) node_->unschedule("KVFollowNode");
    }
    // Releases the shared claim if this node still holds it; otherwise nodes with touchOneNodeOnce
    // would go on refusing other fingers for a touch that no longer has an owner.
    if (globalMovingTouchId == touchId_ && touchId_ != -1) globalMovingTouchId = -1;
}

KVBase* KVBase::convertToKVBase(const eng::Node* node) {
    // Only KVBase mixes itself into nodes (its constructor is the one place a part is set).
    return node ? static_cast<KVBase*>(node->part()) : nullptr;
}

int KVBase::nodeKVInstanceType(const eng::Node* node) {
    const KVBase* kv = convertToKVBase(node);
    return kv ? kv->instanceType_ : KVInstanceTypeNone;
}

// --- properties ----------------------------------------------------------------

void KVBase::setClickAble(bool on) {
    clickAble_ = on;
    // A node outside the scene needs nothing here, because doOnEnter registers its listeners
    // later.
    if (on && node_->isRunning()) autoAddTouchEventListener();
}

void KVBase::setMoveAble(bool on) {
    moveAble_ = on;
    if (on && node_->isRunning()) autoAddTouchEventListener();
}

void KVBase::setZoomAble(bool on, bool aroundCentre) {
    zoomAble_ = on;
    // One flag serves zoom and rotation, so the later of the two calls decides, even a call that
    // turns its own feature off.
    pinchAroundCentre_ = aroundCentre;
    if (on) {
        // A pinch builds on a first finger accepted by touchBegan, which requires a clickable or
        // movable node. Turning zoom off again does not take the clickable state back.
        setClickAble(true);
        if (node_->isRunning()) autoAddTouchEventListener();
    }
}

void KVBase::setRotateAble(bool on, bool aroundCentre) {
    rotateAble_ = on;
    pinchAroundCentre_ = aroundCentre;
    if (on) {
        setClickAble(true);
        if (node_->isRunning()) autoAddTouchEventListener();
    }
}

void KVBase::setTouchSwallowsTouches(bool on) {
    // The comparison needs the old value, so the field is stored afterwards. A listener made later
    // picks the flag up in addTouchEventListener.
    if (on != touchSwallowsTouches_ && singleListener_) singleListener_->setSwallowTouches(on);
    touchSwallowsTouches_ = on;
}

void KVBase::setTouchPriority(int priority) {
    const bool single = singleListener_ != nullptr, multi = multiListener_ != nullptr;
    // Returns before storing, so getTouchPriority still answers 0 after such a call.
    if (touchPriority_ == 0 && (single || multi)) return; // keeps its scene-graph place
    touchPriority_ = priority;
    if (!single && !multi) return;
    if (priority != 0) {
        if (single) dispatcher().setPriority(singleListener_.get(), priority);
        if (multi) dispatcher().setPriority(multiListener_.get(), priority);
    } else {
        // Back to the scene graph: such listeners are bound to the node.
        removeTouchEventListener();
        // touchPriority_ is already 0 here, so registerListener binds the new listeners to the
        // node. Just the kinds that existed before are made again.
        addTouchEventListener(single, multi);
    }
}

// The colour and opacity are reset along with the flags, so turning a flag back on later gives no
// tint or dimming until new values are set.
void KVBase::noClickMoveEffect() {
    setClickEffect(false);
    setMoveEffect(false);
    setEffectColor(eng::Color3B::white());
    setEffectOpacity(255);
    setEffectOpacityEnabled(false);
    setEffectColorEnabled(false);
}

void KVBase::defaultClickMoveEffect() {
    setClickEffect(true);
    setMoveEffect(true);
    setEffectColor({166, 166, 166});
    setEffectOpacity(180);
    setEffectOpacityEnabled(true);
    setEffectColorEnabled(true);
}

// --- states --------------------------------------------------------------------

void KVBase::setEnabled(bool enabled, bool recursive) {
    enabled_ = enabled;
    if (!recursive) return;
    // The list is copied, so an override that adds or removes children does not disturb the loop.
    // The walk goes down through framework children; a plain node ends it, together with whatever
    // lies below that node.
    const eng::RefVector<eng::Node> children = node_->children();
    for (const auto& child : children)
        if (KVBase* kv = convertToKVBase(child.get())) kv->setEnabled(enabled, true);
}

void KVBase::applyProgramTo(eng::Node* node, eng::Program* program) {
    // Nodes that are not sprites are passed over silently.
    if (auto* sprite = dynamic_cast<eng::Sprite*>(node)) sprite->setProgram(program);
}

void KVBase::applyProgram(eng::Program* program) {
    applyProgramTo(node_, program);
}

void KVBase::setGrayEnabled(bool gray, bool recursive) {
    eng::Program* program = gray ? KVSpriteShaderGray::getShader() : nullptr;
    // The own program is touched just when the state flips, but a recursive call still reaches the
    // children, whose state may differ from this node's.
    if (gray != grayEnabled_) {
        grayEnabled_ = gray;
        applyProgram(program);
    }
    if (!recursive) return;
    const eng::RefVector<eng::Node> children = node_->children();
    for (const auto& child : children) {
        // A framework child keeps its own grey state and recurses. A plain child has no such
        // state, so its program is set on every call, and its own children are not visited.
        if (KVBase* kv = convertToKVBase(child.get()))
            kv->setGrayEnabled(gray, true);
        else
            applyProgramTo(child.get(), program);
    }
}

void KVBase::setAnimationActionTag(int tag) {
    node_->setActionTag(tag);
}

int KVBase::getAnimationActionTag() const {
    return node_->actionTag();
}

void KVBase::setIsSelected(bool selected) {
    isSelected_ = selected;
    // The look changes before the callback runs, so the callback can override it. Neither step
    // checks for a change: selecting a selected node applies the look and calls back again.
    setEffect(selected);
    doEventSelected(node_, selected);
}

void KVBase::setEffect(bool on) {
    if (const KVBaseExtras& x = extras(); x.selectedSuffix) {
        // Copied: loading may change what this object holds.
        const std::string suffix = *x.selectedSuffix;
        if (on)
            loadSpriteTextureAddSuffix(suffix, x.selectedFileName, x.selectedAsync);
        else
            loadSpriteTextureRemoveSuffix(suffix, x.selectedAsync);
    }
    if (getEffectColorEnabled()) setColorAndChildren(on ? getEffectColor() : eng::Color3B::white());
    if (getEffectOpacityEnabled()) setOpacityAndChildren(on ? getEffectOpacity() : 255);
}

bool KVBase::wantsEffect() const {
    // A selected suffix counts as an effect by itself, so a node whose click and move effects are
    // off still swaps its texture when pressed.
    const bool suffix = extras().selectedSuffix.has_value();
    return (clickAble_ && (getClickEffect() || suffix)) ||
           (moveAble_ && (getMoveEffect() || suffix));
}

void KVBase::setOpacityAndChildren(uint8_t opacity) {
    node_->setOpacity(opacity);
    // With cascading on, the engine carries the value down to the children, so setting theirs too
    // would overwrite their own values for nothing.
    if (node_->isCascadeOpacityEnabled()) return;
    const eng::RefVector<eng::Node> children = node_->children();
    for (const auto& child : children) {
        // A framework child continues the recursion with its own cascade setting; a plain child
        // gets the value, but its children are not visited.
        if (KVBase* kv = convertToKVBase(child.get()))
            kv->setOpacityAndChildren(opacity);
        else
            child->setOpacity(opacity);
    }
}

void KVBase::setColorAndChildren(const eng::Color3B& color) {
    node_->setColor(color);
    if (node_->isCascadeColorEnabled()) return;
    const eng::RefVector<eng::Node> children = node_->children();
    for (const auto& child : children) {
        if (KVBase* kv = convertToKVBase(child.get()))
            kv->setColorAndChildren(color);
        else
            child->setColor(color);
    }
}

// --- callbacks -----------------------------------------------------------------

void KVBase::setOnClick(KVTouchCallback cb) {
    setExtra(&KVBaseExtras::onClick, std::move(cb));
    // Read after setExtra, which may have just created the cold state; a reference taken earlier
    // could still point at the shared defaults.
    const KVBaseExtras& x = extras();
    // Goes through setClickAble, so a node already in the scene gets its listener at once.
    // Clearing one slot keeps the node clickable while the other is set.
    setClickAble(x.onClick || x.onDoubleClick);
}

void KVBase::setOnDoubleClick(KVTouchCallback cb) {
    setExtra(&KVBaseExtras::onDoubleClick, std::move(cb));
    const KVBaseExtras& x = extras();
    setClickAble(x.onClick || x.onDoubleClick);
}

void KVBase::setOnMoving(KVTouchCallback cb) {
    setExtra(&KVBaseExtras::onMoving, std::move(cb));
    const KVBaseExtras& x = extras();
    // A move filter or a move-ended callback alone is enough to make the node movable.
    setMoveAble(x.onMoving || x.onWillMoveTo || x.onMoveEnded);
}

void KVBase::setOnMoveEnded(KVTouchCallback cb) {
    setExtra(&KVBaseExtras::onMoveEnded, std::move(cb));
    const KVBaseExtras& x = extras();
    setMoveAble(x.onMoving || x.onWillMoveTo || x.onMoveEnded);
}

void KVBase::setOnWillMoveTo(KVTouchFilter filter) {
    setExtra(&KVBaseExtras::onWillMoveTo, std::move(filter));
    const KVBaseExtras& x = extras();
    setMoveAble(x.onMoving || x.onWillMoveTo || x.onMoveEnded);
}

// A callback may replace its own slot, so each is called through a copy.
bool KVBase::doEventTouchAble(eng::Node* node, KVTouchEvent* event) {
    // An empty slot means yes: a node without a filter accepts the touch.
    if (!extras().onTouchAble) return true;
    KVTouchFilter filter = extras().onTouchAble;
    return filter(node, event);
}

void KVBase::doEventClick(eng::Node* node, KVTouchEvent* event) {
    if (!extras().onClick) return;
    KVTouchCallback cb = extras().onClick;
    cb(node, event);
}

void KVBase::doEventDblClick(eng::Node* node, KVTouchEvent* event) {
    if (!extras().onDoubleClick) return;
    KVTouchCallback cb = extras().onDoubleClick;
    cb(node, event);
}

bool KVBase::doEventWillMoveTo(eng::Node* node, KVTouchEvent* event) {
    // An empty slot allows the move. A filter may also rewrite event->position, and touchMoved
    // then puts the node at that position.
    if (!extras().onWillMoveTo) return true;
    KVTouchFilter filter = extras().onWillMoveTo;
    return filter(node, event);
}

void KVBase::doEventMoving(eng::Node* node, KVTouchEvent* event) {
    if (!extras().onMoving) return;
    KVTouchCallback cb = extras().onMoving;
    cb(node, event);
}

void KVBase::doEventMoveEnded(eng::Node* node, KVTouchEvent* event) {
    if (!extras().onMoveEnded) return;
    KVTouchCallback cb = extras().onMoveEnded;
    cb(node, event);
}

void KVBase::doEventSelected(eng::Node* node, bool selected) {
    if (!extras().onSelected) return;
    KVSelectCallback cb = extras().onSelected;
    cb(node, selected);
}

void KVBase::doEventTouchEnded(eng::Node* node, KVTouchEvent* event) {
    if (!extras().onTouchEnded) return;
    KVTouchCallback cb = extras().onTouchEnded;
    cb(node, event);
}

void KVBase::doEventTouchCancelled(eng::Node* node, KVTouchEvent* event) {
    if (!extras().onTouchCancelled) return;
    KVTouchCallback cb = extras().onTouchCancelled;
    cb(node, event);
}

// --- listeners -----------------------------------------------------------------

void KVBase::doOnEnter() {
    autoAddTouchEventListener();
}

void KVBase::doOnExit() {
    if (!autoRegister_) return;
    // Set before the reset so that a touchMoved still on the stack, whose callback took the node
    // out of the scene, stops moving the node. resetVariable also raises touchSerial_, which stops
    // a running touchEnded in the same way.
    touchEndedByCode_ = true;
    resetVariable();
    removeTouchEventListener();
}

void KVBase::setAutoRegisterTouchEventListener(bool on, bool recursive) {
    autoRegister_ = on;
    if (!recursive) return;
    const eng::RefVector<eng::Node> children = node_->children();
    for (const auto& child : children)
        if (KVBase* kv = convertToKVBase(child.get()))
            kv->setAutoRegisterTouchEventListener(on, true);
}

void KVBase::autoAddTouchEventListener() {
    // Can be called repeatedly, since addTouchEventListener skips a kind that exists. It adds
    // listeners but does not remove those whose ability was turned off.
    if (autoRegister_) addTouchEventListener(clickAble_ || moveAble_, zoomAble_ || rotateAble_);
}

void KVBase::registerListener(eng::Ref* listener) {
    auto* l = static_cast<eng::EventListener*>(listener);
    if (touchPriority_ == 0)
        dispatcher().addEventListenerWithSceneGraphPriority(l, node_);
    else
        dispatcher().addEventListenerWithFixedPriority(l, touchPriority_);
}

void KVBase::addTouchEventListener(bool single, bool multi) {
    if (single && !singleListener_) {
        eng::EventListenerTouchOneByOne* l = eng::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(touchSwallowsTouches_);
        // The callbacks hold a bare this pointer, so the listeners must be removed before the
        // object dies, as the destructor does.
        l->onTouchBegan = [this](eng::Touch* touch, eng::Event*) { return touchBegan(touch); };
        l->onTouchMoved = [this](eng::Touch* touch, eng::Event*) { touchMoved(touch); };
        l->onTouchEnded = [this](eng::Touch* touch, eng::Event*) { touchEnded(touch); };
        l->onTouchCancelled = [this](eng::Touch* touch, eng::Event*) { touchCancelled(touch); };
        singleListener_ = l;
        registerListener(l);
    }
    if (multi && !multiListener_) {
        eng::EventListenerTouchAllAtOnce* l = eng::EventListenerTouchAllAtOnce::create();
        l->onTouchesBegan = [this](const std::vector<eng::Touch*>& t, eng::Event*) {
            touchesBegan(t);
        };
        l->onTouchesMoved = [this](const std::vector<eng::Touch*>& t, eng::Event*) {
            touchesMoved(t);
        };
        l->onTouchesEnded = [this](const std::vector<eng::Touch*>& t, eng::Event*) {
            touchesEnded(t);
        };
        l->onTouchesCancelled = [this](const std::vector<eng::Touch*>& t, eng::Event*) {
            touchesCancelled(t);
        };
        multiListener_ = l;
        registerListener(l);
    }
}

void KVBase::removeTouchEventListener() {
    if (singleListener_) dispatcher().removeEventListener(singleListener_.get());
    if (multiListener_) dispatcher().removeEventListener(multiListener_.get());
    // Dropping the pointers lets a later addTouchEventListener build new listeners; it skips a
    // kind whose pointer is still set.
    singleListener_.reset();
    multiListener_.reset();
}

// --- the touch state machine ---------------------------------------------------

bool KVBase::containsTouchLocation(const eng::Touch* touch) {
    if (!touch) return false;
    const KVBaseExtras& x = extras();
    if (x.customTouchRect) {
        // The rectangle and the point must be in the same space, so the flag picks the node-space
        // point or the raw world location.
        const eng::Vec2 p = x.customTouchRectInNodeSpace ? node_->convertTouchToNodeSpace(*touch)
                                                         : touch->location();
        return x.customTouchRect->containsPoint(p);
    }
    return getContentRectInNode().containsPoint(node_->convertTouchToNodeSpace(*touch));
}

eng::Vec2 KVBase::parentPoint(const eng::Touch& touch) const {
    if (const eng::Node* parent = node_->parent()) return parent->convertTouchToNodeSpace(touch);
    // A node taken out of its parent during a touch has no parent space left, so the last known
    // point stands in and the position does not jump.
    return extras().previousParent;
}

KVTouchEvent KVBase::makeEvent(const eng::Touch& touch, const eng::Vec2& p, const eng::Vec2& w) {
    KVBaseExtras& x = makeExtras();
    KVTouchEvent e;
    e.position = p;
    e.offsetInParent = p - x.beganParent;
    e.offsetInWorld = w - x.beganWorld;
    // Building an event has a side effect: it raises the touch's maxima, which the drag-out tests
    // read as the furthest travel on each axis. They grow only when an event is built.
    x.maxOffset.x = std::max(x.maxOffset.x, std::fabs(e.offsetInWorld.x));
    x.maxOffset.y = std::max(x.maxOffset.y, std::fabs(e.offsetInWorld.y));
    e.maxOffset = x.maxOffset;
    // Measured from the previous location, so an event must be built before touchMoved stores the
    // new one.
    e.delta = w - x.previousWorld;
    e.turnOffset = w - x.turnPoint;
    e.elapsedMs = KVUtils::millisecond() - x.beganTime;
    e.touch = &touch;
    e.node = this;
    return e;
}

bool KVBase::touchBegan(eng::Touch* touch) {
    if (!touch) return false;
    if (!(clickAble_ || moveAble_) || !isEnabled() ||
        !(invisibleTouchAble_ || KVUtils::isVisibleInParent(node_)))
        return false;
    const int id = touch->id();
    // With finger 0 held on one node, finger 1 is refused here, while finger 0 itself may still be
    // taken by a second node below it. A node with touchOneNodeOnce off skips this rule.
    if (globalMovingTouchId != -1 && globalMovingTouchId != id && getTouchOneNodeOnce())
        return false;
    // A node follows one first finger at a time, and a touch that had a pinch blocks new ones
    // until it ends or is dropped.
    if (touchInProgress_ || hadPinch_) return false;
    if (!containsTouchLocation(touch)) return false;
    KVBaseExtras& x = makeExtras();

    // Take the finger, remembering who had it: a refusal hands it back.
    const int previousOwner = globalMovingTouchId;
    touchId_ = x.firstTouchId = globalMovingTouchId = id;
    x.secondTouchId = -1;
    pinchActive_ = false;
    // endThisTouch and cancelThisTouch leave this flag on to silence the rest of their touch, so a
    // new touch has to clear it.
    touchEndedByCode_ = false;
    touchInProgress_ = true;
    ++touchSerial_;
    x.nodePositionAtBegan = node_->position();
    const eng::Vec2 w = touch->location();
    // Without a parent, the world location serves as the parent point; there is no earlier point
    // to fall back on yet.
    const eng::Vec2 p = node_->parent() ? node_->parent()->convertTouchToNodeSpace(*touch) : w;
    x.beganParent = x.previousParent = p;
    x.beganWorld = x.previousWorld = x.turnPoint = w;
    x.maxOffset = {};
    x.beganTime = KVUtils::millisecond();
    x.pinchDistance = x.pinchAngle = 0;
    x.xRising = x.yRising = false;
    x.firstMove = true;
    isClick_ = true;

    // All per-touch values are in place before the filter runs, so it gets a complete event with
    // zero offsets and may itself end or cancel the touch.
    KVTouchEvent event = makeEvent(*touch, p, w);
    const bool answer = doEventTouchAble(node_, &event);
    if (answer && !touchEndedByCode_) {
        if (wantsEffect()) setEffect(true);
        return true;
    }
    // Refused (or ended from inside the filter): give the finger back. A filter
    // that answered true still keeps the claim, whose events are then ignored.
    touchId_ = -1;
    // Hands the finger back if the claim is still this one, or if a cancel inside the filter
    // cleared it. A claim by another finger in the meantime is left alone.
    if (globalMovingTouchId == id || globalMovingTouchId == -1) globalMovingTouchId = previousOwner;
    touchInProgress_ = false;
    hadPinch_ = false;
    return answer;
}

void KVBase::touchMoved(eng::Touch* touch) {
    if (!touch) return;
    KVBaseExtras& x = makeExtras();
    const eng::Vec2 w = touch->location();
    const eng::Vec2 p = parentPoint(*touch);
    if (!pinchActive_ && !touchEndedByCode_) {
        // Once false, the flag stays false, so a finger that returns to its start gives no click.
        // The limit is exclusive: an offset of (10, 14) still counts, (0, 15) does not.
        if (isClick_)
            isClick_ = !hadPinch_ && std::fabs(w.x - x.beganWorld.x) < kClickDistance &&
                       std::fabs(w.y - x.beganWorld.y) < kClickDistance;
        // Becomes false when the filter refuses the step or the touch or the dragging ends inside
        // it. A node that is not movable keeps true, so the release of the pressed look below can
        // still run.
        bool moved = true;
        if (moveAble_) {
            KVTouchEvent event = makeEvent(*touch, p, w);
            const float dx = w.x - x.previousWorld.x, dy = w.y - x.previousWorld.y;
            // A step within 20 points keeps the old direction, so jitter is not taken for a turn.
            // Steps of +25, +10 and -25 give rising, rising, falling, and the third one moves the
            // turn point to where that step started.
            const bool xRising = dx > kTurnStep ? true : dx < -kTurnStep ? false : x.xRising;
            const bool yRising = dy > kTurnStep ? true : dy < -kTurnStep ? false : x.yRising;
            // The flags start as false without any movement behind them, so the first move sets
            // them but does not count as a turn.
            if (!x.firstMove && (xRising != x.xRising || yRising != x.yRising))
                x.turnPoint = x.previousWorld;
            x.xRising = xRising;
            x.yRising = yRising;
            x.firstMove = false;

            const bool horizontal = getHorizontalMove(), vertical = getVerticalMove();
            if (horizontal || vertical) {
                // Relative dragging adds the last step to the current position; the other way adds
                // the whole offset to the starting position. They differ at the limits: from x =
                // 100 with a maximum of 110, moving the finger by +30 and then -5 ends at 105 when
                // relative, but at 110 otherwise, since 100 + 25 is still beyond the edge.
                eng::Vec2 target = relativeMove_ ? node_->position() : x.nodePositionAtBegan;
                const eng::Vec2 from = relativeMove_ ? x.previousParent : x.beganParent;
                if (horizontal) target.x += p.x - from.x;
                if (vertical) target.y += p.y - from.y;
                const eng::Rect rect = getMoveAbleRect();
                // One non-zero side is enough to switch the limits on: a width of 0 with some
                // height pins x to one value. std::clamp needs each minimum to be no larger than
                // its maximum. An axis that is not dragged is clamped too.
                if (rect.size.width != 0 || rect.size.height != 0) {
                    target.x = std::clamp(target.x, rect.minX(), rect.maxX());
                    target.y = std::clamp(target.y, rect.minY(), rect.maxY());
                }
                event.position = target;
                const bool go = doEventWillMoveTo(node_, &event);
                // The filter may have answered yes and still turned dragging off or ended the
                // touch, so both are tested again before the node moves.
                if (!go || !moveAble_ || touchEndedByCode_)
                    moved = false;
                else
                    node_->setPosition(event.position);
            } else {
                // With both axes off the node stays put and the filter is not asked, but onMoving
                // still runs with the finger's point in the parent. A scene can follow gestures on
                // a fixed node this way.
                event.position = p;
            }
            if (moved) doEventMoving(node_, &event);
        }
        if (moved && clickAble_ && !isClick_ && !moveAble_ &&
            (getClickEffect() || x.selectedSuffix.has_value()))
            setEffect(isSelected_); // a tap button lets go of its look outside the zone
    }
    // Stored even while a pinch runs: touchesMoved reads previousWorld as the first finger's
    // location, and a relative drag after the pinch continues without a jump.
    x.previousParent = p;
    x.previousWorld = w;
}

void KVBase::touchEnded(eng::Touch* touch) {
    if (!touch || touchEndedByCode_ || !touchInProgress_) return;
    KVBaseExtras& x = makeExtras();
    // The pressed look goes before the callbacks, so a look set by a callback stays. A selected
    // node keeps its pressed look.
    if (wantsEffect()) setEffect(isSelected_);
    const uint64_t serial = touchSerial_;
    const eng::Vec2 w = touch->location();
    KVTouchEvent event = makeEvent(*touch, parentPoint(*touch), w);
    if (clickAble_ && isClick_ && !hadPinch_ && isEnabled()) {
        const int64_t now = KVUtils::millisecond();
        // The first tap reports a click even when a double-click slot is set; a second tap within
        // the limit reports a double click instead of a click. The test looks at the slot itself,
        // so overriding doEventDblClick has no effect while the slot is empty.
        if (now - x.lastClickTime <= getDoubleClickSpeed() && x.onDoubleClick)
            doEventDblClick(node_, &event);
        else
            doEventClick(node_, &event);
        // Stored after a double click as well, so a third quick tap counts as another double
        // click.
        x.lastClickTime = now;
    }
    // A callback that dropped the touch (or took the node out of the scene) ends it.
    if (touchSerial_ != serial) return;
    // A movable node that is not clickable gets move-ended even for a finger that hardly moved; a
    // clickable one gets it only after leaving the click zone.
    if (moveAble_ && (!isClick_ || !clickAble_)) doEventMoveEnded(node_, &event);
    if (touchSerial_ != serial) return;
    // Another node may have claimed a different finger since, and that claim must survive.
    if (touchId_ == globalMovingTouchId) globalMovingTouchId = -1;
    touchId_ = -1;
    touchInProgress_ = false;
    hadPinch_ = false;
    // Comes last, when the node is already idle, so the callback finds no touch in progress.
    doEventTouchEnded(node_, &event);
}

void KVBase::touchCancelled(eng::Touch* touch) {
    if (!touch || touchEndedByCode_ || !touchInProgress_) return;
    ENG_LOG("KVUtils", "%s: %s", "touchCancelled", "touch cancelled");
    const uint64_t serial = touchSerial_;
    KVTouchEvent event = makeEvent(*touch, parentPoint(*touch), touch->location());
    doEventTouchCancelled(node_, &event);
    // A cancelled touch still passes through touchEnded, which releases the look and the claim and
    // reports touch-ended. If the cancel callback dropped the touch, that has already been done.
    if (touchSerial_ == serial) touchEnded(touch);
}

void KVBase::resetVariable() {
    if (globalMovingTouchId == touchId_) globalMovingTouchId = -1;
    touchId_ = -1;
    touchInProgress_ = false;
    hadPinch_ = false;
    pinchActive_ = false;
    if (extras_) extras_->pinchDistance = extras_->pinchAngle = 0;
    // Tells code waiting on a callback that its touch is gone, even though the other fields may
    // look like those of an idle node.
    ++touchSerial_;
}

void KVBase::endThisTouch(const eng::Touch* touch) {
    KVBaseExtras& x = makeExtras();
    touchEndedByCode_ = true;
    // The job keeps a copy, so it does not depend on the pointer a frame later. Without a touch,
    // one is built from the first finger's id and its last location.
    eng::Touch copy = touch ? *touch : eng::Touch(x.firstTouchId, x.previousWorld, {});
    const std::string key = KVUtils::stringAddInt("EndTouchId", ++s_endTouchCounter, 1);
    x.pendingEndJobs.push_back(key);
    node_->scheduleOnce(
        [this, copy, key](float) mutable {
            std::erase(extras_->pendingEndJobs, key);
            // touchEnded ignores a touch ended by code, so the flag is lifted for this one call.
            // It goes back on so that the engine's own end event for the finger is ignored too.
            touchEndedByCode_ = false;
            touchEnded(&copy);
            touchEndedByCode_ = true;
        },
        0.0f, key);
}

void KVBase::cancelThisTouch(const eng::Touch* touch) {
    (void)touch;
    // Releases the look before the state is reset; a selected node keeps it.
    if (wantsEffect()) setEffect(isSelected_);
    touchEndedByCode_ = true;
    resetVariable();
}

// --- two fingers ---------------------------------------------------------------

void KVBase::touchesBegan(const std::vector<eng::Touch*>& touches) {
    // The second finger is not hit-tested, so it may land outside the node. secondTouchId stays
    // set after a pinch ends, which allows one pinch per touch.
    if (!touchInProgress_ || !(zoomAble_ || rotateAble_) || extras().secondTouchId != -1) return;
    KVBaseExtras& x = makeExtras();
    for (eng::Touch* touch : touches) {
        // The same batch can hold the first finger, which must not be paired with itself.
        if (!touch || touch->id() == x.firstTouchId) continue;
        pinchActive_ = hadPinch_ = true;
        x.secondTouchId = touch->id();
        isClick_ = false;
        const eng::Size size = node_->contentSize();
        // The anchor is a fraction of the size, so a zero side would divide by zero.
        if (pinchAroundCentre_ && !node_->isIgnoreAnchorPointForPosition() && size.width != 0 &&
            size.height != 0) {
            // Re-anchor between the fingers without moving the picture.
            const eng::Vec2 a = node_->convertToNodeSpace(x.previousWorld);
            const eng::Vec2 b = node_->convertToNodeSpace(touch->location());
            const eng::Vec2 m = a + (b - a) * 0.5f;
            // The world point is taken before the anchor changes, and the node is then placed so
            // that its new anchor lies there. For a 200 by 100 node with fingers at (50, 20) and
            // (150, 60), the middle is (100, 40) and the anchor becomes (0.5, 0.4).
            const eng::Vec2 world = node_->convertToWorldSpace(m);
            const eng::Node* parent = node_->parent();
            node_->setAnchorPoint({m.x / size.width, m.y / size.height});
            node_->setPosition(parent ? parent->convertToNodeSpace(world) : world);
        }
        return;
    }
}

namespace {

float clampScale(float scale, float minScale, float maxScale) {
    // Limits the size and keeps the sign, so a mirrored node stays mirrored: -0.3 with a minimum
    // of 0.5 gives -0.5.
    const float a = std::fabs(scale);
    if (a < minScale) return std::copysign(minScale, scale);
    if (a > maxScale) return std::copysign(maxScale, scale);
    return scale;
}

} // namespace

void KVBase::touchesMoved(const std::vector<eng::Touch*>& touches) {
    if (!touchInProgress_ || !pinchActive_ || touchEndedByCode_) return;
    KVBaseExtras& x = makeExtras();
    for (eng::Touch* touch : touches) {
        if (!touch || touch->id() != x.secondTouchId) continue;
        const eng::Vec2 second = touch->location();
        // The other end of the line is the first finger's last location, which touchMoved keeps up
        // to date.
        const double dx = double(second.x) - x.previousWorld.x;
        const double dy = double(second.y) - x.previousWorld.y;
        const double d = std::hypot(dx, dy);
        // Zero means no distance yet, so the first move of a pinch just records one and changes
        // nothing.
        if (x.pinchDistance != 0) {
            const float width = eng::Director::instance().winSize().width;
            if (zoomAble_ && width > 0) {
                // Spreading the fingers by half the window width doubles the scale. In a window
                // 1000 wide, going from 200 to 250 apart gives 1 + 2 * 50 / 1000 = 1.1.
                const double factor = 1 + 2 * (d - x.pinchDistance) / width;
                const float minScale = getZoomMinScale(), maxScale = getZoomMaxScale();
                const float sx = node_->scaleX(), sy = node_->scaleY();
                // Inside this block x is the new scale and hides the extras reference of the same
                // name.
                const float x = clampScale(float(sx * factor), minScale, maxScale);
                if (sx == sy) {
                    node_->setScale(x);
                } else {
                    // Both axes take the same factor, so a stretched node keeps its proportions
                    // until one axis reaches a limit.
                    node_->setScaleX(x);
                    node_->setScaleY(clampScale(float(sy * factor), minScale, maxScale));
                }
            }
            // Both fingers on one point have no direction: the angle stays.
            if (rotateAble_ && (dx != 0 || dy != 0)) {
                // The absolute values give an angle from 0 to 90 degrees, and the signs then
                // unfold it into a full turn: (-1, 1) becomes 180 - 45 = 135, and (1, -1) becomes
                // 360 - 45 = 315.
                const double base = std::atan2(std::fabs(dy), std::fabs(dx)) * 57.29578;
                double angle = base;
                if (dx < 0 && dy >= 0)
                    angle = 180 - base;
                else if (dx < 0)
                    angle = 180 + base;
                else if (dy < 0)
                    angle = 360 - base;
                // Zero stands for no angle yet, so the first angle is stored without turning the
                // node.
                if (x.pinchAngle != 0) {
                    double rotation = node_->rotation() - (angle - x.pinchAngle);
                    // Also absorbs the jump when the angle passes 360. Going from 359 to 1 with
                    // the node at 10 gives 10 + 358 = 368, which becomes 8: the two degrees really
                    // turned.
                    if (rotation > 360)
                        rotation -= 360;
                    else if (rotation < 0)
                        rotation += 360;
                    node_->setRotation(float(rotation));
                }
                x.pinchAngle = angle;
            }
        }
        x.pinchDistance = d;
        return;
    }
}

void KVBase::touchesEnded(const std::vector<eng::Touch*>& touches) {
    (void)touches;
    // Any finger's end stops the pinch, but hadPinch_ stays set, so the first finger can go on
    // dragging without producing a click.
    pinchActive_ = false;
    // Zero marks both values as unset, so a later pinch does not measure against the old distance
    // or angle.
    if (extras_) extras_->pinchDistance = extras_->pinchAngle = 0;
}

void KVBase::touchesCancelled(const std::vector<eng::Touch*>& touches) {
    ENG_LOG("KVUtils", "%s: %s", "touchesCancelled", "touches cancelled");
    touchesEnded(touches);
}
