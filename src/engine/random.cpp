/*
 * Advances a 64-bit state by multiply and add, and scrambles the old state into 32 output bits.
 * Floats and bounded integers draw from that same step, so adding or removing one draw shifts the
 * later numbers of a seeded run.
 */
#include "engine/random.h"

namespace eng {

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint64_t kIncrement = 1442695040888963407ULL;
} // namespace

Random& Random::instance() {
    static Random random;
    return random;
}

void Random::setSeed(uint64_t seed) {
    seed_ = seed;
    state_ = 0;
    nextU32();
    state_ += seed;
    nextU32();
}

uint32_t Random::nextU32() {
    const uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns the left shift into 0 when rot is 0, as shifting by 32 would be undefined.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::nextFloat() {
    // 24 random bits: every value is exact in a float and below 1.
    return static_cast<float>(nextU32() >> 8) * (1.0f / 16777216.0f);
}

uint32_t Random::below(uint32_t n) {
    if (n == 0) return 0;
    // Rejection keeps every value equally likely.
    const uint32_t limit = UINT32_MAX - UINT32_MAX % n;
    uint32_t v;
    do {
        v = nextU32();
    } while (v >= limit);
    return v % n;
}

} // namespace eng
