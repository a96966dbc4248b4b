#pragma once
// KVActionTimeline: the keyframe animation of a current-format layout file, on
// the engine's action timeline (60 frames a second times the speed). A layout
// keeps one as its template; every play runs a clone, tagged
// eng::kRunningTimelineTag, that may be trimmed to one named range and whose
// position keyframes may be moved without touching the template:
//
//     KVActionTimeline* copy = layout->playAnimation("aniShow", true, false);
//     if (copy) copy->setLastFrameCallback([] { /* aniShow has been played */ });
//
// Binding: a run on a node gives each timeline the node below it (the node
// itself included) whose action tag is the timeline's, not reaching below a
// nested layout, which animates its own subtree. With an animation target set,
// every timeline drives that one node instead.
#include "engine/action_timeline.h"
#include "engine/json.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/ref.h"

#include <string>

namespace eng {
class AlphaFrame;
class AnchorPointFrame;
class ColorFrame;
class EventFrame;
class PositionFrame;
class RotationSkewFrame;
class ScaleFrame;
class TextureFrame;
class Timeline;
class TimelineFrame;
class VisibleFrame;
class ZOrderFrame;
} // namespace eng
class KVInnerActionFrame;

class KVActionTimeline : public eng::ActionTimeline {
  public:
    // An empty timeline (autoreleased).
    static KVActionTimeline* create();
    // The timeline of a layout's "Content"."Content" object: "Animation" with
    // "Duration", "Speed" and "Timelines", and the ranges of "AnimationList".
    // Null when "Duration" is below 1 (the file has no animation).
    static KVActionTimeline* createActionTimeline(const eng::JsonValue& content);

    // --- readers of the file's pieces (each autoreleased) -------------------------
    // A timeline of one "Property"; null for a property the layout format lacks.
    static eng::Timeline* readTimeline(const eng::JsonValue& timeline);
    static eng::VisibleFrame* readVisibleFrame(const eng::JsonValue& frame);
    static eng::PositionFrame* readPositionFrame(const eng::JsonValue& frame);
    static eng::ScaleFrame* readScaleFrame(const eng::JsonValue& frame);
    static eng::RotationSkewFrame* readRotationSkewFrame(const eng::JsonValue& frame);
    static eng::ColorFrame* readColorFrame(const eng::JsonValue& frame);
    static eng::EventFrame* readEventFrame(const eng::JsonValue& frame);
    static eng::TextureFrame* readTextureFrame(const eng::JsonValue& frame);
    static eng::AlphaFrame* readAlphaFrame(const eng::JsonValue& frame);
    static eng::AnchorPointFrame* readAnchorPointFrame(const eng::JsonValue& frame);
    static eng::ZOrderFrame* readZOrderFrame(const eng::JsonValue& frame);
    static KVInnerActionFrame* readInnerActionFrame(const eng::JsonValue& frame);
    // "FrameIndex", "Tween", "EasingData"."Type" and the custom curve's
    // "Points" (on the frame object itself) as x1, y1, x2, y2 ...
    static void readFrameEasingData(eng::TimelineFrame* frame, const eng::JsonValue& object);

    // The same length, speed, timelines (cloned) and ranges; not the animation
    // target, the play state or the callbacks (autoreleased).
    KVActionTimeline* clone() const override;

    // Held weakly: a target that has gone leaves the timelines unbound. Null
    // goes back to binding by action tag.
    void setAnimationTarget(eng::Node* node) {
        animationTarget_ = node;
        hasAnimationTarget_ = node != nullptr;
    }
    eng::Node* getAnimationTarget() const { return animationTarget_.get(); }

    // Binds to the target and stands on frame 0 (what a layout shows once loaded).
    void gotoFrame(eng::Node* target);
    // Stops every action of the nodes below node (nested layouts excluded, as
    // in binding) whose action tag has a timeline here.
    void stopAllNodeAction(eng::Node* node);
    // Keeps only the timelines that matter for a range (see trimToRange);
    // nothing changes for an unknown name.
    void removeOtherAnimationTimeline(const std::string& name, bool framesOnly);
    // Seconds of a named range, of the whole timeline for an empty name; 0 for
    // an unknown name or a speed of 0.
    float getAnimationDuration(const std::string& name) const { return durationInSeconds(name); }

    // --- position keyframes (each over every timeline of this copy) -----------------
    // Adds the node's current position.
    void setPositionFrameRelative(const eng::Node* node);
    void setPositionFrameOffset(const eng::Vec2& offset);
    // Only the timelines bound to a node of that name (bound by a run).
    void setPositionFrameOffset(const std::string& nodeName, const eng::Vec2& offset);
    // In each bound timeline, the first position keyframe becomes its node's
    // current position.
    void setFirstKeyframePosition();
    void setLastKeyframePosition(const eng::Vec2& position);
    // The index-th position keyframe, counting from 0; timelines with fewer are left alone.
    void setKeyframePosition(size_t index, const eng::Vec2& position);

  protected:
    KVActionTimeline() = default;
    ~KVActionTimeline() override = default;
    void bindTimelines(eng::Node* target) override;

  private:
    eng::WeakPtr<eng::Node> animationTarget_;
    bool hasAnimationTarget_ = false;
};
