/*
 * Works in two passes: the first trims the pictures and lists their sizes, packRects then places
 * them, and the second copies the pixels onto a page of the resulting size. pieces, items and
 * regions share one index with the layout's placements, so an entry must be added to all three or
 * to none.
 */
#include "core/texture_packer.h"

#include "core/rect_packer.h"

namespace assetgen {

PackedPage packTextures(const std::vector<std::pair<std::string, Image>>& pictures,
                        const TexturePackOptions& options) {
    PackedPage out;
    std::vector<Image> pieces;
    std::vector<PackItem> items;
    for (const auto& [name, image] : pictures) {
        PackedRegion r;
        r.name = name;
        r.originalWidth = image.width();
        r.originalHeight = image.height();
        IntRect keep{0, 0, image.width(), image.height()};
        if (options.trim) {
            keep = image.opaqueBounds();
            // A fully transparent picture keeps one pixel, so it still has a region.
            if (keep.empty()) keep = {0, 0, 1, 1};
        }
        r.trimLeft = keep.x;
        r.trimTop = keep.y;
        r.width = keep.width;
        r.height = keep.height;
        pieces.push_back(
            keep == IntRect{0, 0, image.width(), image.height()} ? image : image.cropped(keep));
        items.push_back({name, r.width, r.height, options.rotate});
        out.regions.push_back(r);
    }
    PackResult layout = packRects(items, options.padding);
    // On failure the regions still hold names and trim sizes, but no page position.
    if (!layout.ok) return out;
    out.page = Image(layout.pageWidth, layout.pageHeight);
    for (size_t i = 0; i < out.regions.size(); ++i) {
        PackedRegion& r = out.regions[i];
        const Placement& p = layout.placements[i];
        r.rotated = p.rotated;
        if (p.rotated) {
            Image turned = pieces[i].rotatedCounterClockwise();
            out.page.copyFrom(turned, p.x, p.y);
            // width and height stay upright in the region; a 40 x 10 piece covers 10 x 40 on the
            // page.
            r.onPage = {p.x, p.y, r.height, r.width};
        } else {
            out.page.copyFrom(pieces[i], p.x, p.y);
            r.onPage = {p.x, p.y, r.width, r.height};
        }
    }
    out.ok = true;
    return out;
}

} // namespace assetgen
