#pragma once
// The colours of the wardrobe's items, shared by the pictures that go on the heroine (heroine.cpp)
// and the thumbnails of the wardrobe's trays (dressup.cpp), so a thumbnail looks like what it
// puts on her.
#include "core/color.h"
#include "data/m_utils.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace assetgen {

// Each kind a hue of its own, each item a step round the wheel from it.
inline Color garmentColor(const std::string& kind, int number) {
    const auto& kinds = MUtils::getGarmentKinds();
    const double base = 37.0 * double(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
    return Color::hsl(base + 47.0 * number, 0.62, 0.68);
}

// Hair styles cycle through eight natural and fancy colours.
inline Color hairColor(int style) {
    static const uint32_t colours[] = {0x6b4226, 0xe8c25c, 0x2b2233, 0xb5462e,
                                       0xf29bc1, 0x7aa7e8, 0xc8c2d6, 0x9b6fd0};
    return Color::rgb(colours[(std::max(style, 1) - 1) % 8]);
}

} // namespace assetgen
