#pragma once
// Delivers touches, keys and custom events to listeners, on the engine thread.
//
// Order: fixed priorities below 0 (lowest first), then listeners bound to
// nodes in reverse draw order (the top-most node first; a higher global
// z-order counts as higher), then fixed priorities above 0.
//
// During a dispatch: a listener removed (or whose node leaves the scene) is
// skipped at once and loses its claimed touches; a listener added waits for
// the next event; nodes taken out of the tree are destroyed only when the
// dispatch is over.
#include "engine/event.h"
#include "engine/event_listener.h"
#include "engine/ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Node;

class EventDispatcher {
  public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Bound to a node: paused while the node is not running, removed when it dies.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0 (0 means "bound to a node").
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    // A fixed-priority listener (priority 1) for the named custom event.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(EventCustom*)> callback);

    void removeEventListener(EventListener* listener);
    void removeListenersForNode(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();

    // Changes a fixed priority (listeners bound to nodes keep their order).
    void setPriority(EventListener* listener, int fixedPriority);

    void pauseListenersForNode(Node* node, bool recursive = false);
    void resumeListenersForNode(Node* node, bool recursive = false);

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // Touches and keys are dropped while input is off (scene transitions);
    // custom events always go through.
    bool isInputEnabled() const { return inputEnabled_; }
    void setInputEnabled(bool enabled) { inputEnabled_ = enabled; }

    bool isDispatching() const { return depth_ > 0; }
    size_t listenerCount() const;
    bool hasListenersForNode(const Node* node) const;

  private:
    void addListener(EventListener* listener);
    std::vector<RefPtr<EventListener>>& listOf(EventListener::Type type);
    void unregister(EventListener* listener);
    void detachFromNode(EventListener* listener);
    void sweep();
    // The listeners of a list in serving order, as a snapshot.
    std::vector<RefPtr<EventListener>> ordered(const std::vector<RefPtr<EventListener>>& list);
    static bool available(const EventListener* listener);

    void dispatchTouch(EventTouch* event);
    void dispatchKeyboard(EventKeyboard* event);
    void dispatchCustom(EventCustom* event);

    std::vector<RefPtr<EventListener>> oneByOne_;
    std::vector<RefPtr<EventListener>> allAtOnce_;
    std::vector<RefPtr<EventListener>> keyboard_;
    std::vector<RefPtr<EventListener>> custom_;
    std::vector<RefPtr<EventListener>> toAdd_;
    std::unordered_map<const Node*, std::vector<EventListener*>> byNode_;
    uint64_t serial_ = 0;
    int depth_ = 0;
    bool inputEnabled_ = true;
    bool needsSweep_ = false;

    class Scope;
};

} // namespace eng
