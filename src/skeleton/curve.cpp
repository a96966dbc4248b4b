#include "skeleton/curve.h"

#include <algorithm>
#include <cmath>

namespace skel {
namespace {

// One coordinate of the Bezier from 0 to 1 through control values c1 and c2.
inline float bezier(float t, float c1, float c2) {
    float u = 1 - t;
    return 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t;
}
inline float bezierSlope(float t, float c1, float c2) {
    float u = 1 - t;
    return 3 * u * u * c1 + 6 * u * t * (c2 - c1) + 3 * t * t * (1 - c2);
}

} // namespace

void Curves::setBezier(size_t frame, float cx1, float cy1, float cx2, float cy2) {
    auto clamp01 = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    Bezier b{clamp01(cx1), finite(cy1), clamp01(cx2), finite(cy2), {}};
    for (int i = 0; i <= kSamples; ++i)
        b.xs[i] = bezier(static_cast<float>(i) / kSamples, b.cx1, b.cx2);
    beziers_.push_back(b);
    kinds_[frame] = kFirstBezier + static_cast<uint32_t>(beziers_.size() - 1);
}

float Curves::Bezier::ease(float p) const {
    if (p <= 0) return 0;
    if (p >= 1) return 1;
    // x(t) never decreases: find the sample interval holding p, then refine t by Newton steps
    // kept inside that interval.
    int i = 0;
    while (i < kSamples - 1 && xs[i + 1] < p)
        ++i;
    float x0 = xs[i], x1 = xs[i + 1];
    float lo = static_cast<float>(i) / kSamples, hi = static_cast<float>(i + 1) / kSamples;
    float t = x1 > x0 ? lo + (hi - lo) * (p - x0) / (x1 - x0) : lo;
    for (int step = 0; step < 3; ++step) {
        float slope = bezierSlope(t, cx1, cx2);
        if (std::fabs(slope) < 1e-6f) break;
        t = std::clamp(t - (bezier(t, cx1, cx2) - p) / slope, lo, hi);
    }
    return bezier(t, cy1, cy2);
}

} // namespace skel
