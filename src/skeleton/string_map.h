#pragma once
// Maps keyed by text that answer look-ups by string_view without building a string.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace skel {

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

// The value under `key`, or `fallback` when there is none.
template <class V>
V findOr(const StringMap<V>& map, std::string_view key, V fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}

} // namespace skel
