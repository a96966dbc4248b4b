#pragma once
// Sprite-frame sheets: named pictures trimmed and packed onto one page (never
// turned), with the frame list plist (format 2) the sprite-frame cache reads:
// per frame "frame" {{x,y},{w,h}} on the page, "offset" {x,y} of the trimmed
// centre from the original centre (y up), "rotated" false, "sourceColorRect"
// {{x,y},{w,h}} of the kept pixels in the original (y down), "sourceSize" {w,h};
// then "metadata" with the page's file name and size.
#include "core/font_library.h"
#include "core/image.h"
#include "core/skeleton.h"

#include <string>
#include <vector>

namespace assetgen {

struct SheetOutput {
    bool ok = false;
    std::string plist;
    Image page;
    std::vector<std::string> errors;
};

SheetOutput buildSpriteSheet(const std::vector<RegionPicture>& frames, const std::string& pageFile,
                             FontLibrary* fonts);

} // namespace assetgen
