#pragma once
// The value encodings of the current layout format, shared by the node reader
// and the timeline reader. Every reader answers its default for a missing
// member or a member of another type.
//
//   point  {"X", "Y"}            default 0, 0
//   size   {"X": width, "Y": height}
//   scale  {"ScaleX", "ScaleY"}  default 1, 1 (also for a missing object)
//   anchor {"ScaleX", "ScaleY"}  default 0, 0
//   colour {"R", "G", "B"}       default 255 each (no alpha is read)
//   file   {"Path"}              relative to the asset search paths
//   blend  {"Src", "Dst"}        default 1, 771
//
// Positions, scales, anchors, sizes and rotations are cut to two decimals
// toward zero, as the editor shows them: 1.239 reads 1.23, -1.239 reads -1.23.
#include "engine/blend.h"
#include "engine/json.h"
#include "engine/math.h"

#include <string>
#include <string_view>

namespace kvlayout {

// value x 100 truncated, / 100, in float arithmetic; values too large to cut
// come back unchanged.
float cutTwoDecimals(float value);
// A number member cut to two decimals.
float readCut(const eng::JsonValue& object, std::string_view key, float fallback = 0);
float readCut(const eng::JsonMembers& object, std::string_view key, float fallback = 0);

eng::Vec2 readPoint(const eng::JsonValue& point);
eng::Size readSize(const eng::JsonValue& size);
eng::Vec2 readScale(const eng::JsonValue& scale);
eng::Vec2 readAnchor(const eng::JsonValue& anchor);
eng::Color3B readColor(const eng::JsonValue& color);
// The "Path" of a file object; empty when there is none.
std::string readFilePath(const eng::JsonValue& file);
eng::BlendFunc readBlend(const eng::JsonValue& blend);

// An int member's low byte (opacities, colour components).
uint8_t readByte(const eng::JsonValue& object, std::string_view key, int fallback);
uint8_t readByte(const eng::JsonMembers& object, std::string_view key, int fallback);

} // namespace kvlayout
