/*
 * Turns Bezier control points into a form that can be evaluated by time fraction. setBezier fits
 * one cubic per cell giving y straight from x, and checks the fit against the exact curve. If it
 * holds, the cubics are stored; otherwise a record is stored whose ease() solves for t on each
 * call. The segment keeps only a kind naming the table and entry, so frames with equal control
 * points share one.
 */
#include "skeleton/curve.h"

#include <algorithm>
#include <cmath>

namespace skel {
namespace {

// One coordinate of the Bezier from 0 to 1 through control values c1 and c2, and its slope.
inline float bezierAt(float t, float c1, float c2) {
    float u = 1 - t;
    return 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t;
}
inline float bezierSlope(float t, float c1, float c2) {
    float u = 1 - t;
    return 3 * u * u * c1 + 6 * u * t * (c2 - c1) + 3 * t * t * (1 - c2);
}

// The t where x(t) = x, by bisection (x(t) never decreases for control values in 0..1).
float solveT(float x, float c1, float c2) {
    // Forty halvings outrun float spacing near 1, so no convergence test is needed.
    float lo = 0, hi = 1;
    for (int step = 0; step < 40; ++step) {
        float mid = (lo + hi) / 2;
        (bezierAt(mid, c1, c2) < x ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

constexpr float kTolerance = 1e-5f;

} // namespace

void Curves::setBezier(size_t frame, float cx1, float cy1, float cx2, float cy2) {
    auto clamp01 = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    std::array<float, 4> control{clamp01(cx1), finite(cy1), clamp01(cx2), finite(cy2)};
    // Keys of one timeline often share a curve.
    for (size_t i = 0; i < controls_.size(); ++i) {
        // controls_ and madeKinds_ grow together, so index i names the same curve in both.
        if (controls_[i] == control) {
            segments_[frame].kind = madeKinds_[i];
            return;
        }
    }
    Exact exact{control[0], control[1], control[2], control[3], {}};
    float y[kCells + 1], slope[kCells + 1];
    const float h = 1.0f / kCells;
    bool solve = false;
    for (int i = 0; i <= kCells; ++i) {
        // The ends are pinned so that the curve starts at exactly 0 and ends at exactly 1.
        float t = i == 0 ? 0 : i == kCells ? 1 : solveT(i * h, exact.cx1, exact.cx2);
        exact.ts[i] = t;
        y[i] = bezierAt(t, exact.cy1, exact.cy2);
        float dx = bezierSlope(t, exact.cx1, exact.cx2);
        // With cx1 = 0, x(t) starts with slope 0 and dy/dx has no finite value there; the floor
        // avoids the division by zero and the curve goes to the solver.
        if (dx < 1e-3f) {
            solve = true;
            dx = 1e-3f;
        }
        slope[i] = bezierSlope(t, exact.cy1, exact.cy2) / dx * h; // change of y per cell
    }
    Cells cells;
    for (int i = 0; i < kCells; ++i) {
        float d = y[i + 1] - y[i], m0 = slope[i], m1 = slope[i + 1];
        float* c = &cells[static_cast<size_t>(i) * 4];
        c[0] = y[i];
        c[1] = m0;
        // These two coefficients make the cubic reach y[i + 1] with slope m1 at s = 1; for a
        // straight cell (d = m0 = m1) both are 0.
        c[2] = 3 * d - 2 * m0 - m1;
        c[3] = m0 + m1 - 2 * d;
        for (float s : {0.25f, 0.5f, 0.75f}) {
            float approx = ((c[3] * s + c[2]) * s + c[1]) * s + c[0];
            if (!solve &&
                std::fabs(approx - exact.ease((static_cast<float>(i) + s) * h)) > kTolerance)
                solve = true;
        }
    }
    uint32_t kind;
    if (solve) {
        // The top bit marks a solved curve and the rest is its index; cell curves count from
        // kFirstBezier, so the third one gets kind 4.
        kind = kSolve | static_cast<uint32_t>(exact_.size());
        exact_.push_back(exact);
    } else {
        kind = kFirstBezier + static_cast<uint32_t>(cells_.size());
        cells_.push_back(cells);
    }
    controls_.push_back(control);
    madeKinds_.push_back(kind);
    segments_[frame].kind = kind;
}

float Curves::Exact::ease(float p) const {
    float f = p * kCells;
    int i = std::clamp(static_cast<int>(f), 0, kCells - 1);
    // Newton steps start from a linear guess and stay clamped to this cell's t range, so a poor
    // step cannot leave it.
    float lo = ts[i], hi = ts[i + 1];
    float t = lo + (hi - lo) * (f - static_cast<float>(i));
    for (int step = 0; step < 4; ++step) {
        float slope = bezierSlope(t, cx1, cx2);
        if (slope < 1e-6f) break;
        t = std::clamp(t - (bezierAt(t, cx1, cx2) - p) / slope, lo, hi);
    }
    return bezierAt(t, cy1, cy2);
}

} // namespace skel
