/*
 * Makes the per-run copies of a layout's animation, binds their timelines to nodes and moves their
 * position keyframes. Edits change the keyframes in place, so they belong on a clone. The offset
 * by node name and the first-keyframe edit look at the node each timeline is bound to, so they do
 * nothing before a run has bound the copy; the other edits need no binding.
 */
#include "framework/kv_action_timeline.h"

#include "engine/node.h"
#include "engine/timeline.h"
#include "engine/timeline_frames.h"

#include <unordered_set>

KVActionTimeline* KVActionTimeline::create() {
    auto* timeline = new KVActionTimeline();
    timeline->autorelease();
    return timeline;
}

KVActionTimeline* KVActionTimeline::clone() const {
    KVActionTimeline* copy = create();
    cloneInto(*copy);
    return copy;
}

void KVActionTimeline::bindTimelines(eng::Node* target) {
    if (!hasAnimationTarget_) {
        eng::ActionTimeline::bindTimelines(target);
        return;
    }
    // When the animation target has been destroyed this is null and every timeline loses its node.
    // There is no return to binding by action tag, because hasAnimationTarget_ stays true.
    eng::Node* only = animationTarget_.get();
    for (const auto& timeline : timelines())
        timeline->setNode(only);
}

void KVActionTimeline::gotoFrame(eng::Node* target) {
    if (!target) return;
    // Starting comes first because it binds the timelines; without nodes, going to frame 0 would
    // have nothing to change.
    startWithTarget(target);
    gotoFrameAndPause(0);
    // The template is not run by anybody: it keeps no node as its target.
    stop();
}

void KVActionTimeline::stopAllNodeAction(eng::Node* node) {
    if (!node) return;
    std::unordered_set<int> tags;
    for (const auto& timeline : timelines())
        tags.insert(timeline->actionTag());
    eng::RefVector<eng::Node> found;
    forEachBindableNode(node, [&](eng::Node* n) {
        // An action tag of 0 counts as no tag, so untagged nodes keep their actions even if a
        // timeline also has tag 0.
        if (n->actionTag() != 0 && tags.count(n->actionTag())) found.emplace_back(n);
    });
    // Stopping runs no callbacks, but the nodes are held anyway while it happens.
    for (const auto& n : found)
        n->stopAllActions();
}

void KVActionTimeline::removeOtherAnimationTimeline(const std::string& name, bool framesOnly) {
    trimToRange(name, framesOnly);
}

void KVActionTimeline::setPositionFrameRelative(const eng::Node* node) {
    if (node) offsetPositionKeyframes(node->position());
}

void KVActionTimeline::setPositionFrameOffset(const eng::Vec2& offset) {
    offsetPositionKeyframes(offset);
}

void KVActionTimeline::setPositionFrameOffset(const std::string& nodeName,
                                              const eng::Vec2& offset) {
    for (const auto& timeline : timelines()) {
        eng::Node* node = timeline->node();
        if (!node || node->name() != nodeName) continue;
        for (size_t i = 0; i < timeline->positionFrameCount(); ++i) {
            eng::PositionFrame* frame = timeline->positionFrame(i);
            // Offsets add up: a keyframe at (10, 5) moved twice by (3, 0) ends at (16, 5).
            frame->setPosition(frame->position() + offset);
        }
    }
}

void KVActionTimeline::setFirstKeyframePosition() {
    for (const auto& timeline : timelines()) {
        eng::Node* node = timeline->node();
        if (!node) continue;
        if (eng::PositionFrame* first = timeline->positionFrame(0))
            first->setPosition(node->position());
    }
}

void KVActionTimeline::setLastKeyframePosition(const eng::Vec2& position) {
    for (const auto& timeline : timelines()) {
        // The count is unsigned, so the check must come before count - 1, which would wrap around
        // for a timeline without position keyframes.
        const size_t count = timeline->positionFrameCount();
        if (count > 0) timeline->positionFrame(count - 1)->setPosition(position);
    }
}

void KVActionTimeline::setKeyframePosition(size_t index, const eng::Vec2& position) {
    setPositionKeyframe(index, position);
}
