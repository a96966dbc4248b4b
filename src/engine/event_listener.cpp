/*
 * Makes each kind of listener on the heap, passing it to autorelease() before returning it, and
 * tells whether a one-by-one listener holds a touch.
 */
#include "engine/event_listener.h"

#include <algorithm>

namespace eng {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne;
    l->autorelease();
    return l;
}

// Linear search: with claimed_ holding 0 and 2, asking for 2 gives true and 1 false; an empty list
// gives false.
bool EventListenerTouchOneByOne::claims(int touchId) const {
    return std::find(claimed_.begin(), claimed_.end(), touchId) != claimed_.end();
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* l = new EventListenerTouchAllAtOnce;
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard;
    l->autorelease();
    return l;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
    auto* l = new EventListenerCustom;
    // Name and callback have no public setters, so both are filled in before the caller gets the
    // listener.
    l->name_ = eventName;
    l->callback_ = std::move(callback);
    l->autorelease();
    return l;
}

} // namespace eng
