#pragma once
// The shuffle of the reward dialog's three gifts, worked out before it plays:
// ten passes, each a shuffle of the slot list in place (for i from 1 to n - 1,
// swap slot i with slot j = random % (i + 1)), after which gift k goes to slot
// k. A gift moving right swoops below its path in front of the others (lift
// -30, z-order 20); any other passes above it behind them (lift +30, z-order
// 10). Each move takes 0.3 s, and each pass 0.5 s with its pause.
#include "engine/math.h"

#include <functional>
#include <vector>

struct RewardMove {
    eng::Vec2 from;
    eng::Vec2 to;
    float lift = 0; // the control points' offset in y
    int zOrder = 0; // set when the move starts
    bool moves() const { return from.x != to.x || from.y != to.y; }
};

class RewardShuffle {
  public:
    static constexpr int kPasses = 10;
    static constexpr float kLift = 30.0f;
    static constexpr int kZOrderBehind = 10;
    static constexpr int kZOrderInFront = 20;
    static constexpr float kMoveSeconds = 0.3f;
    static constexpr float kPauseSeconds = 0.2f;
    static constexpr float kPassSeconds = kMoveSeconds + kPauseSeconds;

    // A source of non-negative random numbers (the game's seeded generator).
    using RandomSource = std::function<long()>;

    // The passes for gifts standing at `positions` (in gift order); `slots` is
    // shuffled in place pass after pass and ends as the last pass left it.
    // passes[p][k] is gift k's move in pass p. Fewer slots than gifts: the
    // gifts without a slot stay where they are.
    static std::vector<std::vector<RewardMove>> plan(std::vector<eng::Vec2> positions,
                                                     std::vector<eng::Vec2>& slots,
                                                     const RandomSource& random,
                                                     int passes = kPasses);
    // The seconds the passes take.
    static float totalSeconds(int passes = kPasses) { return passes * kPassSeconds; }
    // One move from `from` to `to`.
    static RewardMove move(const eng::Vec2& from, const eng::Vec2& to);
};
