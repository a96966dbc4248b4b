#pragma once
// The easing between two keys of a timeline: linear, stepped (hold the first key's value), or a
// cubic Bezier from (0, 0) to (1, 1) with control points (cx1, cy1) and (cx2, cy2), where x is
// the fraction of the time between the keys and y the fraction of the change of value.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace skel {

class Curves {
  public:
    void resize(size_t frames) { segments_.assign(frames, Segment{}); }
    size_t size() const { return segments_.size(); }

    void setLinear(size_t frame) { segments_[frame].kind = kLinear; }
    void setStepped(size_t frame) { segments_[frame].kind = kStepped; }
    // Control x values are clamped to 0..1 so that time keeps moving forwards.
    void setBezier(size_t frame, float cx1, float cy1, float cx2, float cy2);
    bool isStepped(size_t frame) const { return segments_[frame].kind == kStepped; }
    // 1 / the time from `frame` to the next key (0 for none).
    void setInverseSpan(size_t frame, float inverse) { segments_[frame].inverseSpan = inverse; }

    // The eased fraction of the way to the next key, `sinceKey` seconds after `frame`'s key.
    float percent(size_t frame, float sinceKey) const {
        const Segment& s = segments_[frame];
        float p = sinceKey * s.inverseSpan;
        p = p < 0 ? 0 : p > 1 ? 1 : p;
        return s.kind == kLinear ? p : s.kind == kStepped ? 0 : bezier(s.kind, p);
    }
    // The eased fraction for the fraction `p` (0..1) of the time from `frame` to the next key.
    float ease(size_t frame, float p) const {
        uint32_t k = segments_[frame].kind;
        return k == kLinear ? p : k == kStepped ? 0 : bezier(k, p);
    }

  private:
    static constexpr uint32_t kLinear = 0, kStepped = 1, kFirstBezier = 2;
    static constexpr uint32_t kSolve = 0x80000000u; // flag: solve the curve, see Exact
    static constexpr int kCells = 32;
    struct Segment {
        float inverseSpan = 0;
        uint32_t kind = kLinear;
    };
    // y as a function of x, per 32nd of x: a cubic in the fraction of the cell (Hermite through
    // the exact values and slopes at the cell's ends).
    using Cells = std::array<float, kCells * 4>;
    // Where the cells are not exact enough (a nearly vertical stretch) x(t) = p is solved,
    // starting from the t at each cell's start.
    struct Exact {
        float cx1, cy1, cx2, cy2;
        float ts[kCells + 1];
        float ease(float p) const;
    };

    float bezier(uint32_t kind, float p) const {
        if (p <= 0 || p >= 1) return p <= 0 ? 0 : 1;
        if (kind & kSolve) return exact_[kind & ~kSolve].ease(p);
        float f = p * kCells;
        int i = static_cast<int>(f);
        i = i < kCells - 1 ? i : kCells - 1;
        float s = f - static_cast<float>(i);
        const float* c = &cells_[kind - kFirstBezier][static_cast<size_t>(i) * 4];
        return ((c[3] * s + c[2]) * s + c[1]) * s + c[0];
    }

    std::vector<Segment> segments_;
    std::vector<Cells> cells_;
    std::vector<Exact> exact_;
    std::vector<std::array<float, 4>> controls_; // per curve made, to share equal ones
    std::vector<uint32_t> madeKinds_;
};

} // namespace skel
