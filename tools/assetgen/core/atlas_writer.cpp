/*
 * Draws region pictures, has them trimmed and packed onto one page, and writes the text that tells
 * a reader where each one lies. Faults in single regions are collected while the rest go on, so
 * one run reports them together. The result counts as good when no fault was recorded.
 */
#include "core/atlas_writer.h"

#include <set>

namespace assetgen {

std::string atlasText(const PackedPage& packed, const std::string& pageFile) {
    std::string t = "\n";
    t += pageFile + "\n";
    t += "size: " + std::to_string(packed.page.width()) + "," +
         std::to_string(packed.page.height()) + "\n";
    t += "format: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (const PackedRegion& r : packed.regions) {
        t += r.name + "\n";
        t += std::string("  rotate: ") + (r.rotated ? "true" : "false") + "\n";
        t += "  xy: " + std::to_string(r.onPage.x) + ", " + std::to_string(r.onPage.y) + "\n";
        t += "  size: " + std::to_string(r.width) + ", " + std::to_string(r.height) + "\n";
        t += "  orig: " + std::to_string(r.originalWidth) + ", " +
             std::to_string(r.originalHeight) + "\n";
        // The offset is measured from the bottom left, so the bottom trim is written and not the
        // top one.
        t += "  offset: " + std::to_string(r.trimLeft) + ", " + std::to_string(r.trimBottom()) +
             "\n";
        t += "  index: -1\n";
    }
    return t;
}

AtlasOutput buildAtlas(const std::vector<RegionPicture>& regions, const std::string& pageFile,
                       FontLibrary* fonts) {
    AtlasOutput out;
    std::vector<std::pair<std::string, Image>> pictures;
    std::set<std::string> seen;
    for (const RegionPicture& r : regions) {
        // The first picture of a name wins. The name is taken before the size check, so a region
        // without a size still blocks a later one of the same name.
        if (!seen.insert(r.name).second) {
            out.errors.push_back("two region pictures named \"" + r.name + "\"");
            continue;
        }
        if (r.width <= 0 || r.height <= 0) {
            out.errors.push_back("the region \"" + r.name + "\" has no size");
            continue;
        }
        Picture p(r.width, r.height, fonts);
        // A region without a draw function stays blank but keeps its entry in the atlas.
        if (r.draw) r.draw(p);
        pictures.emplace_back(r.name, p.toImage());
    }
    PackedPage packed = packTextures(pictures, {.trim = true, .rotate = true, .padding = 2});
    if (!packed.ok) {
        out.errors.push_back("the regions do not fit on one page");
        return out;
    }
    // The text reads the page's width and height, so it must be built before the page is moved
    // out.
    out.text = atlasText(packed, pageFile);
    out.page = std::move(packed.page);
    // After a region fault the text and page are still filled in, with ok false; after a packing
    // failure both stay empty.
    out.ok = out.errors.empty();
    return out;
}

} // namespace assetgen
