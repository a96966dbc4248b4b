#pragma once
// Listeners are registered with the event dispatcher either bound to a node
// (served in draw order, top-most first, and paused with the node) or at a
// fixed priority. Callbacks are plain function objects set on the listener.
#include "engine/event.h"
#include "engine/ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Node;

class EventListener : public Ref {
  public:
    enum class Type { TouchOneByOne, TouchAllAtOnce, Keyboard, Custom };

    Type type() const { return type_; }
    // A disabled listener stays registered but gets nothing.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isPaused() const { return paused_; }
    bool isRegistered() const { return registered_; }
    // 0 for a listener bound to a node.
    int fixedPriority() const { return fixedPriority_; }
    Node* sceneGraphNode() const { return node_; }

  protected:
    explicit EventListener(Type type) : type_(type) {}

  private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool paused_ = false;
    bool registered_ = false;
    bool skipDispatch_ = false; // removed or paused during the current dispatch
    int fixedPriority_ = 0;
    uint64_t serial_ = 0; // order of registration
    Node* node_ = nullptr;
};

// One finger at a time: began answers whether the listener claims the touch;
// moved, ended and cancelled then go to the claimants only. A swallowing
// claimant keeps the touch from the listeners after it.
class EventListenerTouchOneByOne : public EventListener {
  public:
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    bool isSwallowTouches() const { return swallow_; }
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool claims(int touchId) const;
    const std::vector<int>& claimedTouches() const { return claimed_; }

  private:
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    friend class EventDispatcher;
    bool swallow_ = false;
    std::vector<int> claimed_;
};

// Every touch of an event not swallowed by a one-by-one listener, together.
class EventListenerTouchAllAtOnce : public EventListener {
  public:
    static EventListenerTouchAllAtOnce* create();

    using Handler = std::function<void(const std::vector<Touch*>&, Event*)>;
    Handler onTouchesBegan;
    Handler onTouchesMoved;
    Handler onTouchesEnded;
    Handler onTouchesCancelled;

  private:
    EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
};

class EventListenerKeyboard : public EventListener {
  public:
    static EventListenerKeyboard* create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

  private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

class EventListenerCustom : public EventListener {
  public:
    static EventListenerCustom* create(const std::string& eventName,
                                       std::function<void(EventCustom*)> callback);
    const std::string& eventName() const { return name_; }

  private:
    EventListenerCustom() : EventListener(Type::Custom) {}
    friend class EventDispatcher;
    std::string name_;
    std::function<void(EventCustom*)> callback_;
};

} // namespace eng
