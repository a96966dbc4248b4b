/*
 * Keeps one timeline's keyframes sorted by frame index and plays them onto the bound node. A jump
 * enters the one keyframe ruling the frame, while a step forward enters each keyframe it passes;
 * both then tween from the keyframe entered last. Changing the frame list or the node clears the
 * placed flag, so the next step becomes a jump that sets the value afresh. Entering a keyframe can
 * run code that edits or moves this same timeline, so two counters, one for edits and one for
 * moves, tell playback when to stop.
 */
#include "engine/timeline.h"

#include "engine/node.h"
#include "engine/timeline_frame.h"
#include "engine/timeline_frames.h"

#include <algorithm>

namespace eng {

Timeline* Timeline::create() {
    auto* timeline = new Timeline();
    timeline->autorelease();
    return timeline;
}

// Frames can outlive the timeline through other references, so their plain back pointers are
// cleared here.
Timeline::~Timeline() {
    for (auto& frame : frames_)
        frame->timeline_ = nullptr;
}

Timeline* Timeline::clone() const {
    Timeline* copy = create();
    copy->actionTag_ = actionTag_;
    copy->frames_.reserve(frames_.size());
    for (const auto& frame : frames_) {
        TimelineFrame* twin = frame->clone();
        if (!twin) continue;
        twin->timeline_ = copy;
        copy->frames_.emplace_back(twin);
    }
    return copy;
}

TimelineFrame* Timeline::frameAt(size_t index) const {
    return index < frames_.size() ? frames_[index].get() : nullptr;
}

void Timeline::addFrame(TimelineFrame* frame) {
    if (!frame) return;
    // Holds the frame while its old timeline lets go, which could otherwise drop the last
    // reference.
    RefPtr<TimelineFrame> keep(frame);
    if (frame->timeline_) frame->timeline_->removeFrame(frame);
    auto at = std::upper_bound(
        frames_.begin(), frames_.end(), frame->frameIndex(),
        [](int index, const RefPtr<TimelineFrame>& f) { return index < f->frameIndex(); });
    frames_.insert(at, keep);
    frame->timeline_ = this;
    ++version_;
    forget();
}

void Timeline::removeFrame(TimelineFrame* frame) {
    auto it = std::find(frames_.begin(), frames_.end(), frame);
    if (it == frames_.end()) return;
    RefPtr<TimelineFrame> keep = *it; // the frame may live on elsewhere
    frames_.erase(it);
    keep->timeline_ = nullptr;
    ++version_;
    forget();
}

void Timeline::removeAllFrames() {
    for (auto& frame : frames_)
        frame->timeline_ = nullptr;
    frames_.clear();
    ++version_;
    forget();
}

void Timeline::removeFramesOutside(int start, int end) {
    const auto outside = [start, end](const RefPtr<TimelineFrame>& f) {
        return f->frameIndex() < start || f->frameIndex() > end;
    };
    // Back pointers are cleared first, since the erased frames can no longer be reached
    // afterwards.
    for (auto& frame : frames_)
        if (outside(frame)) frame->timeline_ = nullptr;
    if (std::erase_if(frames_, outside) == 0) return;
    ++version_;
    forget();
}

size_t Timeline::positionFrameCount() const {
    return static_cast<size_t>(std::count_if(frames_.begin(), frames_.end(), [](const auto& f) {
        return dynamic_cast<PositionFrame*>(f.get()) != nullptr;
    }));
}

PositionFrame* Timeline::positionFrame(size_t index) const {
    for (const auto& frame : frames_) {
        if (auto* position = dynamic_cast<PositionFrame*>(frame.get())) {
            if (index == 0) return position;
            --index;
        }
    }
    return nullptr;
}

Node* Timeline::node() const {
    return node_.get();
}

void Timeline::setNode(Node* node) {
    node_ = node;
    forget();
}

void Timeline::resort() {
    std::stable_sort(frames_.begin(), frames_.end(), [](const auto& a, const auto& b) {
        return a->frameIndex() < b->frameIndex();
    });
    ++version_;
    forget();
}

// With keyframes at 0, 10 and 20, frame 15 finds the one at 20 as the first later one and steps
// back to index 1. Of keyframes sharing an index, the last one rules.
size_t Timeline::ruling(int frame) const {
    auto after = std::upper_bound(
        frames_.begin(), frames_.end(), frame,
        [](int index, const RefPtr<TimelineFrame>& f) { return index < f->frameIndex(); });
    if (after == frames_.begin()) return 0;
    return static_cast<size_t>(after - frames_.begin()) - 1;
}

bool Timeline::enter(size_t index, int currentFrame) {
    const unsigned version = version_;
    const unsigned moves = moves_;
    RefPtr<Timeline> self(this); // a frame event may drop the timeline
    RefPtr<TimelineFrame> frame = frames_[index];
    TimelineFrame* next = index + 1 < frames_.size() ? frames_[index + 1].get() : nullptr;
    // Recorded before onEnter, so a nested move made from inside starts from this keyframe and its
    // own result is not overwritten.
    currentKey_ = index;
    placed_ = true;
    frame->onEnter(next, currentFrame);
    return version == version_ && moves == moves_;
}

void Timeline::tween(size_t index, int frame) {
    TimelineFrame* from = frames_[index].get();
    if (!from->isTween() || index + 1 >= frames_.size()) return;
    const int fromIndex = from->frameIndex();
    const int span = frames_[index + 1]->frameIndex() - fromIndex;
    // Two keyframes on one index give span 0, which must not reach the division; a frame before
    // the first keyframe has nothing to tween yet.
    if (span <= 0 || frame < fromIndex) return;
    const float t =
        std::min(1.0f, static_cast<float>(frame - fromIndex) / static_cast<float>(span));
    from->apply(from->easedPercent(t));
}

void Timeline::gotoFrame(int frame) {
    ++moves_;
    lastFrame_ = frame;
    if (frames_.empty()) return;
    const size_t key = ruling(frame);
    if (!enter(key, frame)) return;
    tween(key, frame);
}

void Timeline::advanceTo(int frame) {
    if (!placed_ || frame < lastFrame_ || currentKey_ >= frames_.size()) {
        gotoFrame(frame);
        return;
    }
    ++moves_;
    const int from = lastFrame_;
    lastFrame_ = frame;
    // Before the first keyframe playback stands on keyframe 0 without having
    // reached it, so it is entered again when it is reached.
    size_t key = frames_[currentKey_]->frameIndex() > from ? currentKey_ : currentKey_ + 1;
    // From frame 5 to 25 with keyframes at 0, 10 and 20, this enters 10 and then 20, each at its
    // own index.
    for (; key < frames_.size() && frames_[key]->frameIndex() <= frame; ++key) {
        if (frames_[key]->frameIndex() <= from) continue;
        // After a nested edit or move, key may no longer fit the list, so the rest is dropped.
        if (!enter(key, frames_[key]->frameIndex())) return;
    }
    if (frames_[currentKey_]->frameIndex() <= frame) tween(currentKey_, frame);
}

} // namespace eng
