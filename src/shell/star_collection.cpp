#include "shell/star_collection.h"

#include "data/m_utils.h"

#include <algorithm>
#include <numbers>

bool StarCollection::collect(int count) {
    if (!canCollect()) return false;
    collected_ += count;
    return true;
}

int StarCollection::giftPercent() const {
    return std::clamp(collected_ * 100 / goal_, 0, 100);
}

eng::Vec2 StarCollection::giftPoint(const eng::Vec2& centre, float percent) {
    // The angle is worked out in degrees (0 % is -90, straight up with y
    // downwards) and circleTo takes radians.
    const float degrees = percent * 3.6f - 90.0f;
    const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    return MUtils::circleTo(centre, kGiftRadius, radians, true);
}
