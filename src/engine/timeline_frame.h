#pragma once
// A keyframe of a timeline: where it sits (frame index), whether the value
// tweens towards the next keyframe, and how (the tween type of the layout
// format's table, with the points of a custom curve as easing parameters).
//
// Playback enters a keyframe when it reaches it: onEnter sets the keyframe's
// value on the bound node and remembers the way to the next keyframe; apply
// then moves the node part of that way. Kinds override both, and clone.
#include "engine/ref.h"

#include <vector>

namespace eng {

class ActionTimeline;
class Node;
class Timeline;

class TimelineFrame : public Ref {
  public:
    int frameIndex() const { return frameIndex_; }
    // Keeps the timeline holding the frame in frame order.
    void setFrameIndex(int index);

    bool isTween() const { return tween_; }
    void setTween(bool tween) { tween_ = tween; }
    // 0 linear, 1 to 30 the eased curves, kTweenTypeCustom the curve of the
    // easing parameters (see easing.h); unknown numbers are linear.
    int tweenType() const { return tweenType_; }
    void setTweenType(int type) { tweenType_ = type; }
    // The custom curve's points as x1, y1, x2, y2, ...
    const std::vector<float>& easingParams() const { return easingParams_; }
    void setEasingParams(std::vector<float> params) { easingParams_ = std::move(params); }

    // The timeline holding the frame, its action timeline and its bound node
    // (each null when there is none).
    Timeline* timeline() const { return timeline_; }
    ActionTimeline* actionTimeline() const;
    Node* node() const;

    // Playback reached this keyframe. currentFrameIndex is where playback
    // stands: the frame's own index when it got there by playing, another one
    // when it jumped into the span this keyframe rules (or before the first
    // keyframe). next is the following keyframe of the timeline, or null.
    virtual void onEnter(TimelineFrame* next, int currentFrameIndex) {
        (void)next;
        (void)currentFrameIndex;
    }
    // Moves the node towards the next keyframe; percent is already eased.
    virtual void apply(float percent) { (void)percent; }
    // The tween type's curve at t in [0, 1].
    float easedPercent(float t) const;

    // A copy with its own values, in no timeline (autoreleased).
    virtual TimelineFrame* clone() const = 0;

  protected:
    TimelineFrame() = default;
    ~TimelineFrame() override = default;
    // Copies the base properties (index, tween, easing) from another frame.
    void cloneProperties(const TimelineFrame& from);

  private:
    friend class Timeline;

    int frameIndex_ = 0;
    bool tween_ = true;
    int tweenType_ = 0;
    std::vector<float> easingParams_;
    Timeline* timeline_ = nullptr; // the timeline holds the frame
};

} // namespace eng
