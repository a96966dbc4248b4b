#pragma once
// The atlas of a skeleton: its region pictures drawn, trimmed, packed onto one
// page (tall regions turned a quarter turn counter-clockwise), and the atlas
// text that describes the page and every region in the legacy keys:
//
//   <empty line>
//   hero.png
//   size: 256,128
//   format: RGBA8888
//   filter: Linear,Linear
//   repeat: none
//   arm
//     rotate: true
//     xy: 2, 2
//     size: 20, 80        the trimmed size, upright
//     orig: 24, 84        the size before trimming
//     offset: 2, 1        pixels trimmed on the left and at the bottom
//     index: -1
#include "core/font_library.h"
#include "core/image.h"
#include "core/skeleton.h"
#include "core/texture_packer.h"

#include <string>
#include <vector>

namespace assetgen {

struct AtlasOutput {
    bool ok = false;
    std::string text;
    Image page;
    std::vector<std::string> errors;
};

// `pageFile` is the page's file name as the atlas names it (relative to the
// atlas's folder).
AtlasOutput buildAtlas(const std::vector<RegionPicture>& regions, const std::string& pageFile,
                       FontLibrary* fonts);

std::string atlasText(const PackedPage& packed, const std::string& pageFile);

} // namespace assetgen
