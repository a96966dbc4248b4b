#pragma once
// An animation: named timelines and a duration (the last key's time).
#include "skeleton/timeline.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skel {

class Skeleton;

class Animation {
  public:
    Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration);
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    const std::string& name() const { return name_; }
    float duration() const { return duration_; }
    const std::vector<std::unique_ptr<Timeline>>& timelines() const { return timelines_; }
    // Whether some timeline poses the property (see Timeline::propertyId).
    bool hasTimeline(uint64_t propertyId) const;
    // The event timeline, or null.
    const EventTimeline* eventTimeline() const { return events_; }

    // Poses the skeleton at `time` (wrapped into the duration when looping) without a state.
    void apply(Skeleton& skeleton, float time, bool loop, float alpha = 1,
               MixBlend blend = MixBlend::Replace) const;

    // The time of the first event key named `eventName` (and, unless `text` is null, whose
    // text is `*text`), looking in every event timeline or only in the timeline at
    // `timelineIndex` (-1 for all). -1 when there is none.
    float findEventTime(std::string_view eventName, const std::string* text,
                        int timelineIndex = -1) const;

    // The animation with no timelines that tracks mix into and out of.
    static const Animation& empty();

  private:
    std::string name_;
    std::vector<std::unique_ptr<Timeline>> timelines_;
    float duration_;
    std::vector<uint64_t> ids_; // sorted
    const EventTimeline* events_ = nullptr;
};

} // namespace skel
