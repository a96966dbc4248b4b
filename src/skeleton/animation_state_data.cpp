/*
 * Looks up and stores crossfade durations keyed by an ordered pair of animation pointers; the
 * setter taking names resolves both before it stores through the pointer version.
 */
#include "skeleton/animation_state_data.h"

#include "skeleton/animation.h"

#include <cmath>

namespace skel {

AnimationStateData::AnimationStateData(std::shared_ptr<const SkeletonData> data)
    : data_(std::move(data)) {}

const Animation* AnimationStateData::findAnimation(std::string_view name) const {
    return data_ ? data_->findAnimation(name) : nullptr;
}

bool AnimationStateData::setMix(std::string_view from, std::string_view to, float seconds) {
    const Animation* a = findAnimation(from);
    const Animation* b = findAnimation(to);
    if (!a || !b) return false;
    setMix(a, b, seconds);
    return true;
}

void AnimationStateData::setMix(const Animation* from, const Animation* to, float seconds) {
    if (!from || !to) return;
    // Negative, infinite and NaN durations are stored as 0, and that stored 0 still overrides the
    // default mix for the pair.
    mixes_[{from, to}] = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

float AnimationStateData::getMix(const Animation* from, const Animation* to) const {
    auto it = mixes_.find({from, to});
    return it == mixes_.end() ? defaultMix_ : it->second;
}

} // namespace skel
