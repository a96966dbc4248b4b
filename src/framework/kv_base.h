#pragma once
// KVBase: the touch model every framework node shares. It is not a node: a
// framework class derives from an engine node class first and from KVBase
// second, hands its own node to the KVBase constructor, and supplies the
// abstract operations (texture loading, content rectangles, cloning):
//
//     class KVSprite : public eng::Sprite, public KVBase {
//         KVSprite() : KVBase(*this, KVInstanceTypeSprite) {}
//         void onEnter() override { doOnEnter(); eng::Sprite::onEnter(); }
//         void onExit() override { doOnExit(); eng::Sprite::onExit(); }
//         ...
//     };
//
// Scenes set callbacks (setOnClick, setOnWillMoveTo ...) and get a KVTouchEvent
// that already carries offsets, maxima and elapsed time. Per finger a node goes
// Idle -> Pressed (touch began accepted, pressed look on) -> Dragging (the finger
// left the 15-point click zone) -> Ended (click or double click, move-ended,
// touch-ended) -> Idle; a second finger pinches (zoom, rotate) and takes the
// click away for the rest of the touch; endThisTouch ends the touch a frame
// later; cancelThisTouch and leaving the scene drop it without callbacks.
//
// Times are engine-clock milliseconds. Engine thread only.
#include "engine/math.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/touch.h"
#include "framework/kv_touch_event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Action;
class EventListenerTouchAllAtOnce;
class EventListenerTouchOneByOne;
class Node;
class Program;
} // namespace eng

struct KVBaseExtras;

class KVBase : public eng::NodePart {
  public:
    // The touch that most recently began on any framework node and has not
    // ended, or -1. With touchOneNodeOnce a node refuses any other finger.
    static int globalMovingTouchId;

    // A click moves less than this (world points, on each axis).
    static constexpr float kClickDistance = 15.0f;
    // A step larger than this flips a direction flag (for the turn point).
    static constexpr float kTurnStep = 20.0f;
    // The z-order that tells cloneToNode to keep the node's own local z-order.
    static constexpr int kKeepZOrder = -99999;

    KVBase(const KVBase&) = delete;
    KVBase& operator=(const KVBase&) = delete;
    virtual ~KVBase();

    // --- identity ----------------------------------------------------------------
    // The own engine node.
    eng::Node* nodeInstance() const { return node_; }
    // The node's KVBase part; null for a null or non-framework node.
    static KVBase* convertToKVBase(const eng::Node* node);
    static int nodeKVInstanceType(const eng::Node* node);
    int getKVInstanceType() const { return instanceType_; }

    // --- what the node does with touches --------------------------------------
    void setClickAble(bool on);
    bool isClickAble() const { return clickAble_; }
    void setMoveAble(bool on);
    bool isMoveAble() const { return moveAble_; }
    // Turning either on also makes the node clickable. aroundCentre re-anchors the
    // node between the two fingers when the second one lands.
    void setZoomAble(bool on, bool aroundCentre = false);
    bool isZoomAble() const { return zoomAble_; }
    void setRotateAble(bool on, bool aroundCentre = false);
    bool isRotateAble() const { return rotateAble_; }
    bool isPinchAroundCentre() const { return pinchAroundCentre_; }

    void setTouchSwallowsTouches(bool on);
    bool isTouchSwallowsTouches() const { return touchSwallowsTouches_; }
    // 0: the listener follows the scene graph; otherwise a fixed priority. Has an
    // effect only before a listener exists or while the priority is fixed.
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    virtual void setTouchOneNodeOnce(bool on) { touchOneNodeOnce_ = on; }
    virtual bool getTouchOneNodeOnce() const { return touchOneNodeOnce_; }

    virtual void setDoubleClickSpeed(int64_t ms);
    virtual int64_t getDoubleClickSpeed() const;

    virtual void setHorizontalMove(bool on) { horizontalMove_ = on; }
    virtual bool getHorizontalMove() const { return horizontalMove_; }
    virtual void setVerticalMove(bool on) { verticalMove_ = on; }
    virtual bool getVerticalMove() const { return verticalMove_; }
    // Drag by per-event increments (true) or from where the touch began.
    void setRelativeMove(bool on) { relativeMove_ = on; }
    bool isRelativeMove() const { return relativeMove_; }
    // Limits the dragged position; ignored while width and height are both 0.
    virtual void setMoveAbleRect(const eng::Rect& rect);
    virtual eng::Rect getMoveAbleRect() const;
    virtual void setZoomMinScale(float scale);
    virtual float getZoomMinScale() const;
    virtual void setZoomMaxScale(float scale);
    virtual float getZoomMaxScale() const;

    // Replaces the content rectangle in the hit test: in the node's own space, or
    // in world space when inNodeSpace is false.
    void setCustomizeTouchRect(const eng::Rect& rect, bool inNodeSpace);
    eng::Rect getCustomizeTouchRect() const;
    bool hasCustomizeTouchRect() const;
    bool isCustomizeTouchRectInNodeSpace() const;
    void cancelCustomizeTouchRect();

    // Take touches even when the node or an ancestor is hidden.
    void setInvisibleTouchAble(bool on) { invisibleTouchAble_ = on; }
    bool isInvisibleTouchAble() const { return invisibleTouchAble_; }

    // --- the pressed look ------------------------------------------------------------
    virtual void setClickEffect(bool on) { clickEffect_ = on; }
    virtual bool getClickEffect() const { return clickEffect_; }
    virtual void setMoveEffect(bool on) { moveEffect_ = on; }
    virtual bool getMoveEffect() const { return moveEffect_; }
    virtual void setEffectColorEnabled(bool on) { effectColorEnabled_ = on; }
    virtual bool getEffectColorEnabled() const { return effectColorEnabled_; }
    virtual void setEffectColor(const eng::Color3B& color);
    virtual eng::Color3B getEffectColor() const;
    virtual void setEffectOpacityEnabled(bool on) { effectOpacityEnabled_ = on; }
    virtual bool getEffectOpacityEnabled() const { return effectOpacityEnabled_; }
    virtual void setEffectOpacity(uint8_t opacity);
    virtual uint8_t getEffectOpacity() const;
    // Effects off, white, 255.
    void noClickMoveEffect();
    // Effects on, grey 166, opacity 180.
    void defaultClickMoveEffect();
    // Applies (texture suffix, tint, opacity) or removes the pressed look; removing
    // always goes back to white and 255.
    void setEffect(bool on);

    // A null suffix clears it. The suffix "|" means fileName is the whole file
    // name to show; anything else is inserted before the name's extension.
    void setSelectedSpriteSuffix(const char* suffix, const std::string& fileName = {},
                                 bool async = false);
    void setSelectedFileName(const std::string& fileName) {
        setSelectedSpriteSuffix("|", fileName, false);
    }
    bool hasSelectedSpriteSuffix() const;
    std::string getSelectedSpriteSuffix() const;
    const std::string& getSelectedFileName() const;
    bool getSelectedSpriteAsync() const;
    void setDisabledSpriteSuffix(const char* suffix, const std::string& fileName = {});
    void setDisabledFileName(const std::string& fileName) {
        setDisabledSpriteSuffix("|", fileName);
    }
    bool hasDisabledSpriteSuffix() const;
    std::string getDisabledSpriteSuffix() const;
    const std::string& getDisabledFileName() const;
    void setNormalFileName(const std::string& fileName);
    const std::string& getNormalFileName() const;

    // --- states ----------------------------------------------------------------------
    // A disabled node takes no touches and gives no clicks.
    virtual void setEnabled(bool enabled, bool recursive = false);
    virtual bool isEnabled() const { return enabled_; }
    // Draws with the grey program (framework children and plain sprites below too,
    // with recursive).
    virtual void setGrayEnabled(bool gray, bool recursive = false);
    virtual bool isGrayEnabled() const { return grayEnabled_; }
    // Selected nodes keep the pressed look.
    void setIsSelected(bool selected);
    bool isSelected() const { return isSelected_; }
    // Whether the current (or last) touch still counts as a click.
    void setIsClick(bool click) { isClick_ = click; }
    bool isClick() const { return isClick_; }

    // --- free values for scenes --------------------------------------------------
    void setUserTag(float tag) { userTag_ = tag; }
    float getUserTag() const { return userTag_; }
    void setUserString(const std::string& text);
    const std::string& getUserString() const;
    // Retained while held.
    void setUserRef(eng::Ref* ref);
    eng::Ref* getUserRef() const;
    // The node's action tag, which binds keyframe timelines to it.
    virtual void setAnimationActionTag(int tag);
    virtual int getAnimationActionTag() const;

    // --- callbacks -------------------------------------------------------------------
    // An empty function clears a slot. The click setters make the node clickable
    // when either click slot is set (and not when both are empty), the move
    // setters movable when any move slot is set.
    void setOnClick(KVTouchCallback cb);
    void setOnDoubleClick(KVTouchCallback cb);
    void setOnMoving(KVTouchCallback cb);
    void setOnMoveEnded(KVTouchCallback cb);
    void setOnWillMoveTo(KVTouchFilter filter);
    void setOnTouchAble(KVTouchFilter filter);
    void setOnTouchEnded(KVTouchCallback cb);
    void setOnTouchCancelled(KVTouchCallback cb);
    void setOnSelected(KVSelectCallback cb);
    const KVTouchCallback& getOnClick() const;
    const KVTouchCallback& getOnDoubleClick() const;
    const KVTouchCallback& getOnMoving() const;
    const KVTouchCallback& getOnMoveEnded() const;
    const KVTouchFilter& getOnWillMoveTo() const;
    const KVTouchFilter& getOnTouchAble() const;
    const KVTouchCallback& getOnTouchEnded() const;
    const KVTouchCallback& getOnTouchCancelled() const;
    const KVSelectCallback& getOnSelected() const;

    // Each calls its slot when set; subclasses add behaviour by overriding. The
    // event may be null.
    virtual bool doEventTouchAble(eng::Node* node, KVTouchEvent* event);
    virtual void doEventClick(eng::Node* node, KVTouchEvent* event);
    virtual void doEventDblClick(eng::Node* node, KVTouchEvent* event);
    virtual bool doEventWillMoveTo(eng::Node* node, KVTouchEvent* event);
    virtual void doEventMoving(eng::Node* node, KVTouchEvent* event);
    virtual void doEventMoveEnded(eng::Node* node, KVTouchEvent* event);
    virtual void doEventSelected(eng::Node* node, bool selected);
    virtual void doEventTouchEnded(eng::Node* node, KVTouchEvent* event);
    virtual void doEventTouchCancelled(eng::Node* node, KVTouchEvent* event);

    // --- listeners -------------------------------------------------------------------
    // The concrete classes call these when their node enters and leaves the scene.
    virtual void doOnEnter();
    virtual void doOnExit();
    // Listeners are registered on entering and removed on leaving while this is on.
    void setAutoRegisterTouchEventListener(bool on, bool recursive = false);
    bool isAutoRegisterTouchEventListener() const { return autoRegister_; }
    virtual void autoAddTouchEventListener();
    // Creates the missing single-touch (one-by-one) and multi-touch (all-at-once)
    // listeners asked for; existing ones stay.
    virtual void addTouchEventListener(bool single, bool multi);
    virtual void removeTouchEventListener();
    bool hasSingleTouchListener() const { return singleListener_ != nullptr; }
    bool hasMultiTouchListener() const { return multiListener_ != nullptr; }

    // --- the touch state machine ---------------------------------------------------
    virtual bool containsTouchLocation(const eng::Touch* touch);
    virtual bool touchBegan(eng::Touch* touch);
    virtual void touchMoved(eng::Touch* touch);
    virtual void touchEnded(eng::Touch* touch);
    virtual void touchCancelled(eng::Touch* touch);
    virtual void touchesBegan(const std::vector<eng::Touch*>& touches);
    virtual void touchesMoved(const std::vector<eng::Touch*>& touches);
    virtual void touchesEnded(const std::vector<eng::Touch*>& touches);
    virtual void touchesCancelled(const std::vector<eng::Touch*>& touches);
    // Ends the touch as if the finger had been lifted, one frame later at its last
    // location; the engine's further events for it are ignored. A null touch
    // means the current finger.
    void endThisTouch(const eng::Touch* touch);
    // Drops the touch silently (no callback).
    void cancelThisTouch(const eng::Touch* touch = nullptr);
    bool isTouchInProgress() const { return touchInProgress_; }
    bool isPinchActive() const { return pinchActive_; }

    // --- what each concrete class supplies ---------------------------------------
    virtual void loadSpriteTexture(bool async) = 0;
    virtual void unloadSpriteTexture() = 0;
    // Content size times the scale.
    virtual eng::Size getContentScaleSize() = 0;
    virtual eng::Rect getContentRectInWorld() = 0;
    virtual eng::Rect getContentRectInNode() = 0;
    // A copy of the node (autoreleased); answers the copy's KVBase.
    virtual KVBase* clone(bool copyTouch, bool cloneEngineChildren) = 0;
    virtual void loadSpriteTextureAddSuffix(const std::string& suffix, const std::string& fileName,
                                            bool async) = 0;
    virtual void loadSpriteTextureRemoveSuffix(const std::string& suffix, bool async) = 0;

    // --- opacity and colour -----------------------------------------------------------
    // Sets the node's value and, unless the node cascades it, each child's
    // (framework children recursively).
    virtual void setOpacityAndChildren(uint8_t opacity);
    virtual void setColorAndChildren(const eng::Color3B& color);

    // --- saved properties -------------------------------------------------------------
    void saveCurrentPosition();
    void saveCurrentScale();
    void saveCurrentZOrder();
    void saveCurrentGlobalZOrder();
    void saveCurrentRotation();
    void saveCurrentVisible();
    void saveCurrentOpacity();
    void saveCurrentEnabled(bool recursive = false);
    // All of the above, in that order, with the enabled state after the visibility.
    void saveCurrentProperties();

    void setSavedPosition(const eng::Vec2& p) { savedPosition_ = p; }
    eng::Vec2 getSavedPosition() const { return savedPosition_; }
    void setSavedScaleX(float s) { savedScaleX_ = s; }
    float getSavedScaleX() const { return savedScaleX_; }
    void setSavedScaleY(float s) { savedScaleY_ = s; }
    float getSavedScaleY() const { return savedScaleY_; }
    void setSavedScale(float s) { savedScaleX_ = savedScaleY_ = s; }
    float getSavedScale() const { return savedScaleX_; }
    void setSavedZOrder(int z) { savedZOrder_ = z; }
    int getSavedZOrder() const { return savedZOrder_; }
    void setSavedGlobalZOrder(int z) { savedGlobalZOrder_ = z; }
    int getSavedGlobalZOrder() const { return savedGlobalZOrder_; }
    void setSavedRotation(float r) { savedRotation_ = r; }
    float getSavedRotation() const { return savedRotation_; }
    // With recursive, also the direct framework children's saved state (one level).
    void setSavedEnabled(bool enabled, bool recursive = false);
    bool getSavedEnabled() const { return savedEnabled_; }
    void setSavedVisible(bool visible) { savedVisible_ = visible; }
    bool getSavedVisible() const { return savedVisible_; }
    void setSavedOpacity(uint8_t opacity) { savedOpacity_ = opacity; }
    uint8_t getSavedOpacity() const { return savedOpacity_; }

    // With a duration above 0 these run an action; otherwise they set at once.
    void restoreSavedPosition(float duration = 0);
    void restoreSavedScale(float duration = 0);
    void restoreSavedRotation(float duration = 0);
    void restoreSavedOpacity(float duration = 0);
    void restoreSavedZOrder();
    void restoreSavedGlobalZOrder();
    void restoreSavedVisible();
    void restoreSavedEnabled(bool recursive = false);
    // Sends the node back while it cannot be touched: enabledBefore, a delay, the
    // move, enabledAfter, then done.
    void restoreSavedPosition(float duration, bool enabledBefore, bool enabledAfter, bool recursive,
                              float delay, std::function<void()> done = {});

    // --- action shortcuts (on the own node; each answers the action it ran) --------
    eng::Action* runActionMoveTo(float duration, const eng::Vec2& position, float delay = 0);
    // From position + offset (hidden until the delay is over) back to the position.
    eng::Action* runActionMoveIn(float duration, const eng::Vec2& offset, float delay = 0);
    // To position + offset, hidden, then back in place (still hidden).
    eng::Action* runActionMoveOut(float duration, const eng::Vec2& offset, float delay = 0);
    eng::Action* runActionDelay(float delay, std::function<void()> fn);
    eng::Action* runActionRepeat(float delay, unsigned times, std::function<void()> fn);
    eng::Action* runActionRepeatForever(float delay, std::function<void()> fn);
    eng::Action* runActionDelayRemoveSelf(float delay);
    // Opacity 0, then a fade to 255.
    virtual void runActionFadeIn(float duration, float delay = 0, bool show = true, int depth = 0,
                                 bool stopActions = false);
    // A fade to the current (-1) or the saved (-2) opacity, from 0.
    virtual void runActionFadeInCurrentOpacity(float duration, float delay = 0, bool show = true,
                                               int depth = 0, bool stopActions = false);
    virtual void runActionFadeInSavedOpacity(float duration, float delay = 0, bool show = true,
                                             int depth = 0, bool stopActions = false);
    // depth bounds how many framework levels below are hidden at the end; the
    // fading itself reaches the whole tree.
    virtual void runActionFadeOut(float duration, float delay = 0, bool hide = true, int depth = 0,
                                  bool stopActions = false);
    // target: an opacity, -1 the current one, -2 the saved one (for a negative
    // target the node starts from 0).
    virtual void runActionFadeTo(float duration, int target, float delay = 0, bool show = true,
                                 int depth = 0, bool stopActions = false);

    // --- geometry ----------------------------------------------------------------------
    eng::Vec2 getPositionWorld() const;
    // Does nothing without a parent.
    void setPositionWorld(const eng::Vec2& world);
    eng::Vec2 getPositionInNode(const eng::Node* n) const;
    eng::Vec2 getPositionFromNode(const eng::Node* n) const;
    void setPositionFromNode(const eng::Node* n);
    eng::Vec2 getScaleInNode(const eng::Node* n) const;
    eng::Vec2 getScaleFromNode(const eng::Node* n) const;
    float getRotationInNode(const eng::Node* n) const;
    float getRotationFromNode(const eng::Node* n) const;
    eng::Vec2 getRotationInNodeXY(const eng::Node* n) const;
    eng::Vec2 getRotationFromNodeXY(const eng::Node* n) const;
    // Tracks n every frame (position plus offset, and optionally its scale and
    // rotation); null stops. The followed node is watched weakly: following ends
    // when it goes.
    void followNode(eng::Node* n, const eng::Vec2& offset = {}, bool followScale = false,
                    bool followRotation = false);
    eng::Node* getFollowingNode() const;

    // --- cloning -----------------------------------------------------------------------
    // A clone that looks the same inside n, added to n at zOrder (kKeepZOrder: the
    // node's own local z-order).
    KVBase* cloneToNode(eng::Node* n, int zOrder = kKeepZOrder, bool copyTouch = true,
                        bool cloneEngineChildren = true);
    static void cloneSubNodes(const eng::Node* from, eng::Node* to, bool copyTouch,
                              bool cloneEngineChildren);
    static void copyProperties(const KVBase* src, KVBase* dst, bool copyTouch);

  protected:
    KVBase(eng::Node& node, KVInstanceType type);

    // Puts a program on a node that draws with one (null: the standard look).
    // Concrete classes whose picture lives elsewhere override it.
    virtual void applyProgram(eng::Program* program);
    static void applyProgramTo(eng::Node* node, eng::Program* program);

  private:
    bool wantsEffect() const;
    eng::Vec2 parentPoint(const eng::Touch& touch) const;
    KVTouchEvent makeEvent(const eng::Touch& touch, const eng::Vec2& parentPoint,
                           const eng::Vec2& worldPoint);
    void resetVariable();
    void registerListener(eng::Ref* listener);
    void followStep();

    // The cold state: made by the first setter or touch that needs it (see
    // kv_base_extras.h); extras() answers the defaults until then.
    const KVBaseExtras& extras() const;
    KVBaseExtras& makeExtras();
    template <class T, class V>
    void setExtra(T KVBaseExtras::*member, V&& value);

    // What every node carries: read on each touch, or set for every node a layout
    // builds (the saved properties, the user tag).
    eng::Node* node_;
    KVInstanceType instanceType_;
    int touchPriority_ = 0;
    int touchId_ = -1; // the owner id, compared with globalMovingTouchId
    float userTag_ = -1.0f;
    // Grows whenever a touch starts or is dropped, so code after a callback can
    // tell that the callback ended the touch (or the node left the scene).
    uint64_t touchSerial_ = 0;
    eng::RefPtr<eng::EventListenerTouchOneByOne> singleListener_;
    eng::RefPtr<eng::EventListenerTouchAllAtOnce> multiListener_;
    std::unique_ptr<KVBaseExtras> extras_;

    eng::Vec2 savedPosition_;
    float savedScaleX_ = 1, savedScaleY_ = 1;
    int savedZOrder_ = 0;
    int savedGlobalZOrder_ = 0;
    float savedRotation_ = 0;
    uint8_t savedOpacity_ = 255;
    bool savedEnabled_ = true;
    bool savedVisible_ = true;

    bool clickAble_ = false;
    bool moveAble_ = false;
    bool zoomAble_ = false;
    bool rotateAble_ = false;
    bool pinchAroundCentre_ = false;
    bool touchSwallowsTouches_ = true;
    bool touchOneNodeOnce_ = true;
    bool clickEffect_ = true;
    bool moveEffect_ = true;
    bool effectColorEnabled_ = true;
    bool effectOpacityEnabled_ = true;
    bool horizontalMove_ = true;
    bool verticalMove_ = true;
    bool relativeMove_ = true;
    bool enabled_ = true;
    bool invisibleTouchAble_ = false;
    bool grayEnabled_ = false;
    bool isSelected_ = false;
    bool isClick_ = false;
    bool autoRegister_ = true;

    // --- the current touch ---
    bool touchInProgress_ = false;
    bool touchEndedByCode_ = false;
    bool pinchActive_ = false;
    bool hadPinch_ = false;
};
