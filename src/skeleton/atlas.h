#pragma once
// Texture atlases in the packer's text format: pages (one picture each) holding named regions.
//
//   <blank line>            ends a page; the next line names the next page's picture
//   page.png                the page picture, relative to the atlas file's folder
//   size: 512, 256          page properties: size, format, filter, repeat, pma
//   head                    a region name, then its properties:
//     rotate: true          stored turned 90 degrees counter-clockwise (also 90 or 0)
//     xy: 2, 4              top-left corner in the page, in texels (y grows downwards)
//     size: 60, 30          the packed size, upright
//     orig: 64, 32          the size before the transparent border was cut away
//     offset: 1, 2          from the original's left and bottom edges to the packed picture
//     index: -1             frame number of a picture sequence (-1: none)
//     split: / pad:         nine-patch borders
//   Later keys are read as well: bounds: x, y, w, h and offsets: x, y, ow, oh.
//
// Numbers may be fractional and negative. Lines may end in CR LF. A region with unreadable
// values is skipped with a warning; text that is no atlas at all gives no atlas and an error.
#include "skeleton/string_map.h"
#include "skeleton/texture_region.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skel {

// What a page loader answers: the renderer object for the page picture (the page retains it;
// the loader keeps or autoreleases its own reference) and the picture's size in texels,
// used when the atlas text gives no page size. A null object leaves the page without one.
struct PageTexture {
    eng::Ref* object = nullptr;
    int width = 0, height = 0;
};
using PageLoader = std::function<PageTexture(const std::string& pagePath)>;

struct AtlasPage {
    std::string name; // as written in the atlas
    std::string path; // name joined to the atlas folder: what the loader was asked for
    eng::RefPtr<eng::Ref> rendererObject;
    int width = 0, height = 0; // texels: from the atlas text, else from the loader
    std::string format = "RGBA8888";
    std::string minFilter = "Nearest", magFilter = "Nearest";
    std::string repeat = "none";
    bool premultipliedAlpha = false;
};

struct AtlasRegion {
    std::string name;
    int page = 0; // index into Atlas::pages()
    float x = 0, y = 0, width = 0, height = 0;
    float originalWidth = 0, originalHeight = 0;
    float offsetX = 0, offsetY = 0;
    bool rotate = false;
    int index = -1;
    std::vector<int> splits, pads; // empty, or four values each
    // The same picture as attachments take it: page object, page size and corners.
    TextureRegion texture;
};

class Atlas {
  public:
    // Reads atlas text. `folder` is joined before page names ("" for none). Null on text that
    // is no atlas, with the reason in `error`.
    static std::unique_ptr<Atlas> parse(std::string_view text, std::string_view folder,
                                        const PageLoader& loader, std::string* error = nullptr);
    // Reads an atlas file; its pages are looked for beside it.
    static std::unique_ptr<Atlas> readFile(const std::string& path, const PageLoader& loader,
                                           std::string* error = nullptr);

    const std::vector<AtlasPage>& pages() const { return pages_; }
    const std::vector<AtlasRegion>& regions() const { return regions_; }
    // The region of that name (of several frames, the one with the lowest index); null if none.
    const AtlasRegion* findRegion(std::string_view name) const;
    // What was skipped while reading, one line each.
    const std::vector<std::string>& warnings() const { return warnings_; }

  private:
    Atlas() = default;
    std::vector<AtlasPage> pages_;
    std::vector<AtlasRegion> regions_;
    StringMap<size_t> byName_;
    std::vector<std::string> warnings_;
};

} // namespace skel
