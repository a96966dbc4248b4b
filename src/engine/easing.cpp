/*
 * Reshapes a linear progress t into an eased one. applyEasing picks a formula by enum value,
 * leaning on small helpers for the bounce, elastic and power curves and on inOut for many of the
 * in-out forms. Numbers from layout data are first mapped to enum values, and applyTweenType then
 * evaluates them, except for the custom type, which it computes from its own points. No state is
 * kept, so a result depends on the arguments alone.
 */
#include "engine/easing.h"

#include "engine/math.h"

#include <cmath>

namespace eng {

namespace {

constexpr float kBackOvershoot = 1.70158f;

// Four parabolas of the same steepness, each shifted to its own centre and raised so that
// neighbours meet at 1. 7.5625 is 2.75 squared, so the first arc reaches 1 at t = 1/2.75; the
// second starts there at 7.5625 * (0.5/2.75)^2 + 0.75 = 0.25 + 0.75 = 1.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float elasticIn(float t, float period) {
    // The ends are returned exactly because the formula misses one of them: at t = 0 the factor
    // 2^-10 is small but not zero.
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    // A quarter-period shift puts the sine at -1 when t reaches 1, so the negated product lands on
    // 1.
    float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
}

float elasticOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}

float elasticInOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    float s = period / 4;
    // Moves t to -1..1 so that each half has its own decay. Both halves give 0.5 at the middle:
    // -0.5 * 1 * -1 on the left, -1 * 0.5 + 1 on the right.
    t = t * 2 - 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) * 0.5f + 1;
}

// The in-out form of a curve: its in half, then its out half.
template <class In>
float inOut(float t, In in) {
    // With a square as the curve, t = 0.25 gives 0.5^2 / 2 = 0.125 and t = 0.75 gives 1 - 0.125 =
    // 0.875. The curve must map 1 to 1, or the halves would not meet at 0.5.
    if (t < 0.5f) return in(t * 2) / 2;
    return 1 - in((1 - t) * 2) / 2;
}

float powIn(float t, float n) {
    return std::pow(t, n);
}
float powOut(float t, float n) {
    return 1 - std::pow(1 - t, n);
}

} // namespace

float applyEasing(Easing easing, float t, float param) {
    switch (easing) {
    case Easing::Linear:
        return t;
    case Easing::SineIn:
        // The end is given outright, since the cosine of a rounded kPi / 2 need not be exactly 0.
        return t >= 1 ? 1.0f : 1 - std::cos(t * kPi / 2);
    case Easing::SineOut:
        return std::sin(t * kPi / 2);
    case Easing::SineInOut:
        return t >= 1 ? 1.0f : -0.5f * (std::cos(kPi * t) - 1);
    case Easing::QuadIn:
        return t * t;
    case Easing::QuadOut:
        return powOut(t, 2);
    case Easing::QuadInOut:
        return inOut(t, [](float x) { return x * x; });
    case Easing::CubicIn:
        return t * t * t;
    case Easing::CubicOut:
        return powOut(t, 3);
    case Easing::CubicInOut:
        return inOut(t, [](float x) { return x * x * x; });
    case Easing::QuartIn:
        return powIn(t, 4);
    case Easing::QuartOut:
        return powOut(t, 4);
    case Easing::QuartInOut:
        return inOut(t, [](float x) { return powIn(x, 4); });
    case Easing::QuintIn:
        return powIn(t, 5);
    case Easing::QuintOut:
        return powOut(t, 5);
    case Easing::QuintInOut:
        return inOut(t, [](float x) { return powIn(x, 5); });
    case Easing::ExpoIn:
        // 2^-10 is about 0.001, so without this test the curve would start slightly above 0.
        return t <= 0 ? 0.0f : std::pow(2.0f, 10 * (t - 1));
    case Easing::ExpoOut:
        return t >= 1 ? 1.0f : 1 - std::pow(2.0f, -10 * t);
    case Easing::ExpoInOut:
        return inOut(t, [](float x) { return x <= 0 ? 0.0f : std::pow(2.0f, 10 * (x - 1)); });
    case Easing::CircIn:
        // The clamp keeps a t slightly beyond 1 from giving the square root a negative number, and
        // so a NaN.
        return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
    case Easing::CircOut:
        return std::sqrt(std::max(0.0f, 1 - (t - 1) * (t - 1)));
    case Easing::CircInOut:
        return inOut(t, [](float x) { return 1 - std::sqrt(std::max(0.0f, 1 - x * x)); });
    case Easing::ElasticIn:
        return elasticIn(t, param > 0 ? param : kElasticPeriod);
    case Easing::ElasticOut:
        return elasticOut(t, param > 0 ? param : kElasticPeriod);
    case Easing::ElasticInOut:
        // The in-out curve is stretched by half, so its default period is too.
        return elasticInOut(t, param > 0 ? param : kElasticPeriod * 1.5f);
    case Easing::BackIn: {
        const float o = kBackOvershoot;
        // Negative while t < o / (o + 1), about 0.63, with a low point near -0.1; at t = 1 the
        // bracket is 1.
        return t * t * ((o + 1) * t - o);
    }
    case Easing::BackOut: {
        const float o = kBackOvershoot;
        float u = t - 1;
        return u * u * ((o + 1) * u + o) + 1;
    }
    case Easing::BackInOut: {
        // inOut halves the curve and its dip with it; the larger constant brings the dip back to
        // about -0.1.
        const float o = kBackOvershoot * 1.525f;
        return inOut(t, [o](float x) { return x * x * ((o + 1) * x - o); });
    }
    case Easing::BounceIn:
        return 1 - bounceOut(1 - t);
    case Easing::BounceOut:
        return bounceOut(t);
    case Easing::BounceInOut:
        return t < 0.5f ? (1 - bounceOut(1 - t * 2)) * 0.5f : bounceOut(t * 2 - 1) * 0.5f + 0.5f;
    case Easing::RateIn:
        return powIn(t, param > 0 ? param : 1);
    case Easing::RateOut:
        // The reciprocal rate undoes RateIn: with rate 2, 0.5 becomes 0.25 there and 0.25 becomes
        // 0.5 here. A rate of 0 or less falls back to 1, which is linear.
        return powIn(t, param > 0 ? 1 / param : 1);
    case Easing::RateInOut: {
        float rate = param > 0 ? param : 1;
        return inOut(t, [rate](float x) { return powIn(x, rate); });
    }
    }
    return t;
}

// Relies on the enum's order: type 1 is SineIn, 22 ElasticIn, 30 BounceInOut. Inserting or moving
// an enumerator within that range changes what stored numbers mean.
Easing easingForTweenType(int type) {
    if (type < 1 || type > 30) return Easing::Linear;
    // 1..30 follow the enum order from SineIn.
    return static_cast<Easing>(static_cast<int>(Easing::SineIn) + type - 1);
}

float applyTweenType(int type, float t, const float* params, size_t paramCount) {
    if (type == kTweenTypeCustom) {
        if (!params || paramCount < 8) return t;
        // Cubic Bezier over the y values at the odd indices, with t as the curve parameter; the x
        // values are not read. For y values 0, 0, 1, 1, t = 0.25 gives 0.140625 + 0.015625 =
        // 0.15625. The curve starts at params[1] and ends at params[7], whatever those are.
        float u = 1 - t;
        return params[1] * u * u * u + 3 * params[3] * t * u * u + 3 * params[5] * t * t * u +
               params[7] * t * t * t;
    }
    return applyEasing(easingForTweenType(type), t);
}

Easing easingForLegacyTweenType(int tweenType) {
    // The two numberings agree up to 21 (CircInOut) and part after 22: 23 is BackOut here but
    // ElasticOut in the current one.
    if (tweenType >= 1 && tweenType <= 21) return easingForTweenType(tweenType);
    switch (tweenType) {
    case 22:
        return Easing::ElasticIn;
    case 23:
        return Easing::BackOut;
    case 24:
        return Easing::BackInOut;
    case 25:
        return Easing::BounceIn;
    case 26:
        return Easing::BounceOut;
    case 27:
        return Easing::BounceInOut;
    default:
        return Easing::Linear;
    }
}

} // namespace eng
