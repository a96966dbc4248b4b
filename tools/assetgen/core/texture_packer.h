#pragma once
// Puts named pictures onto one page: each is trimmed to its visible pixels
// (when trimming is on), laid out with the rect packer, turned a quarter turn
// counter-clockwise when the packer lays it down, and copied onto the page.
// Skeleton atlases and sprite-frame sheets are both made with it.
#include "core/image.h"

#include <string>
#include <utility>
#include <vector>

namespace assetgen {

struct PackedRegion {
    std::string name;
    IntRect onPage;            // what it covers on the page (height × width when rotated)
    bool rotated = false;      // stored turned a quarter turn counter-clockwise
    int width = 0, height = 0; // trimmed size, upright
    int originalWidth = 0, originalHeight = 0; // size before trimming
    int trimLeft = 0, trimTop = 0;             // pixels cut from the left and the top
    int trimRight() const { return originalWidth - trimLeft - width; }
    int trimBottom() const { return originalHeight - trimTop - height; }
    bool trimmed() const { return width != originalWidth || height != originalHeight; }
};

struct PackedPage {
    bool ok = false;
    Image page;
    std::vector<PackedRegion> regions; // in input order
};

struct TexturePackOptions {
    bool trim = true;
    bool rotate = true;
    int padding = 2;
};

PackedPage packTextures(const std::vector<std::pair<std::string, Image>>& pictures,
                        const TexturePackOptions& options = {});

} // namespace assetgen
