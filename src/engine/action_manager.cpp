#include "engine/action_manager.h"

#include "engine/action.h"
#include "engine/node.h"
#include "engine/tree_guard.h"

#include <algorithm>

namespace eng {

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    RefPtr<Action> keep(action);
    if (running_.count(action)) removeAction(action);
    Entry* entry = find(target);
    if (!entry) {
        auto fresh = std::make_unique<Entry>();
        fresh->target = target;
        fresh->paused = paused;
        entry = fresh.get();
        entries_.push_back(std::move(fresh));
        index_[target] = entry;
    }
    // Stamped with the current pass: added during a frame, first stepped in the next.
    entry->actions.push_back({keep, pass_});
    running_[action] = entry;
    action->startWithTarget(target);
}

void ActionManager::bury(RefPtr<Action> action) {
    if (updating_) graveyard_.push_back(std::move(action));
}

void ActionManager::removeSlot(Entry* entry, size_t index) {
    RefPtr<Action> action = std::move(entry->actions[index].action);
    entry->actions[index].action = nullptr;
    running_.erase(action.get());
    needsPurge_ = true;
    if (action->isRunning()) action->stop();
    if (!updating_) {
        std::erase_if(entry->actions, [](const Slot& s) { return !s.action; });
        if (entry->actions.empty() && !entry->removed) retire(entry);
    }
    bury(std::move(action));
}

void ActionManager::retire(Entry* entry) {
    entry->removed = true;
    index_.erase(entry->target.get());
    needsPurge_ = true;
    // Stop everything only after the entry is detached: a stop may run code
    // that starts new actions on the same node, which go to a new entry.
    std::vector<RefPtr<Action>> stopping;
    for (auto& slot : entry->actions) {
        if (slot.action) {
            running_.erase(slot.action.get());
            stopping.push_back(std::move(slot.action));
            slot.action = nullptr;
        }
    }
    entry->actions.clear();
    for (auto& action : stopping)
        if (action->isRunning()) action->stop();
    for (auto& action : stopping)
        bury(std::move(action));
    // Outside a frame the node is let go at once (it may die here); the empty
    // entry is compacted away later.
    if (!updating_) entry->target = nullptr;
}

void ActionManager::removeAction(Action* action) {
    auto it = running_.find(action);
    if (it == running_.end()) return;
    Entry* entry = it->second;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i].action == action) {
            removeSlot(entry, i);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        Action* a = entry->actions[i].action.get();
        if (a && a->tag() == tag) {
            removeSlot(entry, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    RefPtr<Node> keep(target);
    std::vector<RefPtr<Action>> matches;
    for (auto& slot : entry->actions)
        if (slot.action && slot.action->tag() == tag) matches.push_back(slot.action);
    for (auto& action : matches)
        removeAction(action.get());
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    RefPtr<Node> keep(target);
    retire(entry);
}

void ActionManager::removeAllActions() {
    std::vector<Entry*> live;
    for (auto& entry : entries_)
        if (!entry->removed) live.push_back(entry.get());
    for (Entry* entry : live)
        retire(entry);
    purge();
}

Action* ActionManager::actionByTag(int tag, const Node* target) const {
    Entry* entry = find(target);
    if (!entry) return nullptr;
    for (auto& slot : entry->actions)
        if (slot.action && slot.action->tag() == tag) return slot.action.get();
    return nullptr;
}

size_t ActionManager::numberOfRunningActions(const Node* target) const {
    Entry* entry = find(target);
    if (!entry) return 0;
    return static_cast<size_t>(std::count_if(entry->actions.begin(), entry->actions.end(),
                                             [](const Slot& s) { return s.action != nullptr; }));
}

size_t ActionManager::numberOfRunningActionsByTag(const Node* target, int tag) const {
    Entry* entry = find(target);
    if (!entry) return 0;
    return static_cast<size_t>(
        std::count_if(entry->actions.begin(), entry->actions.end(),
                      [tag](const Slot& s) { return s.action && s.action->tag() == tag; }));
}

size_t ActionManager::totalActionCount() const {
    return running_.size();
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* entry = find(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* entry = find(target)) entry->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Entry* entry = find(target);
    return entry && entry->paused;
}

// Entries, their action lists and the actions are separate allocations; asking
// for them a few entries ahead, one level deeper each step, hides most of the
// memory latency when many nodes have actions.
void ActionManager::prefetchAhead(size_t e) const {
    const size_t n = entries_.size();
    if (e + 8 < n) __builtin_prefetch(entries_[e + 8].get());
    if (e + 4 < n) __builtin_prefetch(entries_[e + 4]->actions.data());
    if (e + 2 < n) {
        const Entry* ahead = entries_[e + 2].get();
        if (!ahead->actions.empty()) __builtin_prefetch(ahead->actions.front().action.get());
    }
}

void ActionManager::update(float dt) {
    TreeWalkGuard guard;
    // Dead entries left by removals since the last frame go first.
    purge();
    ++pass_;
    updating_ = true;
    for (size_t e = 0; e < entries_.size(); ++e) {
        prefetchAhead(e);
        Entry* entry = entries_[e].get();
        if (entry->removed || entry->paused) continue;
        for (size_t i = 0; i < entry->actions.size(); ++i) {
            if (entry->removed || entry->paused) break;
            const Slot& slot = entry->actions[i];
            if (!slot.action || slot.addedPass == pass_) continue;
            // No reference taken: whatever the step removes stays in the
            // graveyard until the frame ends. The list may grow meanwhile.
            Action* action = slot.action.get();
            action->step(dt);
            if (entry->actions[i].action.get() == action && action->isDone()) removeSlot(entry, i);
        }
    }
    updating_ = false;
    purge();
    graveyard_.clear();
}

void ActionManager::purge() {
    if (!needsPurge_ || updating_) return;
    needsPurge_ = false;
    // Entries that go release their node only after the lists are consistent,
    // since a node that dies may release others.
    std::vector<std::unique_ptr<Entry>> gone;
    for (auto& entry : entries_) {
        std::erase_if(entry->actions, [](const Slot& s) { return !s.action; });
        if (!entry->removed && entry->actions.empty()) {
            entry->removed = true;
            index_.erase(entry->target.get());
        }
        if (entry->removed) gone.push_back(std::move(entry));
    }
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return !e; });
    gone.clear();
}

} // namespace eng
