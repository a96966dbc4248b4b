#pragma once
// A keyframe that starts the animation of a nested layout: when playback is
// exactly at its index and the bound node offers a template timeline (a
// TimelineSource), a clone of that template runs on the node under
// kRunningTimelineTag, replacing the copies started there before.
//
// A single-frame keyframe shows one frame of the nested timeline, paused.
// Otherwise it plays a range once or looped: its own start and end indices, or,
// when it enters by name, the whole nested timeline for kAllAnimationsName or
// the nested range of that name. The range is cut so it ends no later than the
// timeline holding this keyframe: a range of 30 frames entered at frame 50 of
// a 60-frame timeline plays 10 frames.
#include "engine/timeline_frame.h"

#include <string>

namespace eng {

class ActionTimeline;

enum class InnerActionType { Loop = 0, NoLoop = 1, SingleFrame = 2 };

// The animation name that stands for the whole nested timeline.
inline constexpr const char* kAllAnimationsName = "-- ALL --";

class InnerActionFrame : public TimelineFrame {
  public:
    static InnerActionFrame* create();

    InnerActionType innerActionType() const { return type_; }
    void setInnerActionType(InnerActionType type) { type_ = type; }
    int singleFrameIndex() const { return singleFrameIndex_; }
    void setSingleFrameIndex(int index) { singleFrameIndex_ = index; }

    // A range by indices (entering by name is then off) ...
    int startFrameIndex() const { return startFrameIndex_; }
    int endFrameIndex() const { return endFrameIndex_; }
    void setFrameRange(int start, int end);
    // ... or by name (entering by name is then on).
    bool isEnterWithName() const { return enterWithName_; }
    const std::string& animationName() const { return animationName_; }
    void setAnimationName(std::string name);

    void onEnter(TimelineFrame* next, int currentFrameIndex) override;
    InnerActionFrame* clone() const override;

  protected:
    InnerActionFrame() = default;
    // The timeline to copy for a node, null when the node has none (not a
    // nested layout). By default the node's TimelineSource template.
    virtual ActionTimeline* templateFor(Node* node) const;
    // Copies this kind's values and the base properties into a fresh frame.
    void cloneInto(InnerActionFrame& copy) const;

  private:
    InnerActionType type_ = InnerActionType::Loop;
    int singleFrameIndex_ = 0;
    int startFrameIndex_ = 0;
    int endFrameIndex_ = 0;
    bool enterWithName_ = false;
    std::string animationName_ = kAllAnimationsName;
};

} // namespace eng
