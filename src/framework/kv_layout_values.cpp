/*
 * Turns members of the layout's JSON objects into engine values. The float readers run through
 * cutTwoDecimals, so the positions, sizes, scales and anchors read here are cut by one rule; the
 * colour and byte readers run through lowByte. Where a small object has several members,
 * getMembers fetches them together and each is converted with its own fallback.
 */
#include "framework/kv_layout_values.h"

#include <cmath>
#include <cstdint>

namespace kvlayout {

// The range test is written as "not less than", so a NaN comes back unchanged too instead of
// reaching the int cast.
float cutTwoDecimals(float value) {
    const float scaled = value * 100.0f;
    // Beyond this the float holds no decimals anyway, and the int cast would overflow.
    if (!(std::fabs(scaled) < 2.0e9f)) return value;
    // The int cast drops the fraction toward zero: -0.004 scales to -0.4, becomes 0 and reads 0.
    return static_cast<float>(static_cast<int>(scaled)) / 100.0f;
}

float readCut(const eng::JsonValue& object, std::string_view key, float fallback) {
    return cutTwoDecimals(object.getFloat(key, fallback));
}

float readCut(const eng::JsonMembers& object, std::string_view key, float fallback) {
    return cutTwoDecimals(object.getFloat(key, fallback));
}

namespace {

// The two number members of a small object, found in one walk, cut to two decimals.
eng::Vec2 readPair(const eng::JsonValue& object, std::string_view first, std::string_view second,
                   float fallback) {
    const std::string_view keys[2] = {first, second};
    eng::JsonValue values[2];
    object.getMembers(keys, values, 2);
    // The values stand in the order of the keys. The fallback is cut as well, which leaves the 0
    // and 1 used here as they are.
    return {cutTwoDecimals(values[0].asFloat(fallback)),
            cutTwoDecimals(values[1].asFloat(fallback))};
}

// Out-of-range numbers wrap and are not clamped: 300 gives 44, 256 gives 0 and -1 gives 255.
uint8_t lowByte(const eng::JsonValue& value, int fallback) {
    return static_cast<uint8_t>(static_cast<unsigned>(value.asInt(fallback)) & 0xffu);
}

} // namespace

eng::Vec2 readPoint(const eng::JsonValue& point) {
    return readPair(point, "X", "Y", 0);
}

eng::Size readSize(const eng::JsonValue& size) {
    const eng::Vec2 pair = readPair(size, "X", "Y", 0);
    return {pair.x, pair.y};
}

eng::Vec2 readScale(const eng::JsonValue& scale) {
    return readPair(scale, "ScaleX", "ScaleY", 1);
}

eng::Vec2 readAnchor(const eng::JsonValue& anchor) {
    return readPair(anchor, "ScaleX", "ScaleY", 0);
}

uint8_t readByte(const eng::JsonValue& object, std::string_view key, int fallback) {
    return lowByte(object[key], fallback);
}

uint8_t readByte(const eng::JsonMembers& object, std::string_view key, int fallback) {
    return lowByte(object[key], fallback);
}

eng::Color3B readColor(const eng::JsonValue& color) {
    static constexpr std::string_view keys[3] = {"R", "G", "B"};
    eng::JsonValue values[3];
    color.getMembers(keys, values, 3);
    return {lowByte(values[0], 255), lowByte(values[1], 255), lowByte(values[2], 255)};
}

std::string readFilePath(const eng::JsonValue& file) {
    return std::string(file.getString("Path"));
}

eng::BlendFunc readBlend(const eng::JsonValue& blend) {
    static constexpr std::string_view keys[2] = {"Src", "Dst"};
    eng::JsonValue values[2];
    blend.getMembers(keys, values, 2);
    return {static_cast<uint32_t>(values[0].asInt(1)), static_cast<uint32_t>(values[1].asInt(771))};
}

} // namespace kvlayout
