/*
 * Turns atlas text into pages and regions in one pass over the lines, then finishes in an order
 * that matters: page pictures are loaded, page sizes settled, and only then are region corners
 * divided by those sizes. Regions wait in a pending list until that last step. A blank line, a
 * colon and the current region decide what each line means. Unreadable values cost a warning and
 * at most their own region, while text that cannot be an atlas drops everything read so far.
 */
#include "skeleton/atlas.h"

#include "skeleton/file_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace skel {
namespace {

// Stripping the carriage return here is what lets CR LF files parse. The result is a view into the
// given text, so it lives only as long as that text.
std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

// Comma-separated numbers; false when one is no number or the count is not `count`.
bool parseNumbers(std::string_view text, float* out, size_t count) {
    // Counts the values stored so far. For "512, 256" with a count of 2 it ends at 2 and the call
    // succeeds; "512" alone ends at 1 and fails.
    size_t n = 0;
    while (true) {
        size_t comma = text.find(',');
        std::string_view item = trim(text.substr(0, comma));
        // Testing the count before storing keeps a longer list from writing past `out`. An empty
        // item refuses "1,,2" and a trailing comma.
        if (n == count || item.empty()) return false;
        // from_chars takes a leading minus but no leading plus.
        if (item.front() == '+') item.remove_prefix(1);
        float value = 0;
        auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
        // The whole item must be consumed, so "12px" fails. from_chars also accepts "inf" and
        // "nan", which the last test refuses.
        if (ec != std::errc() || end != item.data() + item.size() || !std::isfinite(value))
            return false;
        out[n++] = value;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return n == count;
}

bool toInt(float value, int& out) {
    // Written as a negation so that NaN fails too. The range fits an int, which keeps the cast
    // defined; fractions are cut towards zero, 2.7 giving 2.
    if (!(value >= -1e9f && value <= 1e9f)) return false;
    out = static_cast<int>(value);
    return true;
}

// Texel sizes must stay in a range where float arithmetic on them is exact enough.
bool sane(float v) {
    // The limit lies below 2^24, up to which a float holds every whole number, and it also keeps
    // the later casts to int in range.
    return std::fabs(v) <= 1e7f;
}

// A region as read, before its page size is known. A bad one stays in the list until the end,
// where its first problem becomes the warning.
struct PendingRegion {
    AtlasRegion region;
    bool hasSize = false, hasOrig = false, bad = false;
    std::string problem;
};

} // namespace

const AtlasRegion* Atlas::findRegion(std::string_view name) const {
    // The map holds indices, not pointers, because `regions_` moves its elements as it grows
    // during parsing.
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &regions_[it->second];
}

std::unique_ptr<Atlas> Atlas::readFile(const std::string& path, const PageLoader& loader,
                                       std::string* error) {
    auto text = readFileText(path);
    if (!text) {
        if (error) *error = "cannot read atlas file '" + path + "'";
        return nullptr;
    }
    return parse(*text, folderOf(path), loader, error);
}

std::unique_ptr<Atlas> Atlas::parse(std::string_view text, std::string_view folder,
                                    const PageLoader& loader, std::string* error) {
    std::unique_ptr<Atlas> atlas(new Atlas);
    // Returning null also destroys the half-built atlas, so a caller never gets a partial one. The
    // reason is dropped when no error string was passed.
    auto fail = [&](std::string why) -> std::unique_ptr<Atlas> {
        if (error) *error = std::move(why);
        return nullptr;
    };

    // Starting as true makes the first non-blank line a page name, so by the time a region or
    // property is read there is a page for it.
    bool expectPage = true;
    AtlasPage* page = nullptr;
    std::vector<PendingRegion> pending;
    PendingRegion* region = nullptr;
    int lineNumber = 0;

    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        // A last line without a newline consumes the rest of the text, which ends the loop.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++lineNumber;
        std::string_view line = trim(raw);
        // Further blank lines change nothing, so pages may be separated by more than one.
        if (line.empty()) {
            expectPage = true;
            region = nullptr;
            continue;
        }
        if (line.find('\0') != std::string_view::npos)
            return fail("line " + std::to_string(lineNumber) + " holds a zero byte: not an atlas");
        size_t colon = line.find(':');
        if (expectPage) {
            if (colon != std::string_view::npos)
                return fail("line " + std::to_string(lineNumber) +
                            ": a property where a page name belongs: not an atlas");
            atlas->pages_.emplace_back();
            // Taken again after each insertion, since growing the vector may move the pages.
            // `region` follows the same rule with `pending`.
            page = &atlas->pages_.back();
            page->name = std::string(line);
            page->path = folder.empty() ? page->name : std::string(folder) + "/" + page->name;
            expectPage = false;
            region = nullptr;
            continue;
        }
        // Without a colon the line is a region name. It belongs to the page opened last, so its
        // index is the page count less one.
        if (colon == std::string_view::npos) {
            pending.emplace_back();
            region = &pending.back();
            region->region.name = std::string(line);
            region->region.page = static_cast<int>(atlas->pages_.size() - 1);
            continue;
        }
        std::string_view key = trim(line.substr(0, colon));
        std::string_view value = trim(line.substr(colon + 1));
        float n[4];
        // Until the page's first region name, properties describe the page; after it they describe
        // the region. This is how "size" can mean the picture's size in one place and the packed
        // size in the other.
        if (!region) {
            if (key == "size") {
                // A refused size leaves the page at 0 by 0, which the steps after the loop fill
                // from the picture or from the regions.
                if (parseNumbers(value, n, 2) && n[0] >= 0 && n[1] >= 0 && sane(n[0]) &&
                    sane(n[1])) {
                    page->width = static_cast<int>(n[0]);
                    page->height = static_cast<int>(n[1]);
                } else {
                    atlas->warnings_.push_back("atlas page '" + page->name +
                                               "': unreadable size '" + std::string(value) + "'");
                }
            } else if (key == "format") {
                page->format = std::string(value);
            } else if (key == "filter") {
                size_t comma = value.find(',');
                page->minFilter = std::string(trim(value.substr(0, comma)));
                // A single filter name serves for both shrinking and enlarging.
                page->magFilter = comma == std::string_view::npos
                                      ? page->minFilter
                                      : std::string(trim(value.substr(comma + 1)));
            } else if (key == "repeat") {
                page->repeat = std::string(value);
            } else if (key == "pma") {
                page->premultipliedAlpha = value == "true";
            }
            continue;
        }
        PendingRegion& r = *region;
        AtlasRegion& a = r.region;
        // Only the first problem is kept. Reading goes on with the same region, so its remaining
        // properties are still taken as its own and not as the page's.
        auto bad = [&](std::string_view what) {
            if (!r.bad) r.problem = std::string(what) + " '" + std::string(value) + "'";
            r.bad = true;
        };
        // Only upright and one quarter turn are accepted, because the corner calculations know no
        // other case.
        if (key == "rotate") {
            if (value == "true" || value == "90")
                a.rotate = true;
            else if (value == "false" || value == "0")
                a.rotate = false;
            else
                bad("unsupported rotation");
        } else if (key == "xy") {
            if (parseNumbers(value, n, 2) && sane(n[0]) && sane(n[1])) {
                a.x = n[0];
                a.y = n[1];
            } else {
                bad("unreadable xy");
            }
        } else if (key == "size") {
            if (parseNumbers(value, n, 2) && sane(n[0]) && sane(n[1])) {
                a.width = n[0];
                a.height = n[1];
                r.hasSize = true;
            } else {
                bad("unreadable size");
            }
        } else if (key == "bounds") {
            // Equals xy and size in one line, so it also satisfies the check for a missing size.
            if (parseNumbers(value, n, 4) && sane(n[0]) && sane(n[1]) && sane(n[2]) && sane(n[3])) {
                a.x = n[0];
                a.y = n[1];
                a.width = n[2];
                a.height = n[3];
                r.hasSize = true;
            } else {
                bad("unreadable bounds");
            }
        } else if (key == "orig") {
            if (parseNumbers(value, n, 2) && sane(n[0]) && sane(n[1])) {
                a.originalWidth = n[0];
                a.originalHeight = n[1];
                r.hasOrig = true;
            } else {
                bad("unreadable orig");
            }
        } else if (key == "offset") {
            if (parseNumbers(value, n, 2) && sane(n[0]) && sane(n[1])) {
                a.offsetX = n[0];
                a.offsetY = n[1];
            } else {
                bad("unreadable offset");
            }
        } else if (key == "offsets") {
            if (parseNumbers(value, n, 4) && sane(n[0]) && sane(n[1]) && sane(n[2]) && sane(n[3])) {
                a.offsetX = n[0];
                a.offsetY = n[1];
                a.originalWidth = n[2];
                a.originalHeight = n[3];
                r.hasOrig = true;
            } else {
                bad("unreadable offsets");
            }
        } else if (key == "index") {
            if (!parseNumbers(value, n, 1) || !toInt(n[0], a.index)) bad("unreadable index");
        } else if (key == "split" || key == "pad") {
            int v[4];
            // All four values are converted before the list is assigned, so a list is either empty
            // or complete.
            if (parseNumbers(value, n, 4) && toInt(n[0], v[0]) && toInt(n[1], v[1]) &&
                toInt(n[2], v[2]) && toInt(n[3], v[3]))
                (key == "split" ? a.splits : a.pads).assign(v, v + 4);
            else
                bad(key == "split" ? "unreadable split" : "unreadable pad");
        }
        // Other keys (filters of later versions, names of their own) are not needed.
    }

    if (atlas->pages_.empty()) return fail("the atlas has no page");

    // Load the page pictures, then settle each page's size.
    for (AtlasPage& p : atlas->pages_) {
        // Without a loader, pages keep a null object and take their size from the text or from
        // their regions, with no warning.
        if (!loader) continue;
        PageTexture t = loader(p.path);
        p.rendererObject = t.object;
        if (!t.object)
            atlas->warnings_.push_back("atlas page '" + p.path + "': no picture was loaded");
        // A size from the text wins over the picture's. If either side is missing, both are
        // replaced, so the two come from one source.
        if (p.width <= 0 || p.height <= 0) {
            p.width = std::max(t.width, 0);
            p.height = std::max(t.height, 0);
        }
    }
    // A page without any known size spans its regions.
    std::vector<float> spanW(atlas->pages_.size(), 0), spanH(atlas->pages_.size(), 0);
    for (const PendingRegion& r : pending) {
        const AtlasRegion& a = r.region;
        // Sizes are upright, so a turned region swaps them on the page: 60 by 30 at (2, 4) covers
        // 30 by 60 and makes the page reach at least 32 by 64.
        float w = a.rotate ? a.height : a.width, h = a.rotate ? a.width : a.height;
        spanW[a.page] = std::max(spanW[a.page], a.x + w);
        spanH[a.page] = std::max(spanH[a.page], a.y + h);
    }
    for (size_t i = 0; i < atlas->pages_.size(); ++i) {
        AtlasPage& p = atlas->pages_[i];
        if (p.width <= 0 || p.height <= 0) {
            // At least 1, because the texture coordinates below are divided by the page size.
            p.width = std::max(1, static_cast<int>(std::ceil(spanW[i])));
            p.height = std::max(1, static_cast<int>(std::ceil(spanH[i])));
        }
    }

    for (PendingRegion& r : pending) {
        AtlasRegion& a = r.region;
        if (!r.bad && !r.hasSize) {
            r.bad = true;
            r.problem = "no size";
        }
        if (r.bad) {
            atlas->warnings_.push_back("atlas region '" + a.name + "' skipped: " + r.problem);
            continue;
        }
        // Without an original size nothing counts as cut away, and the picture fills its own
        // frame.
        if (!r.hasOrig) {
            a.originalWidth = a.width;
            a.originalHeight = a.height;
        }
        const AtlasPage& p = atlas->pages_[a.page];
        float pw = static_cast<float>(p.width), ph = static_cast<float>(p.height);
        TextureRegion& t = a.texture;
        t.rendererObject = p.rendererObject;
        t.pageWidth = p.width;
        t.pageHeight = p.height;
        // Corners become fractions of the page. On a 512 by 256 page, a turned 60 by 30 region at
        // (2, 4) gets u2 = (2 + 30) / 512 = 0.0625 and v2 = (4 + 60) / 256 = 0.25.
        t.u = a.x / pw;
        t.v = a.y / ph;
        t.u2 = (a.x + (a.rotate ? a.height : a.width)) / pw;
        t.v2 = (a.y + (a.rotate ? a.width : a.height)) / ph;
        t.rotate = a.rotate;
        // Width and height stay upright even when turned; `rotate` tells users of the region to
        // swap the coordinates.
        t.width = a.width;
        t.height = a.height;
        t.originalWidth = a.originalWidth;
        t.originalHeight = a.originalHeight;
        t.offsetX = a.offsetX;
        t.offsetY = a.offsetY;
        t.premultipliedAlpha = p.premultipliedAlpha;

        // The position this region will take, so it must be read before the push below.
        size_t index = atlas->regions_.size();
        auto [it, inserted] = atlas->byName_.emplace(a.name, index);
        // For a repeated name the lower frame number wins: frames 3, 1, 2 leave the name on 1. A
        // region without a frame number never displaces an earlier one, nor is it displaced. All
        // of them stay in the region list.
        if (!inserted && a.index >= 0 && a.index < atlas->regions_[it->second].index)
            it->second = index;
        atlas->regions_.push_back(std::move(a));
    }
    return atlas;
}

} // namespace skel
