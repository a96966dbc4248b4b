#pragma once
// Easing curves as functions of t in [0, 1] (every curve maps 0 to 0 and 1 to
// 1; back and elastic curves overshoot in between), and the two numberings the
// layout formats use for them.
#include <cstddef>

namespace eng {

enum class Easing {
    Linear,
    SineIn,
    SineOut,
    SineInOut,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    QuartIn,
    QuartOut,
    QuartInOut,
    QuintIn,
    QuintOut,
    QuintInOut,
    ExpoIn,
    ExpoOut,
    ExpoInOut,
    CircIn,
    CircOut,
    CircInOut,
    ElasticIn,
    ElasticOut,
    ElasticInOut,
    BackIn,
    BackOut,
    BackInOut,
    BounceIn,
    BounceOut,
    BounceInOut,
    // t raised to a rate (parameter), its inverse, and the two halves joined.
    RateIn,
    RateOut,
    RateInOut,
};

// The default period of the elastic curves.
constexpr float kElasticPeriod = 0.3f;

// `param` is the rate of the rate curves and the period of the elastic ones
// (0 for the default); other curves ignore it.
float applyEasing(Easing easing, float t, float param = 0);

// The tween types of the current layout format's keyframes: 0 linear, then
// sine, quad, cubic, quart, quint, expo, circ, elastic, back and bounce, each
// in, out and in-out (1 to 30). -1 is a custom curve given by points.
constexpr int kTweenTypeCustom = -1;
// Unknown numbers give Linear.
Easing easingForTweenType(int type);
// A keyframe's tween: for the custom type the parameters are the points of the
// curve as x1, y1, x2, y2, ...; four points make a cubic through their y
// values (fewer give linear).
float applyTweenType(int type, float t, const float* params, size_t paramCount);

// The "tweenType" numbers of the legacy layout format: 1-21 as above, then
// 22 elastic in, 23 back out, 24 back in-out, 25-27 bounce in, out, in-out;
// anything else is linear.
Easing easingForLegacyTweenType(int tweenType);

} // namespace eng
