/*
 * Checks the easing curves at their ends and at points worked out by hand, then the mapping from
 * layout tween numbers to curves. The two numberings and the custom curve matter to loaded
 * animations, where a wrong number would silently pick another movement.
 */
#include "engine/easing.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using eng::Easing;

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enum by value, so a curve is covered only if it lies between Linear and RateInOut.
    for (int e = static_cast<int>(Easing::Linear); e <= static_cast<int>(Easing::RateInOut); ++e) {
        SCOPED_TRACE(e);
        auto easing = static_cast<Easing>(e);
        EXPECT_NEAR(eng::applyEasing(easing, 0, 2), 0, 1e-6);
        EXPECT_NEAR(eng::applyEasing(easing, 1, 2), 1, 1e-6);
    }
}

TEST(Easing, KnownPointsOfTheCurves) {
    struct Case {
        Easing easing;
        float t, param, expected;
    };
    // Some values by hand: CubicInOut at 0.25 is 4 * 0.25^3 = 0.0625, ExpoIn at 0.5 is 2^-5 =
    // 0.03125, RateOut at 0.125 with rate 3 is the cube root, 0.5, and BounceIn at 0.5 is 1 -
    // 0.765625.
    const Case cases[] = {
        {Easing::QuadIn, 0.5f, 0, 0.25f},
        {Easing::QuadOut, 0.5f, 0, 0.75f},
        {Easing::CubicInOut, 0.25f, 0, 0.0625f},
        {Easing::CubicInOut, 0.75f, 0, 0.9375f},
        {Easing::SineInOut, 0.5f, 0, 0.5f},
        {Easing::ExpoIn, 0.5f, 0, 0.03125f},
        {Easing::CircOut, 0.5f, 0, 0.8660254f},
        {Easing::RateIn, 0.5f, 3, 0.125f},
        {Easing::RateOut, 0.125f, 3, 0.5f},
        {Easing::RateInOut, 0.25f, 2, 0.125f},
        {Easing::BounceOut, 0.5f, 0, 0.765625f},
        {Easing::BounceIn, 0.5f, 0, 0.234375f},
        // Back in dips below 0 first; back out rises above 1 before settling.
        {Easing::BackIn, 0.3f, 0, -0.0802f},
        {Easing::BackOut, 0.7f, 0, 1.0802f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.easing));
        EXPECT_NEAR(eng::applyEasing(c.easing, c.t, c.param), c.expected, 1e-4);
    }
    // Elastic out swings past 1; a longer period swings less often.
    float peak = 0;
    for (int i = 1; i < 100; ++i)
        peak = std::max(peak, eng::applyEasing(Easing::ElasticOut, i / 100.0f));
    EXPECT_GT(peak, 1.1f);
}

TEST(Easing, TheTwoLayoutNumberings) {
    struct Case {
        int number;
        Easing current, legacy;
    };
    // The numberings part after 22: legacy 23 is already BackOut. Numbers outside a numbering,
    // negative ones included, fall back to Linear.
    const Case cases[] = {
        {0, Easing::Linear, Easing::Linear},        {1, Easing::SineIn, Easing::SineIn},
        {6, Easing::QuadInOut, Easing::QuadInOut},  {18, Easing::ExpoInOut, Easing::ExpoInOut},
        {21, Easing::CircInOut, Easing::CircInOut}, {22, Easing::ElasticIn, Easing::ElasticIn},
        {23, Easing::ElasticOut, Easing::BackOut},  {24, Easing::ElasticInOut, Easing::BackInOut},
        {25, Easing::BackIn, Easing::BounceIn},     {27, Easing::BackInOut, Easing::BounceInOut},
        {28, Easing::BounceIn, Easing::Linear},     {30, Easing::BounceInOut, Easing::Linear},
        {31, Easing::Linear, Easing::Linear},       {-5, Easing::Linear, Easing::Linear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(eng::easingForTweenType(c.number), c.current);
        EXPECT_EQ(eng::easingForLegacyTweenType(c.number), c.legacy);
    }

    // The custom curve follows the y values of its four points.
    const float points[] = {0, 0, 0.3f, 1, 0.7f, 1, 1, 1};
    // The y values are 0, 1, 1, 1, so the Bezier curve at 0.5 gives 1 - 0.5^3 = 0.875.
    EXPECT_NEAR(eng::applyTweenType(eng::kTweenTypeCustom, 0.5f, points, 8), 0.875f, 1e-5);
    EXPECT_NEAR(eng::applyTweenType(eng::kTweenTypeCustom, 1, points, 8), 1, 1e-6);
    // Four floats are too few for four points, so the time comes back unchanged.
    EXPECT_NEAR(eng::applyTweenType(eng::kTweenTypeCustom, 0.4f, points, 4), 0.4f, 1e-6);
    EXPECT_NEAR(eng::applyTweenType(4, 0.5f, nullptr, 0), 0.25f, 1e-6);
}

} // namespace
