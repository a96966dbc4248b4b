#pragma once
// One animated property of one node: an action tag naming the node, and the
// keyframes in frame order. The action timeline binds it to a node and moves
// it to frames; the timeline enters the keyframe that rules a frame and tweens
// towards the next one.
//
// Before its first keyframe a timeline shows the first keyframe's value; after
// its last, the last one's. Playing forward enters every keyframe passed, each
// at its own index, so no keyframe is skipped at speeds above one.
#include "engine/ref.h"

#include <cstddef>

namespace eng {

class ActionTimeline;
class Node;
class PositionFrame;
class TimelineFrame;

class Timeline : public Ref {
  public:
    static Timeline* create();
    // A copy with a clone of every frame: nothing mutable is shared. It has
    // no node and belongs to no action timeline (autoreleased).
    Timeline* clone() const;

    int actionTag() const { return actionTag_; }
    void setActionTag(int tag) { actionTag_ = tag; }

    // --- frames ---------------------------------------------------------------
    const RefVector<TimelineFrame>& frames() const { return frames_; }
    size_t frameCount() const { return frames_.size(); }
    // Null past the end.
    TimelineFrame* frameAt(size_t index) const;
    // Inserted in frame order, after frames with the same index. A frame held
    // by another timeline moves here.
    void addFrame(TimelineFrame* frame);
    void removeFrame(TimelineFrame* frame);
    void removeAllFrames();
    // Drops the frames whose index lies outside [start, end].
    void removeFramesOutside(int start, int end);

    // The position keyframes, counted from 0; null when there are fewer.
    size_t positionFrameCount() const;
    PositionFrame* positionFrame(size_t index) const;

    // --- binding and playback -------------------------------------------------
    // The driven node; null when unbound or when the node has gone.
    Node* node() const;
    void setNode(Node* node);
    ActionTimeline* actionTimeline() const { return owner_; }

    // Jumps to a frame: enters the keyframe that rules it, then tweens.
    void gotoFrame(int frame);
    // Plays on to a later frame: enters every keyframe passed, then tweens.
    // Anything but a step forward from the last frame is a jump.
    void advanceTo(int frame);

  private:
    friend class ActionTimeline;
    friend class TimelineFrame;
    Timeline() = default;
    ~Timeline() override;

    // The last keyframe at or before the frame; 0 before the first one.
    size_t ruling(int frame) const;
    // False when the frame list changed, or the timeline was moved, under the call.
    bool enter(size_t index, int currentFrame);
    void tween(size_t index, int frame);
    void resort();
    void forget() { placed_ = false; }

    ActionTimeline* owner_ = nullptr; // the action timeline holds this
    int actionTag_ = 0;
    RefVector<TimelineFrame> frames_;
    WeakPtr<Node> node_;
    bool placed_ = false;   // playback has entered a keyframe since the last change
    int lastFrame_ = 0;     // where playback left this timeline
    size_t currentKey_ = 0; // the keyframe entered last
    unsigned version_ = 0;  // bumped by every change of the frame list
    unsigned moves_ = 0;    // bumped by every move, so a frame sees being moved from inside
};

} // namespace eng
