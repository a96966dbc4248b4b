#pragma once
// The easing between two keys of a timeline: linear, stepped (hold the first key's value), or a
// cubic Bezier from (0, 0) to (1, 1) with control points (cx1, cy1) and (cx2, cy2), where x is
// the fraction of the time between the keys and y the fraction of the change of value.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace skel {

class Curves {
  public:
    void resize(size_t frames) { kinds_.assign(frames, kLinear); }
    size_t size() const { return kinds_.size(); }

    void setLinear(size_t frame) { kinds_[frame] = kLinear; }
    void setStepped(size_t frame) { kinds_[frame] = kStepped; }
    // Control x values are clamped to 0..1 so that time keeps moving forwards.
    void setBezier(size_t frame, float cx1, float cy1, float cx2, float cy2);
    bool isStepped(size_t frame) const { return kinds_[frame] == kStepped; }

    // The eased fraction for the fraction `p` (0..1) of the time from `frame` to the next key.
    float ease(size_t frame, float p) const {
        uint32_t k = kinds_[frame];
        if (k == kLinear) return p;
        if (k == kStepped) return 0;
        return beziers_[k - kFirstBezier].ease(p);
    }

  private:
    static constexpr uint32_t kLinear = 0, kStepped = 1, kFirstBezier = 2;
    static constexpr int kSamples = 16;
    struct Bezier {
        float cx1, cy1, cx2, cy2;
        float xs[kSamples + 1]; // x at t = i / kSamples
        float ease(float p) const;
    };
    std::vector<uint32_t> kinds_;
    std::vector<Bezier> beziers_;
};

} // namespace skel
