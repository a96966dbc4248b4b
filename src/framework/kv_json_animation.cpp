/*
 * Plays and stops a list of node and action pairs, using each action's tag to find it again on its
 * node. The list is filled through addTrack, and pairs whose node has gone are passed over.
 */
#include "framework/kv_json_animation.h"

#include "engine/node.h"

void KVJsonAnimation::addTrack(eng::Node* node, eng::Action* action) {
    // No null action enters the list, so the other methods read its tag unchecked.
    if (!node || !action) return;
    tracks_.push_back({node, action});
}

eng::Node* KVJsonAnimation::nodeAt(size_t index) const {
    return index < tracks_.size() ? tracks_[index].node.get() : nullptr;
}

eng::Action* KVJsonAnimation::actionAt(size_t index) const {
    return index < tracks_.size() ? tracks_[index].action.get() : nullptr;
}

void KVJsonAnimation::playAnimation(bool stopAll) {
    // Copied: a node's actions may reach back into the layout and its animations.
    const std::vector<Track> tracks = tracks_;
    for (const auto& track : tracks) {
        // Held strongly for this turn: stopping its actions could otherwise free the node before
        // runAction.
        eng::RefPtr<eng::Node> node(track.node.get());
        if (!node) continue;
        if (stopAll)
            node->stopAllActions();
        else
            node->stopActionByTag(track.action->tag());
        node->runAction(track.action.get());
    }
}

void KVJsonAnimation::stopAnimation() {
    for (const auto& track : tracks_)
        if (eng::Node* node = track.node.get()) node->stopActionByTag(track.action->tag());
}

bool KVJsonAnimation::isAnimationPlaying() const {
    for (const auto& track : tracks_) {
        eng::Node* node = track.node.get();
        if (node && node->actionByTag(track.action->tag())) return true;
    }
    return false;
}
