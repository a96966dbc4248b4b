#pragma once
// A keyframe animation run as an action: a length in frames, a time speed,
// timelines (one animated property of one node each) and named ranges of
// frames. It steps at 60 frames per second times the speed, on the engine
// clock's frame steps, so a range of 30 to 90 at speed 1 takes exactly 1 s.
//
// Starting it on a node binds every timeline to the node below (the node
// itself included) whose action tag equals the timeline's, visiting depth
// first but not below a timeline boundary (a nested layout animates itself).
// Nothing plays until a frame is chosen; the choice may come before or after
// the run starts:
//
//     eng::ActionTimeline* copy = layoutTemplate->clone();
//     copy->setTag(eng::kRunningTimelineTag);
//     copy->setLastFrameCallback([] { /* the range has been played */ });
//     if (copy->play("aniShow", false)) layout->runAction(copy);
//
// A range played once ends on its last frame: the last-frame callback fires
// once and the action is done. A looped range fires the callback every time
// it reaches its last frame, lasts (end - start) frames a round, and is never
// done. A paused timeline stays on its node until it is stopped.
#include "engine/action.h"
#include "engine/math.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {

class EventFrame;
class Node;
class Timeline;

// The action tag every running copy of a layout's timeline carries.
constexpr int kRunningTimelineTag = 32019;

// A named range of frames, both ends included.
struct AnimationInfo {
    std::string name;
    int startIndex = 0;
    int endIndex = 0;
};

class ActionTimeline : public Action {
  public:
    static constexpr int kFramesPerSecond = 60;

    static ActionTimeline* create();
    // The same length, speed, tag, named ranges and a clone of every timeline;
    // no play state and no callbacks (autoreleased).
    ActionTimeline* clone() const override;

    // --- data -----------------------------------------------------------------
    // Frames; negative values count as 0.
    int duration() const { return duration_; }
    void setDuration(int frames) { duration_ = frames < 0 ? 0 : frames; }
    // 2 plays twice as fast; 0 (or less) stands still.
    float timeSpeed() const { return timeSpeed_; }
    void setTimeSpeed(float speed) { timeSpeed_ = speed; }

    const RefVector<Timeline>& timelines() const { return timelines_; }
    // A timeline held by another action timeline moves here.
    void addTimeline(Timeline* timeline);
    void removeTimeline(Timeline* timeline);
    bool hasTimelineForTag(int actionTag) const;

    // A range of an existing name replaces it; the order of first addition stays.
    void addAnimationInfo(const AnimationInfo& info);
    void removeAnimationInfo(const std::string& name);
    // Null when there is no range of that name.
    const AnimationInfo* animationInfo(const std::string& name) const;
    const std::vector<AnimationInfo>& animationInfos() const { return infos_; }

    // Seconds of a range at the current speed: an empty name means the whole
    // duration, an unknown one 0; 0 when the speed is not positive.
    float durationInSeconds(const std::string& rangeName) const;
    float framesToSeconds(int frames) const;

    // Keeps only what matters for a range: drops every timeline that has frames
    // but none that reaches into [start, end] (its first frame after the end,
    // or its last before the start); with framesOnly the others also lose their
    // frames outside the range. Timelines without frames stay. False, changing
    // nothing, for an unknown name.
    bool trimToRange(const std::string& name, bool framesOnly);

    // Position keyframe edits over every timeline. Timelines with fewer position
    // keyframes than the index asks for are left as they are.
    void setPositionKeyframe(size_t index, const Vec2& position);
    void offsetPositionKeyframes(const Vec2& offset);

    // --- playback -------------------------------------------------------------
    // Plays from start to end (clamped to start .. end), once or looped, from
    // the frame `current`; the start frame shows at once when running.
    void gotoFrameAndPlay(int start, int end, int current, bool loop);
    void gotoFrameAndPlay(int start, int end, bool loop) {
        gotoFrameAndPlay(start, end, start, loop);
    }
    // From a frame to the end of the duration.
    void gotoFrameAndPlay(int start, bool loop) { gotoFrameAndPlay(start, duration_, start, loop); }
    // The whole duration.
    void playAll(bool loop) { gotoFrameAndPlay(0, duration_, 0, loop); }
    // A named range; false, playing nothing, for an unknown name.
    bool play(const std::string& name, bool loop);
    // Shows a frame and stands there; resume() plays on to the range's end.
    void gotoFrameAndPause(int frame);
    void pause() { playing_ = false; }
    void resume();
    bool isPlaying() const { return playing_; }

    int currentFrame() const { return currentFrame_; }
    int startFrame() const { return startFrame_; }
    int endFrame() const { return endFrame_; }
    bool isLoop() const { return loop_; }

    // Called when playback reaches the range's last frame. The callback may
    // stop or restart the timeline.
    void setLastFrameCallback(std::function<void()> callback) { lastFrame_ = std::move(callback); }
    // Called with every event keyframe playback reaches.
    void setFrameEventCallback(std::function<void(EventFrame*)> callback) {
        frameEvent_ = std::move(callback);
    }
    void emitFrameEvent(EventFrame* frame);

    // Visits root, then its descendants depth first, not below a timeline
    // boundary other than root itself. The visit must not change the tree.
    static void forEachBindableNode(Node* root, const std::function<void(Node*)>& visit);

    // --- action ---------------------------------------------------------------
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    // Once a range played once has reached its last frame.
    bool isDone() const override { return finished_ && !loop_; }

  protected:
    ActionTimeline() = default;
    ~ActionTimeline() override;
    // Gives every timeline its node for a run on target (by default by action
    // tag, see above); timelines that find none are unbound.
    virtual void bindTimelines(Node* target);
    // What clone copies, for subclasses that clone into their own kind.
    void cloneInto(ActionTimeline& copy) const;

  private:
    // Shows a frame: a jump, or playing on from the current frame.
    void moveTo(int frame, bool jump);
    bool interrupted(unsigned play) const { return play != playGeneration_ || !target_; }

    int duration_ = 0;
    float timeSpeed_ = 1.0f;
    RefVector<Timeline> timelines_;
    std::vector<AnimationInfo> infos_;

    int startFrame_ = 0;
    int endFrame_ = 0;
    int currentFrame_ = 0;
    double position_ = 0; // frames, exact between the whole ones
    bool loop_ = false;
    bool playing_ = false;
    bool positioned_ = false; // a frame has been chosen
    bool finished_ = false;
    unsigned playGeneration_ = 0; // bumped by every choice of frame

    std::function<void()> lastFrame_;
    std::function<void(EventFrame*)> frameEvent_;
};

// Implemented by nodes that hold a template timeline for their own subtree (a
// nested layout), which inner-action keyframes copy and run on them.
class TimelineSource {
  public:
    virtual ActionTimeline* timelineTemplate() const = 0;

  protected:
    ~TimelineSource() = default;
};

} // namespace eng
