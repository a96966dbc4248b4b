// Small helpers the scenes share: random choices, keys and circle points.
#include "data/m_utils.h"
#include "platform/kv_utils_time.h"

#include <cmath>

int MUtils::randomIntExcept(int n, int a, int b) {
    // Drawing again until the value is allowed would never end without one.
    int allowed = 0;
    for (int v = 0; v < n && allowed == 0; ++v)
        allowed += v != a && v != b;
    if (allowed == 0) return -1;
    for (;;) {
        const int value = KVUtils::randomInt(n);
        if (value != a && value != b) return value;
    }
}

std::string MUtils::getLastKey(std::string_view key) {
    const size_t colon = key.rfind(':');
    return std::string(colon == std::string_view::npos ? key : key.substr(colon + 1));
}

eng::Vec2 MUtils::circleTo(const eng::Vec2& centre, float radius, float angle, bool yDown) {
    const float dy = radius * std::sin(angle);
    return {centre.x + radius * std::cos(angle), yDown ? centre.y - dy : centre.y + dy};
}
