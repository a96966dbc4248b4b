#pragma once
// Mix durations between pairs of animations of one skeleton data: how long a track crossfades
// when it changes from one animation to the other. One-way; pairs without a duration use the
// default (0: no crossfade).
#include "skeleton/skeleton_data.h"

#include <map>
#include <memory>
#include <string_view>
#include <utility>

namespace skel {

class Animation;

class AnimationStateData {
  public:
    explicit AnimationStateData(std::shared_ptr<const SkeletonData> data);

    const std::shared_ptr<const SkeletonData>& skeletonData() const { return data_; }
    // The animation of that name, or null.
    const Animation* findAnimation(std::string_view name) const;

    float defaultMix() const { return defaultMix_; }
    void setDefaultMix(float seconds) { defaultMix_ = seconds; }
    // False, nothing changed, when either name is unknown.
    bool setMix(std::string_view from, std::string_view to, float seconds);
    void setMix(const Animation* from, const Animation* to, float seconds);
    float getMix(const Animation* from, const Animation* to) const;
    void clearMixes() { mixes_.clear(); }

  private:
    std::shared_ptr<const SkeletonData> data_;
    float defaultMix_ = 0;
    std::map<std::pair<const Animation*, const Animation*>, float> mixes_;
};

} // namespace skel
