/*
 * Owns a set of timelines, poses a skeleton with them and looks up event times. The constructor
 * indexes them once: it gathers the property ids into a sorted list, which hasTimeline searches by
 * bisection, and remembers the first event timeline. The timelines are applied in the order they
 * were given.
 */
#include "skeleton/animation.h"

#include <algorithm>
#include <cmath>

namespace skel {

Animation::Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines,
                     float duration)
    : name_(std::move(name)), timelines_(std::move(timelines)),
      duration_(std::isfinite(duration) && duration > 0 ? duration : 0) {
    ids_.reserve(timelines_.size());
    for (const auto& t : timelines_) {
        ids_.push_back(t->propertyId());
        if (t->type() == TimelineType::Event && !events_)
            events_ = static_cast<const EventTimeline*>(t.get());
    }
    std::sort(ids_.begin(), ids_.end());
}

bool Animation::hasTimeline(uint64_t propertyId) const {
    return std::binary_search(ids_.begin(), ids_.end(), propertyId);
}

void Animation::apply(Skeleton& skeleton, float time, bool loop, float alpha,
                      MixBlend blend) const {
    if (loop && duration_ > 0) {
        // fmod keeps the sign of the time: -0.5 in a 2 s loop stays -0.5 and is then lifted to
        // 1.5.
        time = std::fmod(time, duration_);
        if (time < 0) time += duration_;
    }
    for (const auto& t : timelines_)
        t->apply(skeleton, time, alpha, blend, MixDirection::In);
}

float Animation::findEventTime(std::string_view eventName, const std::string* text,
                               int timelineIndex) const {
    for (size_t i = 0; i < timelines_.size(); ++i) {
        if (timelines_[i]->type() != TimelineType::Event) continue;
        // The index counts timelines of every type, so one that names a non-event timeline finds
        // nothing.
        if (timelineIndex >= 0 && static_cast<size_t>(timelineIndex) != i) continue;
        const auto& events = static_cast<const EventTimeline&>(*timelines_[i]);
        for (size_t k = 0; k < events.frameCount(); ++k) {
            const Event& e = events.event(k);
            if (e.data && e.data->name == eventName && (!text || e.stringValue == *text))
                return e.time;
        }
    }
    return -1.0f;
}

const Animation& Animation::empty() {
    // One object until the program exits, so track entries may keep its plain address.
    static const Animation animation("<empty>", {}, 0);
    return animation;
}

} // namespace skel
