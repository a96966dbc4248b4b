#pragma once
// The atlas text that shows a whole picture as the one region "kvattachment": how a slot is
// given another picture. With flipY the region's original height is negative, so the picture is
// drawn upside down (render textures store their rows bottom first).
#include <string>

// The region's name in the text.
inline constexpr const char* kSlotRegionName = "kvattachment";

std::string slotAtlasText(const std::string& imageFile, const std::string& pixelFormat, float width,
                          float height, bool flipY);
