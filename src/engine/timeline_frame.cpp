/*
 * Passes a keyframe's lookups on to the timeline holding it, giving null when it is in none, and
 * has that timeline sort again when the frame index changes.
 */
#include "engine/timeline_frame.h"

#include "engine/easing.h"
#include "engine/timeline.h"

namespace eng {

void TimelineFrame::setFrameIndex(int index) {
    if (index == frameIndex_) return;
    frameIndex_ = index;
    if (timeline_) timeline_->resort();
}

ActionTimeline* TimelineFrame::actionTimeline() const {
    return timeline_ ? timeline_->actionTimeline() : nullptr;
}

Node* TimelineFrame::node() const {
    return timeline_ ? timeline_->node() : nullptr;
}

float TimelineFrame::easedPercent(float t) const {
    return applyTweenType(tweenType_, t, easingParams_.data(), easingParams_.size());
}

// The timeline pointer is left out, so a copy starts in no timeline.
void TimelineFrame::cloneProperties(const TimelineFrame& from) {
    frameIndex_ = from.frameIndex_;
    tween_ = from.tween_;
    tweenType_ = from.tweenType_;
    easingParams_ = from.easingParams_;
}

} // namespace eng
