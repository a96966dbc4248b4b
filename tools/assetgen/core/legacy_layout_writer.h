#pragma once
// Writes a layout description in the editor's legacy JSON format (the one with
// a top-level "widgetTree"), with its keyframe animations, and reports the
// names and files it wrote. Kinds the legacy format lacks (particles, nested
// layouts, tiled maps) are reported as errors and left out.
#include "core/layout.h"
#include "core/layout_writer.h"

namespace assetgen {

WrittenText writeLegacyLayout(const LegacyLayout& layout, const std::string& path);

} // namespace assetgen
