#pragma once
// A small stable hash for deriving colours, sounds and ids from names: the
// same text gives the same number on every machine and every run.
#include <cstdint>
#include <string_view>

namespace assetgen {

constexpr uint32_t stableHash(std::string_view text) {
    uint32_t h = 2166136261u;
    for (char c : text) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

} // namespace assetgen
