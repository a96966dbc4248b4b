#pragma once
// What the MUtils files share inside the data layer: the store, saturating
// arithmetic for the kept counts and the game's log line.
#include "engine/user_defaults.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace mutils {

// The process-wide store (opened again after a close, so never cached).
inline eng::UserDefaults& store() {
    return eng::UserDefaults::instance();
}

// The value cut into [low, high]; counts are summed in 64 bits first, so an
// extreme delta saturates instead of wrapping.
inline int clampToInt(int64_t value, int64_t low, int64_t high) {
    return static_cast<int>(std::clamp(value, low, high));
}

// "<operation>: <message>" under the tag "KVUtils", as warnings.
void logLine(const char* operation, const std::string& message);

} // namespace mutils
