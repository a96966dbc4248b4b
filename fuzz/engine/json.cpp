// Any bytes through the JSON reader, then every look-up a layout reader makes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/json.h"

namespace {

// Unsigned sums: the point is to touch every getter, not to compute anything.
unsigned walk(const eng::JsonValue& v, int depth) {
    if (depth > 64)
        return 0;
    unsigned n = static_cast<unsigned>(v.asInt()) + static_cast<unsigned>(v.asInt64()) +
                 (v.asFloat() > 0) + v.asBool() + static_cast<unsigned>(v.asString().size());
    n += v["name"].exists() + v.at(3).exists() + static_cast<unsigned>(v.size());
    for (auto entry : v)
        n += static_cast<unsigned>(entry.key.size()) + walk(entry.value, depth + 1);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = eng::JsonDocument::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (doc)
        (void)walk(doc->root(), 0);
    return 0;
}
