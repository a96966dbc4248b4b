/*
 * Turns elapsed time into a fractional frame position and shows the whole frames it reaches on a
 * set of keyframe timelines. Choosing a frame sets the range and position, startWithTarget binds
 * the timelines to nodes and shows the chosen frame, and step moves on from there. Both ways of
 * choosing a frame, and the restart of a finished range, bump playGeneration_. moveTo and step
 * remember that number before running timelines or callbacks and give up when it has changed or
 * the target is gone, since such code may restart or stop the playback.
 */
#include "engine/action_timeline.h"

#include "engine/node.h"
#include "engine/timeline.h"
#include "engine/timeline_frame.h"
#include "engine/timeline_frames.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

namespace eng {

namespace {

// Frame steps of the fixed clock add up a hair above whole frames; real-time
// steps may fall a hair short, which must not cost a frame.
constexpr double kFrameEpsilon = 1e-4;

// A position of 29.99995 counts as frame 30, while 29.9 is still frame 29. The clamp comes before
// the cast because converting a double beyond the range of int is undefined.
int wholeFrames(double position) {
    const double floored = std::floor(position + kFrameEpsilon);
    return static_cast<int>(std::clamp(floored, 0.0, static_cast<double>(INT_MAX / 2)));
}

// A boundary child is visited itself, but its children are not. The child is used again after its
// visit, so a visit that removed it would leave a dangling pointer here.
void visitBelow(Node* node, const std::function<void(Node*)>& visit) {
    const auto& children = node->children();
    for (size_t i = 0; i < children.size(); ++i) {
        Node* child = children[i].get();
        visit(child);
        if (!child->isTimelineBoundary()) visitBelow(child, visit);
    }
}

} // namespace

ActionTimeline* ActionTimeline::create() {
    auto* timeline = new ActionTimeline();
    timeline->autorelease();
    return timeline;
}

// A timeline can outlive this object through another reference, so its back pointer is cleared
// here rather than left pointing at freed memory.
ActionTimeline::~ActionTimeline() {
    for (auto& timeline : timelines_)
        timeline->owner_ = nullptr;
}

// Appends to the timelines of the copy, so it expects one that has none yet. Play state and
// callbacks keep the values the copy was built with.
void ActionTimeline::cloneInto(ActionTimeline& copy) const {
    copy.duration_ = duration_;
    copy.timeSpeed_ = timeSpeed_;
    copy.infos_ = infos_;
    copy.setTag(tag());
    copy.timelines_.reserve(timelines_.size());
    for (const auto& timeline : timelines_) {
        Timeline* twin = timeline->clone();
        twin->owner_ = &copy;
        copy.timelines_.emplace_back(twin);
    }
}

ActionTimeline* ActionTimeline::clone() const {
    ActionTimeline* copy = create();
    cloneInto(*copy);
    return copy;
}

// --- data --------------------------------------------------------------------------

void ActionTimeline::addTimeline(Timeline* timeline) {
    // A timeline that is already here keeps its place and is not listed twice.
    if (!timeline || timeline->owner_ == this) return;
    // The former owner may hold the last reference, and removeTimeline drops it before the
    // timeline is stored here.
    RefPtr<Timeline> keep(timeline);
    if (timeline->owner_) timeline->owner_->removeTimeline(timeline);
    timeline->owner_ = this;
    timelines_.push_back(keep);
}

void ActionTimeline::removeTimeline(Timeline* timeline) {
    auto it = std::find(timelines_.begin(), timelines_.end(), timeline);
    if (it == timelines_.end()) return;
    // Keeps the timeline alive past the erase, so that its owner can still be cleared.
    RefPtr<Timeline> keep = *it;
    timelines_.erase(it);
    keep->owner_ = nullptr;
}

bool ActionTimeline::hasTimelineForTag(int actionTag) const {
    return std::any_of(timelines_.begin(), timelines_.end(),
                       [actionTag](const auto& t) { return t->actionTag() == actionTag; });
}

void ActionTimeline::addAnimationInfo(const AnimationInfo& info) {
    for (auto& existing : infos_) {
        if (existing.name == info.name) {
            existing = info;
            return;
        }
    }
    infos_.push_back(info);
}

void ActionTimeline::removeAnimationInfo(const std::string& name) {
    std::erase_if(infos_, [&name](const AnimationInfo& info) { return info.name == name; });
}

// The result points into infos_, so adding or removing a range can invalidate it.
const AnimationInfo* ActionTimeline::animationInfo(const std::string& name) const {
    for (const auto& info : infos_)
        if (info.name == name) return &info;
    return nullptr;
}

float ActionTimeline::framesToSeconds(int frames) const {
    if (!(timeSpeed_ > 0) || frames <= 0) return 0;
    // At speed 2, 60 frames take 60 / (60 * 2) = 0.5 s.
    return static_cast<float>(frames) / (static_cast<float>(kFramesPerSecond) * timeSpeed_);
}

float ActionTimeline::durationInSeconds(const std::string& rangeName) const {
    if (rangeName.empty()) return framesToSeconds(duration_);
    const AnimationInfo* info = animationInfo(rangeName);
    return info ? framesToSeconds(info->endIndex - info->startIndex) : 0.0f;
}

bool ActionTimeline::trimToRange(const std::string& name, bool framesOnly) {
    const AnimationInfo* info = animationInfo(name);
    if (!info) return false;
    const int start = info->startIndex;
    const int end = info->endIndex;
    // Looks at the first and last frame alone, which relies on the frames being sorted by index.
    // For a range of 30 to 90, a timeline with frames 0 to 20 goes, while one with frames at 0 and
    // 100 stays because it spans the range.
    std::erase_if(timelines_, [this, start, end](const RefPtr<Timeline>& timeline) {
        const auto& frames = timeline->frames();
        const bool outside = !frames.empty() && (frames.front()->frameIndex() > end ||
                                                 frames.back()->frameIndex() < start);
        // Done before the erase drops the reference, as the timeline may live on elsewhere.
        if (outside && timeline->owner_ == this) timeline->owner_ = nullptr;
        return outside;
    });
    if (framesOnly)
        for (auto& timeline : timelines_)
            timeline->removeFramesOutside(start, end);
    return true;
}

void ActionTimeline::setPositionKeyframe(size_t index, const Vec2& position) {
    for (auto& timeline : timelines_)
        if (PositionFrame* frame = timeline->positionFrame(index)) frame->setPosition(position);
}

void ActionTimeline::offsetPositionKeyframes(const Vec2& offset) {
    for (auto& timeline : timelines_)
        for (auto& frame : timeline->frames())
            if (auto* position = dynamic_cast<PositionFrame*>(frame.get()))
                position->setPosition(position->position() + offset);
}

// --- playback ----------------------------------------------------------------------

void ActionTimeline::gotoFrameAndPlay(int start, int end, int current, bool loop) {
    // The limits are settled in this order so that clamp gets a lower bound no greater than its
    // upper one: start 10, end 5, current 20 becomes 10, 10, 10.
    start = std::max(start, 0);
    end = std::max(end, start);
    startFrame_ = start;
    endFrame_ = end;
    currentFrame_ = std::clamp(current, start, end);
    position_ = currentFrame_;
    loop_ = loop;
    playing_ = true;
    positioned_ = true;
    finished_ = false;
    ++playGeneration_;
    // Comes last because showing a frame may run a callback that chooses another range, which
    // later assignments would overwrite. Without a target this just records the frame, and
    // startWithTarget shows it.
    moveTo(currentFrame_, true);
}

bool ActionTimeline::play(const std::string& name, bool loop) {
    const AnimationInfo* info = animationInfo(name);
    if (!info) return false;
    gotoFrameAndPlay(info->startIndex, info->endIndex, loop);
    return true;
}

void ActionTimeline::gotoFrameAndPause(int frame) {
    // With no earlier choice the range would be 0 to 0 and resume() would have nothing to play, so
    // the whole duration is taken. A range chosen before is kept.
    if (!positioned_) {
        startFrame_ = 0;
        endFrame_ = duration_;
    }
    currentFrame_ = std::max(frame, 0);
    position_ = currentFrame_;
    playing_ = false;
    positioned_ = true;
    finished_ = false;
    ++playGeneration_;
    moveTo(currentFrame_, true);
}

void ActionTimeline::resume() {
    // A finished range does not resume; it takes a new choice of frame or a new start on a node.
    if (positioned_ && !finished_) playing_ = true;
}

void ActionTimeline::emitFrameEvent(EventFrame* frame) {
    if (!frameEvent_) return;
    auto callback = frameEvent_; // the callback may replace itself
    callback(frame);
}

void ActionTimeline::moveTo(int frame, bool jump) {
    currentFrame_ = frame;
    if (!target_) return;
    RefPtr<ActionTimeline> keep(this); // a frame's work may drop the last holder
    const unsigned play = playGeneration_;
    // Goes by index and holds the current timeline, because a frame's work may add or remove
    // timelines and so invalidate iterators.
    for (size_t i = 0; i < timelines_.size(); ++i) {
        RefPtr<Timeline> timeline = timelines_[i];
        if (jump)
            timeline->gotoFrame(frame);
        else
            timeline->advanceTo(frame);
        // The remaining timelines must not show a frame that a newer choice has replaced.
        if (interrupted(play)) return;
    }
}

// --- binding -----------------------------------------------------------------------

void ActionTimeline::forEachBindableNode(Node* root, const std::function<void(Node*)>& visit) {
    if (!root || !visit) return;
    visit(root);
    visitBelow(root, visit);
}

void ActionTimeline::bindTimelines(Node* target) {
    // Unbinds first, so a timeline without a match under the new target does not keep a node from
    // an earlier run.
    for (auto& timeline : timelines_)
        timeline->setNode(nullptr);
    if (timelines_.empty()) return;
    // Grouping by tag lets one walk of the tree serve all timelines. Tag 0 means untagged on both
    // sides and never binds.
    std::unordered_map<int, std::vector<Timeline*>> byTag;
    for (auto& timeline : timelines_)
        if (timeline->actionTag() != 0) byTag[timeline->actionTag()].push_back(timeline.get());
    forEachBindableNode(target, [&byTag](Node* node) {
        if (node->actionTag() == 0) return;
        auto it = byTag.find(node->actionTag());
        if (it == byTag.end()) return;
        for (Timeline* timeline : it->second)
            timeline->setNode(node);
    });
}

// --- action ------------------------------------------------------------------------

void ActionTimeline::startWithTarget(Node* target) {
    // The order matters: moveTo shows nothing without a target, and the timelines need their nodes
    // before a frame is shown.
    Action::startWithTarget(target);
    bindTimelines(target);
    if (finished_) { // a range played to its end plays again
        finished_ = false;
        playing_ = true;
        currentFrame_ = startFrame_;
        position_ = startFrame_;
        ++playGeneration_;
    }
    if (positioned_) moveTo(currentFrame_, true);
}

void ActionTimeline::step(float dt) {
    if (!playing_ || !target_ || !(timeSpeed_ > 0)) return;
    RefPtr<ActionTimeline> keep(this); // callbacks may drop the last holder
    const unsigned play = playGeneration_;
    // At speed 0.5 a step of 1/60 s adds half a frame, so a new frame shows on every second step;
    // the fraction is carried in position_.
    position_ += static_cast<double>(dt) * kFramesPerSecond * timeSpeed_;
    for (;;) {
        // Short of the end, a step makes at most one move, straight to the newest whole frame, and
        // none when the frame has not changed.
        const int reached = wholeFrames(position_);
        if (reached < endFrame_) {
            if (reached > currentFrame_) moveTo(reached, false);
            return;
        }
        // The last frame is shown before the callback even when the step overshoots it.
        if (currentFrame_ != endFrame_) {
            moveTo(endFrame_, false);
            if (interrupted(play)) return;
        }
        // Set before the callback, so that isDone() already holds inside it and a restart made
        // there is not overwritten afterwards.
        if (!loop_) {
            playing_ = false;
            finished_ = true;
            position_ = endFrame_;
        }
        if (lastFrame_) {
            auto callback = lastFrame_; // the callback may replace itself
            callback();
            if (interrupted(play)) return;
        }
        if (!loop_) return;
        const int length = endFrame_ - startFrame_;
        // A range of a single frame has no length to divide by; it waits here and fires its
        // callback once a step.
        if (length <= 0) {
            position_ = startFrame_;
            return;
        }
        // A round is (end - start) frames: the last frame gives way to the first.
        position_ = startFrame_ + std::fmod(position_ - startFrame_ - length, length);
        // With a range of 0 to 60 and a position of 70.5, the position has become 10.5: frame 0 is
        // shown as a jump, then the next pass plays on to frame 10. moveTo leaves playGeneration_
        // alone, so the check below still reacts to outside changes only.
        moveTo(startFrame_, true);
        if (interrupted(play)) return;
    }
}

} // namespace eng
