/*
 * Starts a separate copy of a node's template timeline when playback enters this keyframe. The
 * setters only record what to play; onEnter resolves it by cloning the template, stopping the copy
 * left from an earlier entry, choosing the frame or range and running the clone on the node.
 * Animation names are looked up only at that moment, in the clone.
 */
#include "engine/inner_action_frame.h"

#include "engine/action_timeline.h"
#include "engine/log.h"
#include "engine/node.h"

namespace eng {

InnerActionFrame* InnerActionFrame::create() {
    auto* frame = new InnerActionFrame();
    frame->autorelease();
    return frame;
}

void InnerActionFrame::setFrameRange(int start, int end) {
    startFrameIndex_ = start;
    endFrameIndex_ = end;
    enterWithName_ = false;
}

void InnerActionFrame::setAnimationName(std::string name) {
    animationName_ = std::move(name);
    enterWithName_ = true;
}

// The dynamic_cast gives null for a null node as well as for one that is no TimelineSource, so
// both mean there is nothing to play.
ActionTimeline* InnerActionFrame::templateFor(Node* node) const {
    const auto* source = dynamic_cast<const TimelineSource*>(node);
    return source ? source->timelineTemplate() : nullptr;
}

void InnerActionFrame::onEnter(TimelineFrame*, int currentFrameIndex) {
    if (currentFrameIndex != frameIndex()) return;
    RefPtr<Node> node = this->node();
    if (!node) return;
    ActionTimeline* source = templateFor(node.get());
    if (!source) return;

    RefPtr<ActionTimeline> copy = source->clone();
    // Earlier copies carry the same tag, so the stop below has to come before runAction, or it
    // would stop this copy too.
    copy->setTag(kRunningTimelineTag);
    // A copy started here before (a looped one, or the last round of a looped
    // outer timeline) would fight the new one and pile up.
    node->stopAllActionsByTag(kRunningTimelineTag);

    if (type_ == InnerActionType::SingleFrame) {
        copy->gotoFrameAndPause(singleFrameIndex_);
        node->runAction(copy.get());
        return;
    }

    int start = startFrameIndex_;
    int end = endFrameIndex_;
    // A name that is not found leaves the stored indices in force, so the keyframe still plays
    // that range after the warning.
    if (enterWithName_) {
        if (animationName_ == kAllAnimationsName) {
            start = 0;
            end = copy->duration();
        } else if (const AnimationInfo* info = copy->animationInfo(animationName_)) {
            start = info->startIndex;
            end = info->endIndex;
        } else {
            ENG_WARN("Timeline", "no animation \"%s\" in the nested timeline of frame %d",
                     animationName_.c_str(), frameIndex());
        }
    }
    // The nested range ends no later than the timeline holding this frame.
    if (ActionTimeline* outer = actionTimeline()) {
        // With start 10, end 40 and this keyframe at 50 of 60, left is 10 and 10 - 30 is negative,
        // so end becomes 20. A looped range is cut the same way; one that fits is left alone.
        const int left = outer->duration() - frameIndex();
        if (left - (end - start) < 0) end = start + left;
    }
    copy->gotoFrameAndPlay(start, end, type_ == InnerActionType::Loop);
    node->runAction(copy.get());
}

// A field added to the class must be copied here too, or clones fall back to its default.
void InnerActionFrame::cloneInto(InnerActionFrame& copy) const {
    copy.cloneProperties(*this);
    copy.type_ = type_;
    copy.singleFrameIndex_ = singleFrameIndex_;
    copy.startFrameIndex_ = startFrameIndex_;
    copy.endFrameIndex_ = endFrameIndex_;
    copy.enterWithName_ = enterWithName_;
    copy.animationName_ = animationName_;
}

InnerActionFrame* InnerActionFrame::clone() const {
    InnerActionFrame* copy = create();
    cloneInto(*copy);
    return copy;
}

} // namespace eng
