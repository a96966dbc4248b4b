/*
 * Draws the frames, packs the pictures through packTextures and describes the packed regions in a
 * plist. Faults are collected in errors: a repeated name is skipped and the rest still gets built,
 * while a failed packing ends the work before any plist exists.
 */
#include "core/sprite_sheet_writer.h"

#include "core/json_writer.h"
#include "core/plist_writer.h"
#include "core/texture_packer.h"

#include <set>

namespace assetgen {
namespace {
std::string pair(double a, double b) {
    return "{" + formatNumber(a) + "," + formatNumber(b) + "}";
}
std::string rect(double x, double y, double w, double h) {
    return "{" + pair(x, y) + "," + pair(w, h) + "}";
}
} // namespace

SheetOutput buildSpriteSheet(const std::vector<RegionPicture>& frames, const std::string& pageFile,
                             FontLibrary* fonts) {
    SheetOutput out;
    std::vector<std::pair<std::string, Image>> pictures;
    std::set<std::string> seen;
    for (const RegionPicture& f : frames) {
        if (!seen.insert(f.name).second) {
            out.errors.push_back("two frames named \"" + f.name + "\"");
            continue;
        }
        Picture p(f.width, f.height, fonts);
        if (f.draw) f.draw(p);
        pictures.emplace_back(f.name, p.toImage());
    }
    // Rotation stays off because the entries below state rotated as false and write upright sizes.
    PackedPage packed = packTextures(pictures, {.trim = true, .rotate = false, .padding = 2});
    if (!packed.ok) {
        out.errors.push_back("the frames do not fit on one page");
        return out;
    }
    Plist list = Plist::dict();
    for (const PackedRegion& r : packed.regions) {
        // Trimmed centre minus original centre: a picture 100 wide with 10 cut from the left and
        // 60 kept gives 10 + 30 - 50 = -10. The y terms are swapped because offsets point up while
        // trimTop counts down.
        double offsetX = r.trimLeft + r.width / 2.0 - r.originalWidth / 2.0;
        double offsetY = r.originalHeight / 2.0 - (r.trimTop + r.height / 2.0);
        Plist f = Plist::dict();
        f.set("frame", Plist::string(rect(r.onPage.x, r.onPage.y, r.width, r.height)));
        f.set("offset", Plist::string(pair(offsetX, offsetY)));
        f.set("rotated", Plist::boolean(false));
        f.set("sourceColorRect", Plist::string(rect(r.trimLeft, r.trimTop, r.width, r.height)));
        f.set("sourceSize", Plist::string(pair(r.originalWidth, r.originalHeight)));
        list.set(r.name, std::move(f));
    }
    Plist meta = Plist::dict();
    meta.set("format", Plist::integer(2));
    meta.set("realTextureFileName", Plist::string(pageFile));
    meta.set("size", Plist::string(pair(packed.page.width(), packed.page.height())));
    meta.set("textureFileName", Plist::string(pageFile));
    Plist root = Plist::dict();
    root.set("frames", std::move(list));
    root.set("metadata", std::move(meta));
    out.plist = root.toXml();
    out.page = std::move(packed.page);
    // A duplicate name leaves ok false even though plist and page are filled, so callers must test
    // ok.
    out.ok = out.errors.empty();
    return out;
}

} // namespace assetgen
