#pragma once
// Runs the actions of every node. The manager retains a node while it has
// actions. Each frame it steps every action of every unpaused node, in the
// order the nodes got their first action; an action that is done is stopped
// and dropped. Actions may stop, start or remove anything from inside their
// step (a callback that stops its own node's actions is fine); actions started
// during a frame are first stepped in the next one.
#include "engine/ref.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

class Action;
class Node;

class ActionManager : public Ref {
  public:
    ActionManager();

    // Starts the action on the node. A new node entry takes `paused`; an
    // existing one keeps its state. An action already running elsewhere is
    // stopped there first.
    void addAction(Action* action, Node* target, bool paused);

    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);     // the first one with the tag
    void removeAllActionsByTag(int tag, Node* target); // all with the tag
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();

    Action* actionByTag(int tag, const Node* target) const;
    size_t numberOfRunningActions(const Node* target) const;
    size_t numberOfRunningActionsByTag(const Node* target, int tag) const;
    size_t totalActionCount() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

  private:
    ~ActionManager() override;

    struct Slot {
        RefPtr<Action> action;
        uint64_t addedPass = 0;
    };
    struct Entry {
        RefPtr<Node> target;
        std::vector<Slot> actions;
        bool paused = false;
        bool removed = false;
    };

    Entry* find(const Node* target) const;
    void removeSlot(Entry* entry, size_t index);
    // Takes a node's entry out of service: its actions are stopped, its node
    // let go (at the end of the frame when updating).
    void retire(Entry* entry);
    void bury(RefPtr<Action> action);
    void purge();
    void prefetchAhead(size_t entry) const;

    std::vector<std::unique_ptr<Entry>> entries_;
    // Actions removed during a frame live until it ends: a removed action may
    // be the one stepping, or the parent of the one stepping.
    std::vector<RefPtr<Action>> graveyard_;
    std::unordered_map<const Node*, Entry*> index_;
    std::unordered_map<const Action*, Entry*> running_; // which node each action runs on
    uint64_t pass_ = 0;
    bool updating_ = false;
    bool needsPurge_ = false;
};

} // namespace eng
