#pragma once
// Plays animations on tracks and poses a skeleton with them.
//
// Each track plays one entry at a time and may queue more. Track 0 poses the skeleton; higher
// tracks are applied over it in order, mixing by their entry's alpha. When a track changes
// animation it crossfades for the pair's mix duration (AnimationStateData): what only the old
// animation keyed returns to the lower tracks' pose or the setup pose, what both key blends.
//
// Per frame: update(dt), apply(skeleton), then skeleton.updateWorldTransform().
//
// Time runs backwards with a negative time scale (of the state or of one entry): timelines are
// then applied at decreasing times, a non-looping animation stops at its first frame, events
// fire as their keys are passed going back, and completing means reaching the start.
//
// Listeners hear Start, Interrupt, End (when an entry leaves its track, interrupted or not),
// Complete (each loop, or reaching the end), Event and Dispose. They run after the state's
// work, outside it, so they may set or clear animations themselves. A TrackEntry pointer is
// valid until its Dispose event; handle() gives a weak reference for keeping it longer.
#include "skeleton/animation.h"
#include "skeleton/animation_state_data.h"

#include <functional>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace skel {

class Skeleton;
class TrackEntry;

enum class EventType { Start, Interrupt, End, Complete, Dispose, Event };

// `event` is set for EventType::Event only.
using AnimationListener =
    std::function<void(TrackEntry& entry, EventType type, const Event* event)>;

class TrackEntry : public std::enable_shared_from_this<TrackEntry> {
  public:
    const Animation& animation() const { return *animation_; }
    bool isEmptyAnimation() const { return animation_ == &Animation::empty(); }
    int trackIndex() const { return track_; }

    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    // Seconds (of this track's time) before the entry starts.
    float delay() const { return delay_; }
    void setDelay(float seconds) { delay_ = seconds; }
    // Seconds the entry has played (grows past the duration; negative when run backwards).
    double trackTime() const { return trackTime_; }
    // Jumps to a time; keys between are not fired.
    void setTrackTime(double seconds);
    // The track is cleared once its time reaches this (never, by default).
    double trackEnd() const { return trackEnd_; }
    void setTrackEnd(double seconds) { trackEnd_ = seconds; }
    float animationStart() const { return animationStart_; }
    void setAnimationStart(float t) { animationStart_ = t; }
    float animationEnd() const { return animationEnd_; }
    void setAnimationEnd(float t) { animationEnd_ = t; }
    // The time the animation is posed at: the track time wrapped or held in start..end.
    float animationTime() const;
    // Whether the track time has reached the animation's duration.
    bool isComplete() const { return trackTime_ >= animationEnd_ - animationStart_; }
    // Whole loops played so far.
    int loopCount() const;

    // 0 pauses the entry, negative plays it backwards.
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale; }
    // How much of the entry's pose is applied over the lower tracks (1: all of it).
    float alpha() const { return alpha_; }
    void setAlpha(float alpha) { alpha_ = alpha; }
    // How the entry mixes with lower tracks (tracks above 0): Replace, or Setup.
    MixBlend mixBlend() const { return mixBlend_; }
    void setMixBlend(MixBlend blend) { mixBlend_ = blend; }
    // The crossfade from the previous entry: its length and how far it has come.
    float mixDuration() const { return mixDuration_; }
    void setMixDuration(float seconds) { mixDuration_ = seconds; }
    float mixTime() const { return mixTime_; }
    // While mixing out, an entry still fires events, shows its attachment keys and its draw
    // order while the mix is below these fractions (0 by default: not at all).
    float eventThreshold() const { return eventThreshold_; }
    void setEventThreshold(float v) { eventThreshold_ = v; }
    float attachmentThreshold() const { return attachmentThreshold_; }
    void setAttachmentThreshold(float v) { attachmentThreshold_ = v; }
    float drawOrderThreshold() const { return drawOrderThreshold_; }
    void setDrawOrderThreshold(float v) { drawOrderThreshold_ = v; }

    TrackEntry* next() const { return next_.get(); }
    TrackEntry* previous() const { return previous_; }
    TrackEntry* mixingFrom() const { return mixingFrom_.get(); }
    TrackEntry* mixingTo() const { return mixingTo_; }

    // Hears this entry's events before the state's listener does.
    void setListener(AnimationListener listener) { listener_ = std::move(listener); }
    std::weak_ptr<TrackEntry> handle() { return weak_from_this(); }

  private:
    friend class AnimationState;
    TrackEntry() = default;

    const Animation* animation_ = nullptr;
    int track_ = 0;
    bool loop_ = false;
    float delay_ = 0;
    double trackTime_ = 0, trackEnd_ = std::numeric_limits<double>::max();
    double lastTime_ = 0;  // the track time keys were last fired up to
    bool started_ = false; // lastTime_ is set
    bool applied_ = false;
    bool mixedOut_ = false; // applied at the end of its mix-out: can go
    float animationStart_ = 0, animationEnd_ = 0;
    float timeScale_ = 1, alpha_ = 1, interruptAlpha_ = 1;
    float mixTime_ = 0, mixDuration_ = 0;
    float eventThreshold_ = 0, attachmentThreshold_ = 0, drawOrderThreshold_ = 0;
    MixBlend mixBlend_ = MixBlend::Replace;
    std::shared_ptr<TrackEntry> next_, mixingFrom_;
    TrackEntry* previous_ = nullptr;
    TrackEntry* mixingTo_ = nullptr;
    std::vector<uint8_t> modes_; // per timeline, how it mixes (see AnimationState)
    AnimationListener listener_;
};

class AnimationState {
  public:
    static constexpr int kMaxTracks = 64;

    explicit AnimationState(std::shared_ptr<const SkeletonData> data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    AnimationStateData& data() { return data_; }
    const AnimationStateData& data() const { return data_; }

    // Advances every track by `delta` seconds times the time scales.
    void update(float delta);
    // Poses the skeleton (made from this state's data) with every track; false when no track
    // posed anything.
    bool apply(Skeleton& skeleton);

    // Plays `name` now on the track, crossfading from what played. Null for an unknown name
    // or a track outside 0..kMaxTracks-1.
    TrackEntry* setAnimation(int track, std::string_view name, bool loop);
    TrackEntry* setAnimation(int track, const Animation* animation, bool loop);
    // Queues `name` after the track's last entry. A delay <= 0 counts from the end of that
    // entry (the end of its current loop when it loops) less the mix duration.
    TrackEntry* addAnimation(int track, std::string_view name, bool loop, float delay);
    TrackEntry* addAnimation(int track, const Animation* animation, bool loop, float delay);
    // Mixes the track out to nothing over `mixDuration`: keyed properties return to the lower
    // tracks' pose or the setup pose, then the track is cleared.
    TrackEntry* setEmptyAnimation(int track, float mixDuration);
    TrackEntry* addEmptyAnimation(int track, float mixDuration, float delay);
    void setEmptyAnimations(float mixDuration);
    // Removes the track's entries at once; the pose stays as it was last applied.
    void clearTrack(int track);
    void clearTracks();

    TrackEntry* getCurrent(int track) const;
    int trackCount() const { return static_cast<int>(tracks_.size()); }

    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale; }
    void setListener(AnimationListener listener) { listener_ = std::move(listener); }

  private:
    struct Queued {
        EventType type;
        std::shared_ptr<TrackEntry> entry;
        const Event* event;
    };

    std::shared_ptr<TrackEntry> makeEntry(int track, const Animation& animation, bool loop,
                                          const TrackEntry* last);
    bool validTrack(int track);
    void setCurrent(int track, std::shared_ptr<TrackEntry> entry, bool interrupt);
    void updateMixingFrom(TrackEntry& to, float delta);
    float applyMixingFrom(TrackEntry& to, Skeleton& skeleton, MixBlend blend);
    void queueTimes(TrackEntry& entry, bool events);
    void computeModes();
    void computeEntryModes(TrackEntry& entry);
    void queue(EventType type, const std::shared_ptr<TrackEntry>& entry,
               const Event* event = nullptr) {
        queue_.push_back({type, entry, event});
    }
    void queueEnd(const std::shared_ptr<TrackEntry>& entry);
    void disposeNext(TrackEntry& entry);
    void drain();

    AnimationStateData data_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
    float timeScale_ = 1;
    AnimationListener listener_;
    std::vector<Queued> queue_;
    bool draining_ = false;
    bool animationsChanged_ = false;
    std::unordered_set<uint64_t> claimed_;
    std::vector<const Event*> events_;
};

} // namespace skel
