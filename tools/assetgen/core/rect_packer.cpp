/*
 * Lays rectangles in rows, tallest first, on pages of doubling width, and keeps the smallest page
 * that works.
 */
#include "core/rect_packer.h"

#include <algorithm>
#include <numeric>

namespace assetgen {
namespace {
// Rounds up: 5 gives 8, 8 stays 8, and 0 or less gives 1.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}
} // namespace

PackResult packRects(const std::vector<PackItem>& items, int padding, int maxSide) {
    PackResult best;
    std::vector<int> fw(items.size()), fh(items.size());
    std::vector<bool> turned(items.size());
    int widest = 1;
    for (size_t i = 0; i < items.size(); ++i) {
        int w = std::max(items[i].width, 1), h = std::max(items[i].height, 1);
        turned[i] = items[i].mayRotate && h > w;
        fw[i] = turned[i] ? h : w;
        fh[i] = turned[i] ? w : h;
        widest = std::max(widest, fw[i]);
    }
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Ending on the index makes the order total, so equal items cannot come out differently
    // between sort implementations.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (fh[a] != fh[b]) return fh[a] > fh[b];
        if (fw[a] != fw[b]) return fw[a] > fw[b];
        if (items[a].name != items[b].name) return items[a].name < items[b].name;
        return a < b;
    });

    // If even the narrowest page for the widest item exceeds maxSide, the loop never runs and ok
    // stays false.
    for (int pageW = nextPowerOfTwo(widest + 2 * padding); pageW <= maxSide; pageW <<= 1) {
        std::vector<Placement> placed(items.size());
        int x = padding, y = padding, shelf = 0;
        for (size_t i : order) {
            // On a 64-pixel page with padding 2, two items 30 wide do not share a row: the second
            // would start at 34 and need 66. The test on x keeps a row's first item from opening
            // another row.
            if (x + fw[i] + padding > pageW && x > padding) {
                y += shelf + padding;
                x = padding;
                shelf = 0;
            }
            placed[i] = {x, y, static_cast<bool>(turned[i])};
            x += fw[i] + padding;
            shelf = std::max(shelf, fh[i]);
        }
        int pageH = nextPowerOfTwo(std::max(y + shelf + padding, 1));
        if (pageH > maxSide) continue;
        long area = static_cast<long>(pageW) * pageH;
        long bestArea = static_cast<long>(best.pageWidth) * best.pageHeight;
        // Equal areas go to the squarer page, so 128 by 128 replaces 64 by 256.
        bool better = !best.ok || area < bestArea ||
                      (area == bestArea &&
                       std::max(pageW, pageH) < std::max(best.pageWidth, best.pageHeight));
        if (better) {
            best.ok = true;
            best.pageWidth = pageW;
            best.pageHeight = pageH;
            best.placements = std::move(placed);
        }
    }
    return best;
}

} // namespace assetgen
