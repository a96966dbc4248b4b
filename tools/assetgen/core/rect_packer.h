#pragma once
// Packs rectangles onto one page whose sides are powers of two: shelves of
// items sorted by height, the smallest page that holds them all. Items that may
// turn are laid down a quarter turn when they are taller than wide. The result
// depends only on the input, never on memory addresses or timing.
#include <string>
#include <vector>

namespace assetgen {

struct PackItem {
    std::string name; // breaks ties between equal sizes
    int width = 0, height = 0;
    bool mayRotate = false;
};

struct Placement {
    int x = 0, y = 0;
    bool rotated = false; // the item takes height × width on the page
};

struct PackResult {
    bool ok = false;
    int pageWidth = 0, pageHeight = 0;
    std::vector<Placement> placements; // one per item, in input order
};

// `padding` pixels stay free around every item and along the page's edges.
PackResult packRects(const std::vector<PackItem>& items, int padding = 2, int maxSide = 4096);

} // namespace assetgen
