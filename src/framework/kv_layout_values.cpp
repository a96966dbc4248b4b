#include "framework/kv_layout_values.h"

#include <cmath>
#include <cstdint>

namespace kvlayout {

float cutTwoDecimals(float value) {
    const float scaled = value * 100.0f;
    // Beyond this the float holds no decimals anyway, and the int cast would overflow.
    if (!(std::fabs(scaled) < 2.0e9f)) return value;
    return static_cast<float>(static_cast<int>(scaled)) / 100.0f;
}

float readCut(const eng::JsonValue& object, std::string_view key, float fallback) {
    return cutTwoDecimals(object.getFloat(key, fallback));
}

float readCut(const eng::JsonMembers& object, std::string_view key, float fallback) {
    return cutTwoDecimals(object.getFloat(key, fallback));
}

eng::Vec2 readPoint(const eng::JsonValue& point) {
    return {readCut(point, "X"), readCut(point, "Y")};
}

eng::Size readSize(const eng::JsonValue& size) {
    return {readCut(size, "X"), readCut(size, "Y")};
}

eng::Vec2 readScale(const eng::JsonValue& scale) {
    return {readCut(scale, "ScaleX", 1), readCut(scale, "ScaleY", 1)};
}

eng::Vec2 readAnchor(const eng::JsonValue& anchor) {
    return {readCut(anchor, "ScaleX"), readCut(anchor, "ScaleY")};
}

uint8_t readByte(const eng::JsonValue& object, std::string_view key, int fallback) {
    return static_cast<uint8_t>(static_cast<unsigned>(object.getInt(key, fallback)) & 0xffu);
}

uint8_t readByte(const eng::JsonMembers& object, std::string_view key, int fallback) {
    return static_cast<uint8_t>(static_cast<unsigned>(object.getInt(key, fallback)) & 0xffu);
}

eng::Color3B readColor(const eng::JsonValue& color) {
    return {readByte(color, "R", 255), readByte(color, "G", 255), readByte(color, "B", 255)};
}

std::string readFilePath(const eng::JsonValue& file) {
    return std::string(file.getString("Path"));
}

eng::BlendFunc readBlend(const eng::JsonValue& blend) {
    return {static_cast<uint32_t>(blend.getInt("Src", 1)),
            static_cast<uint32_t>(blend.getInt("Dst", 771))};
}

} // namespace kvlayout
