// Any bytes through the plist reader, then every look-up a particle or path
// reader makes, and the inflating of embedded compressed data.
#include "engine/plist.h"

#include "engine/inflate.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

// Unsigned sums: the point is to touch every getter, not to compute anything.
unsigned walk(const eng::PlistValue& v, int depth) {
    if (depth > 200) return 0;
    unsigned n = static_cast<unsigned>(v.asInt()) + static_cast<unsigned>(v.asInt64()) +
                 (v.asFloat() > 0) + (v.asDouble() > 0) + v.asBool() + (v.asDate() > 0) +
                 static_cast<unsigned>(v.asString().size()) + static_cast<unsigned>(v.size());
    n += unsigned(v["textureImageData"].exists()) + unsigned(v.at(2).exists()) +
         static_cast<unsigned>(v.getInt("maxParticles"));
    const auto& data = v.asData();
    if (eng::looksCompressed(data.data(), data.size())) {
        std::vector<unsigned char> out;
        if (eng::inflateBytes(data.data(), data.size(), out, size_t{1} << 20))
            n += static_cast<unsigned>(out.size());
    }
    for (const auto& item : v.items())
        n += walk(item, depth + 1);
    for (const auto& [key, value] : v.entries())
        n += static_cast<unsigned>(key.size()) + walk(value, depth + 1);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::PlistValue root =
        eng::parsePlist(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)walk(root, 0);
    return 0;
}
