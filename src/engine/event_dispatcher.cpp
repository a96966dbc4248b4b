/*
 * Keeps registered listeners in one list per kind and hands each event to a sorted snapshot of the
 * fitting list. Handlers may add or remove listeners, move nodes or send further events, so
 * changes to the lists are held back: removal only marks a listener, and additions wait in toAdd_.
 * A Scope counts the nesting depth and settles both when the outermost dispatch ends. Before each
 * call, available() is asked again, so a change made by one handler counts for the listeners after
 * it. A map from node to listeners serves pausing, removal and draw-order ranking.
 */
#include "engine/event_dispatcher.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/tree_guard.h"

#include <algorithm>

namespace eng {

// Marks a dispatch: nested dispatches (a custom event sent from a touch
// handler) share one pending state, applied when the outermost one ends.
class EventDispatcher::Scope {
  public:
    explicit Scope(EventDispatcher& d) : d_(d) { ++d_.depth_; }
    ~Scope() {
        // The depth has to drop before sweep() runs, because sweep() does nothing while it is
        // above 0.
        if (--d_.depth_ > 0) return;
        d_.sweep();
        std::vector<RefPtr<EventListener>> adding;
        // Takes the waiting listeners out first, leaving toAdd_ empty for the next dispatch. Where
        // they land in a list does not matter, since ordered() sorts at each dispatch.
        adding.swap(d_.toAdd_);
        for (auto& l : adding)
            if (l->registered_) d_.listOf(l->type()).push_back(l);
        // Lifts the bar set by pauseListenersForNode, so a listener whose node left and came back
        // hears the next event.
        auto clear = [](std::vector<RefPtr<EventListener>>& list) {
            for (auto& l : list)
                l->skipDispatch_ = false;
        };
        clear(d_.oneByOne_);
        clear(d_.allAtOnce_);
        clear(d_.keyboard_);
        clear(d_.custom_);
    }

  private:
    EventDispatcher& d_;
    // Ends after the body above: nodes taken out during the dispatch die last.
    TreeWalkGuard guard_;
};

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    // Also clears the node link and the registered mark of listeners that are still referenced
    // elsewhere.
    removeAllEventListeners();
}

std::vector<RefPtr<EventListener>>& EventDispatcher::listOf(EventListener::Type type) {
    switch (type) {
    case EventListener::Type::TouchOneByOne:
        return oneByOne_;
    case EventListener::Type::TouchAllAtOnce:
        return allAtOnce_;
    case EventListener::Type::Keyboard:
        return keyboard_;
    case EventListener::Type::Custom:
        break;
    }
    return custom_;
}

// The callers have already checked that the listener is not null and not registered. The mark is
// set even when the listener only joins the waiting list, so a second registration within the same
// dispatch is refused. The growing serial records the order of registration, which ordered() uses
// to break ties.
void EventDispatcher::addListener(EventListener* listener) {
    listener->registered_ = true;
    listener->skipDispatch_ = false;
    listener->serial_ = ++serial_;
    if (depth_ > 0)
        toAdd_.emplace_back(listener);
    else
        listOf(listener->type()).emplace_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    if (listener->registered_) {
        ENG_WARN("engine", "an event listener can be registered only once");
        return;
    }
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    // A listener added to a node that is not running starts paused and stays silent until
    // resumeListenersForNode is called for that node.
    listener->paused_ = !node->isRunning();
    // The map holds plain pointers and owns nothing; unregister() takes the entry out before the
    // lists let go of the listener. The node's count goes up here and down in detachFromNode, so
    // the two must stay paired.
    byNode_[node].push_back(listener);
    ++node->eventListenerCount_;
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) return;
    // Sorting tells fixed listeners apart by the sign of their priority, so 0 would belong to
    // neither side of the node-bound ones.
    if (priority == 0) {
        ENG_WARN("engine", "fixed listener priority 0 is reserved for node-bound listeners");
        return;
    }
    if (listener->registered_) {
        ENG_WARN("engine", "an event listener can be registered only once");
        return;
    }
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->paused_ = false;
    addListener(listener);
}

EventListenerCustom*
EventDispatcher::addCustomEventListener(const std::string& eventName,
                                        std::function<void(EventCustom*)> callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, std::move(callback));
    // Priority 1 places it after the listeners bound to nodes. The dispatcher's reference keeps
    // the returned listener alive while it is registered.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::detachFromNode(EventListener* listener) {
    Node* node = listener->node_;
    if (!node) return;
    auto it = byNode_.find(node);
    if (it != byNode_.end()) {
        // An emptied entry is dropped from the map, which lets hasListenersForNode answer from the
        // key alone.
        std::erase(it->second, listener);
        if (it->second.empty()) byNode_.erase(it);
    }
    // Writes to the node, so a node must still exist when its listeners are unregistered.
    --node->eventListenerCount_;
    listener->node_ = nullptr;
}

// The common path of every removal. It cuts the listener off at once through its flags, its claims
// and its node link, but leaves it in its main list until sweep(), which runs here when no
// dispatch is active and otherwise at the end of the outermost one. A second call for the same
// listener does nothing.
void EventDispatcher::unregister(EventListener* listener) {
    if (!listener->registered_) return;
    // Clearing toAdd_ or sweeping may release the last other reference while the listener is still
    // in use here.
    RefPtr<EventListener> keep(listener);
    listener->registered_ = false;
    listener->skipDispatch_ = true;
    if (listener->type() == EventListener::Type::TouchOneByOne)
        static_cast<EventListenerTouchOneByOne*>(listener)->claimed_.clear();
    detachFromNode(listener);
    // A listener added and removed within one dispatch never reaches its main list.
    std::erase_if(toAdd_, [listener](const RefPtr<EventListener>& l) { return l == listener; });
    needsSweep_ = true;
    if (depth_ == 0) sweep();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener) unregister(listener);
}

void EventDispatcher::removeListenersForNode(Node* node, bool recursive) {
    if (!node) return;
    auto it = byNode_.find(node);
    if (it != byNode_.end()) {
        // Works on a copy, because unregister() shrinks the map's vector and finally erases the
        // entry that holds it.
        std::vector<EventListener*> listeners = it->second;
        for (EventListener* l : listeners)
            unregister(l);
    }
    if (recursive)
        for (auto& child : node->children())
            removeListenersForNode(child.get(), true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    // Matches are gathered before any is removed, since unregister() may erase from the lists
    // being walked. Waiting listeners are included, so one added earlier in the same dispatch goes
    // too, and node-bound listeners for the name are removed like fixed ones.
    std::vector<RefPtr<EventListener>> matches;
    for (auto* list : {&custom_, &toAdd_})
        for (auto& l : *list)
            if (l->type() == EventListener::Type::Custom &&
                static_cast<EventListenerCustom*>(l.get())->eventName() == eventName)
                matches.push_back(l);
    for (auto& l : matches)
        unregister(l.get());
}

void EventDispatcher::removeAllEventListeners() {
    // The combined copy keeps the walk independent of the lists, which unregister() changes.
    std::vector<RefPtr<EventListener>> all;
    for (auto* list : {&oneByOne_, &allAtOnce_, &keyboard_, &custom_, &toAdd_})
        all.insert(all.end(), list->begin(), list->end());
    for (auto& l : all)
        unregister(l.get());
}

void EventDispatcher::sweep() {
    // Lists are compacted only between dispatches; the flag spares the four passes when nothing
    // has been removed.
    if (!needsSweep_ || depth_ > 0) return;
    needsSweep_ = false;
    auto dead = [](const RefPtr<EventListener>& l) { return !l->registered_; };
    std::erase_if(oneByOne_, dead);
    std::erase_if(allAtOnce_, dead);
    std::erase_if(keyboard_, dead);
    std::erase_if(custom_, dead);
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (!listener || !listener->registered_) return;
    if (listener->node_) {
        ENG_WARN("engine", "a listener bound to a node keeps the node's order");
        return;
    }
    if (fixedPriority == 0) {
        ENG_WARN("engine", "fixed listener priority 0 is reserved for node-bound listeners");
        return;
    }
    // No list needs sorting again: the next snapshot uses the new value, while a dispatch already
    // under way keeps the order it started with.
    listener->fixedPriority_ = fixedPriority;
}

void EventDispatcher::pauseListenersForNode(Node* node, bool recursive) {
    auto it = byNode_.find(node);
    if (it != byNode_.end()) {
        for (EventListener* l : it->second) {
            l->paused_ = true;
            // A node that leaves in the middle of a touch hears no more of it,
            // even when it comes back within the same dispatch.
            if (depth_ > 0) l->skipDispatch_ = true;
            // Forgetting the claims means that a touch begun before the pause sends no move or end
            // to this listener after it resumes.
            if (l->type() == EventListener::Type::TouchOneByOne)
                static_cast<EventListenerTouchOneByOne*>(l)->claimed_.clear();
        }
    }
    if (recursive)
        for (auto& child : node->children())
            pauseListenersForNode(child.get(), true);
}

// Leaves skipDispatch_ alone, so a node resumed in the middle of a dispatch stays silent until the
// outermost one ends.
void EventDispatcher::resumeListenersForNode(Node* node, bool recursive) {
    auto it = byNode_.find(node);
    if (it != byNode_.end())
        for (EventListener* l : it->second)
            l->paused_ = false;
    if (recursive)
        for (auto& child : node->children())
            resumeListenersForNode(child.get(), true);
}

// Removed listeners can linger in the lists during a dispatch, so only registered ones are
// counted, together with those still waiting to be added.
size_t EventDispatcher::listenerCount() const {
    auto live = [](const std::vector<RefPtr<EventListener>>& list) {
        return static_cast<size_t>(
            std::count_if(list.begin(), list.end(),
                          [](const RefPtr<EventListener>& l) { return l->registered_; }));
    };
    return live(oneByOne_) + live(allAtOnce_) + live(keyboard_) + live(custom_) + live(toAdd_);
}

bool EventDispatcher::hasListenersForNode(const Node* node) const {
    return byNode_.count(node) > 0;
}

// Asked right before each call rather than once per snapshot, because an earlier handler may have
// removed, disabled or paused the listener.
bool EventDispatcher::available(const EventListener* l) {
    return l->registered_ && l->enabled_ && !l->paused_ && !l->skipDispatch_;
}

namespace {

// Draw order of the nodes that have listeners: ranked as drawn (children with
// negative z, the node, the other children), grouped by global z-order.
struct NodeRank {
    float globalZ;
    uint64_t drawIndex;
};

void rankNodes(Node* node, uint64_t& counter, std::unordered_map<const Node*, NodeRank>& ranks,
               const std::unordered_map<const Node*, std::vector<EventListener*>>& byNode) {
    // The loop below stops at the first child whose z is not negative, so the children must be in
    // order before it starts.
    node->sortAllChildren();
    const auto& children = node->children();
    size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder() < 0; ++i)
        rankNodes(children[i].get(), counter, ranks, byNode);
    // Nodes without listeners get no rank, but their children are still visited. The counter is
    // raised before use, so ranked nodes start at 1 and 0 is left for nodes outside the scene.
    // Visibility plays no part.
    if (byNode.count(node)) ranks[node] = {node->globalZOrder(), ++counter};
    for (; i < children.size(); ++i)
        rankNodes(children[i].get(), counter, ranks, byNode);
}

} // namespace

// Sorts into three bands: negative fixed priorities, node-bound listeners, positive fixed
// priorities. Listeners with priorities 2 and -5, one on a back node and one on a front node are
// served as -5, front, back, 2 when both nodes share a global z. The references in the result keep
// the listeners alive while handlers run, even if they are removed meanwhile.
std::vector<RefPtr<EventListener>>
EventDispatcher::ordered(const std::vector<RefPtr<EventListener>>& list) {
    std::vector<RefPtr<EventListener>> out;
    out.reserve(list.size());
    bool anyNode = false;
    for (auto& l : list) {
        if (!l->registered_) continue;
        out.push_back(l);
        anyNode = anyNode || l->node_ != nullptr;
    }
    std::unordered_map<const Node*, NodeRank> ranks;
    // The scene is walked only when a listener bound to a node is present; fixed priorities need
    // no ranks.
    if (anyNode) {
        uint64_t counter = 0;
        if (Scene* root = Director::instance().runningScene())
            rankNodes(root, counter, ranks, byNode_);
    }
    // Nodes outside the running scene come after every ranked one.
    auto rankOf = [&ranks](const EventListener* l) {
        auto it = ranks.find(l->node_);
        return it == ranks.end() ? NodeRank{-1e30f, 0} : it->second;
    };
    std::stable_sort(out.begin(), out.end(),
                     [&](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
                         auto band = [](const EventListener* l) {
                             return l->node_ ? 1 : (l->fixedPriority_ < 0 ? 0 : 2);
                         };
                         int ba = band(a.get()), bb = band(b.get());
                         if (ba != bb) return ba < bb;
                         if (ba != 1) {
                             if (a->fixedPriority_ != b->fixedPriority_)
                                 return a->fixedPriority_ < b->fixedPriority_;
                             // Equal fixed priorities are served in order of registration, the
                             // opposite of listeners that share a node.
                             return a->serial_ < b->serial_;
                         }
                         NodeRank ra = rankOf(a.get()), rb = rankOf(b.get());
                         if (ra.globalZ != rb.globalZ) return ra.globalZ > rb.globalZ;
                         if (ra.drawIndex != rb.drawIndex) return ra.drawIndex > rb.drawIndex;
                         // Several listeners on one node: the later one first, as
                         // if drawn on top.
                         return a->serial_ > b->serial_;
                     });
    return out;
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event) return;
    // The type tag decides the cast, so an event's class must match the type it was constructed
    // with.
    switch (event->type()) {
    case Event::Type::Touch:
        if (inputEnabled_) dispatchTouch(static_cast<EventTouch*>(event));
        break;
    case Event::Type::Keyboard:
        if (inputEnabled_) dispatchKeyboard(static_cast<EventKeyboard*>(event));
        break;
    case Event::Type::Custom:
        dispatchCustom(static_cast<EventCustom*>(event));
        break;
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // The event lives on the stack and is delivered before this returns, so a handler must not
    // keep a pointer to it.
    EventCustom event(eventName, userData);
    dispatchEvent(&event);
}

// Serves the one-by-one listeners first, touch by touch, then hands what is left to the
// all-at-once listeners in a single call each. A listener claims a touch by returning true from
// its began handler, and only claimed touches bring it moves and ends.
void EventDispatcher::dispatchTouch(EventTouch* event) {
    Scope scope(*this);
    const TouchPhase phase = event->phase();
    // A separate copy, so that swallowed touches can be erased while the loop below walks the
    // event's own list.
    std::vector<Touch*> remaining = event->touches();

    if (!oneByOne_.empty()) {
        std::vector<RefPtr<EventListener>> listeners = ordered(oneByOne_);
        for (Touch* touch : event->touches()) {
            for (auto& base : listeners) {
                auto* l = static_cast<EventListenerTouchOneByOne*>(base.get());
                if (!available(l)) continue;
                event->currentTarget_ = l->node_;
                bool claimed = false;
                const int id = touch->id();
                switch (phase) {
                case TouchPhase::Began:
                    if (l->onTouchBegan) {
                        claimed = l->onTouchBegan(touch, event);
                        // A listener that left during its own began keeps no claim.
                        if (claimed && available(l)) l->claimed_.push_back(id);
                    }
                    break;
                case TouchPhase::Moved:
                    if (l->claims(id)) {
                        claimed = true;
                        if (l->onTouchMoved) l->onTouchMoved(touch, event);
                    }
                    break;
                case TouchPhase::Ended:
                case TouchPhase::Cancelled:
                    if (l->claims(id)) {
                        claimed = true;
                        // The claim is gone before the handler runs, and it goes even when no
                        // handler is set.
                        std::erase(l->claimed_, id);
                        auto& handler =
                            phase == TouchPhase::Ended ? l->onTouchEnded : l->onTouchCancelled;
                        if (handler) handler(touch, event);
                    }
                    break;
                }
                // Stopping ends the whole event: the remaining touches and the all-at-once
                // listeners are not served either.
                if (event->isStopped()) return;
                // Swallowing hides the touch from later one-by-one listeners and from the
                // all-at-once ones. A listener that removed itself in its handler no longer
                // swallows. With touches A and B, if A is swallowed, the second stage receives
                // only B.
                if (claimed && l->registered_ && l->swallow_) {
                    std::erase(remaining, touch);
                    break;
                }
            }
        }
    }

    if (remaining.empty() || allAtOnce_.empty()) return;
    std::vector<RefPtr<EventListener>> listeners = ordered(allAtOnce_);
    for (auto& base : listeners) {
        auto* l = static_cast<EventListenerTouchAllAtOnce*>(base.get());
        if (!available(l)) continue;
        event->currentTarget_ = l->node_;
        const EventListenerTouchAllAtOnce::Handler* handler = nullptr;
        switch (phase) {
        case TouchPhase::Began:
            handler = &l->onTouchesBegan;
            break;
        case TouchPhase::Moved:
            handler = &l->onTouchesMoved;
            break;
        case TouchPhase::Ended:
            handler = &l->onTouchesEnded;
            break;
        case TouchPhase::Cancelled:
            handler = &l->onTouchesCancelled;
            break;
        }
        // All the touches left over arrive together in one call, in the event's order.
        if (*handler) (*handler)(remaining, event);
        if (event->isStopped()) return;
    }
}

void EventDispatcher::dispatchKeyboard(EventKeyboard* event) {
    if (keyboard_.empty()) return;
    Scope scope(*this);
    // One snapshot serves the whole event; every available listener hears the key until one of
    // them stops it.
    std::vector<RefPtr<EventListener>> listeners = ordered(keyboard_);
    for (auto& base : listeners) {
        auto* l = static_cast<EventListenerKeyboard*>(base.get());
        if (!available(l)) continue;
        event->currentTarget_ = l->node_;
        auto& handler = event->isPressed() ? l->onKeyPressed : l->onKeyReleased;
        if (handler) handler(event->keyCode(), event);
        if (event->isStopped()) return;
    }
}

void EventDispatcher::dispatchCustom(EventCustom* event) {
    if (custom_.empty()) return;
    Scope scope(*this);
    std::vector<RefPtr<EventListener>> matching;
    // Filtering by exact name comes before sorting, so the scene is ranked only when a matching
    // listener is bound to a node. Removed listeners still in the list may match here, and
    // ordered() drops them.
    for (auto& l : custom_)
        if (static_cast<EventListenerCustom*>(l.get())->eventName() == event->eventName())
            matching.push_back(l);
    if (matching.empty()) return;
    std::vector<RefPtr<EventListener>> listeners = ordered(matching);
    for (auto& base : listeners) {
        auto* l = static_cast<EventListenerCustom*>(base.get());
        if (!available(l)) continue;
        event->currentTarget_ = l->node_;
        if (l->callback_) l->callback_(event);
        if (event->isStopped()) return;
    }
}

} // namespace eng
