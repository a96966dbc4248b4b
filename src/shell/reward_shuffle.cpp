/*
 * Works out the whole gift shuffle as plain data. plan() shuffles the slots pass after pass and
 * has move() describe each gift's step, feeding every target back as the next start so that the
 * passes join up.
 */
#include "shell/reward_shuffle.h"

#include <utility>

RewardMove RewardShuffle::move(const eng::Vec2& from, const eng::Vec2& to) {
    RewardMove m;
    m.from = from;
    m.to = to;
    // Equal x counts as not moving right, so a gift that stays put gets +30 and z-order 10.
    m.lift = to.x > from.x ? -kLift : kLift;
    m.zOrder = m.lift > 0 ? kZOrderBehind : kZOrderInFront;
    return m;
}

std::vector<std::vector<RewardMove>> RewardShuffle::plan(std::vector<eng::Vec2> positions,
                                                         std::vector<eng::Vec2>& slots,
                                                         const RandomSource& random, int passes) {
    std::vector<std::vector<RewardMove>> result;
    result.reserve(passes > 0 ? passes : 0);
    for (int p = 0; p < passes; ++p) {
        for (size_t i = 1; i < slots.size(); ++i) {
            // Without a source j is always 0: slots A B C become B A C, then C A B.
            const unsigned long r = random ? static_cast<unsigned long>(random()) : 0;
            const size_t j = r % (i + 1);
            std::swap(slots[i], slots[j]);
        }
        std::vector<RewardMove> pass;
        pass.reserve(positions.size());
        for (size_t k = 0; k < positions.size(); ++k) {
            const eng::Vec2 target = k < slots.size() ? slots[k] : positions[k];
            pass.push_back(move(positions[k], target));
            positions[k] = target;
        }
        result.push_back(std::move(pass));
    }
    return result;
}
