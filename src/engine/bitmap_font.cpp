/*
 * Reads text bitmap-font descriptions and keeps loaded fonts in a process-wide table. load()
 * answers from the table, or has parse() build the font from lines of key=value pairs and then
 * loads its page images; a font enters the table only when its pages have loaded. A purge handler,
 * registered with the director when the table is first used, drops fonts held by nobody else and
 * then the unused textures.
 */
#include "engine/bitmap_font.h"

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

#include <cstdlib>
#include <sstream>

namespace eng {

namespace {
constexpr const char* kTag = "BitmapFont";

// The static initialiser runs once, so the purge handler is registered once, together with the
// table. The map is never deleted, so it outlives the destruction of other statics at exit.
std::map<std::string, std::shared_ptr<const BitmapFont>>& fonts() {
    static auto* table = [] {
        // Fonts hold their pages: they go first, then the pages only they held.
        Director::instance().addPurgeHandler([] {
            BitmapFont::purge();
            TextureCache::instance().removeUnusedTextures();
        });
        return new std::map<std::string, std::shared_ptr<const BitmapFont>>;
    }();
    return *table;
}

// key=value pairs of one line; quoted values keep their spaces.
std::map<std::string, std::string> pairsOf(const std::string& line, std::string& tag) {
    // The line: page id=0 file="a b.png" gives the tag page, with id as 0 and file as a b.png. A
    // key that appears twice keeps its last value.
    std::map<std::string, std::string> out;
    size_t i = 0;
    const size_t n = line.size();
    auto skipSpace = [&] {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
    };
    skipSpace();
    size_t start = i;
    while (i < n && line[i] != ' ' && line[i] != '\t')
        ++i;
    tag = line.substr(start, i - start);
    while (i < n) {
        skipSpace();
        start = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t')
            ++i;
        std::string key = line.substr(start, i - start);
        if (i >= n || line[i] != '=') {
            // A word without '=' is kept with an empty value, which number() treats as absent.
            if (!key.empty()) out[key] = "";
            continue;
        }
        ++i; // '='
        std::string value;
        if (i < n && line[i] == '"') {
            size_t close = line.find('"', i + 1);
            // A missing closing quote takes the rest of the line. `i` then ends up at n + 1, which
            // is why the scans test i < n and not i != n.
            if (close == std::string::npos) close = n;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            start = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                ++i;
            value = line.substr(start, i - start);
        }
        if (!key.empty()) out[key] = value;
    }
    return out;
}

// The fallback covers a missing, empty or non-numeric value. Text after a number is ignored, so
// "12px" reads as 12.
float number(const std::map<std::string, std::string>& pairs, const char* key, float fallback = 0) {
    auto it = pairs.find(key);
    if (it == pairs.end() || it->second.empty()) return fallback;
    char* end = nullptr;
    float v = std::strtof(it->second.c_str(), &end);
    return end == it->second.c_str() ? fallback : v;
}
} // namespace

std::shared_ptr<BitmapFont> BitmapFont::parse(const std::string& text, const std::string& folder,
                                              std::string* error) {
    auto font = std::make_shared<BitmapFont>();
    std::istringstream in(text);
    std::string line;
    bool sawCommon = false;
    while (std::getline(in, line)) {
        std::string tag;
        auto p = pairsOf(line, tag);
        if (tag == "info") {
            // A negative size in the file keeps only its magnitude.
            font->fontSize_ = std::abs(number(p, "size"));
        } else if (tag == "common") {
            font->lineHeight_ = number(p, "lineHeight");
            font->base_ = number(p, "base");
            sawCommon = true;
        } else if (tag == "page") {
            const int id = int(number(p, "id", -1));
            // A missing id reads as -1 and is skipped here too. The upper bound keeps one line
            // from growing the page list without limit.
            if (id < 0 || id > 255 || p["file"].empty()) continue;
            // Pages may come in any order: id 2 first makes three slots, with 0 and 1 empty until
            // their lines arrive. A slot that stays empty makes load() fail.
            if (int(font->pageFiles_.size()) <= id) font->pageFiles_.resize(size_t(id) + 1);
            font->pageFiles_[size_t(id)] = folder + p["file"];
        } else if (tag == "char") {
            // A float holds whole numbers exactly up to 2^24, which is above the largest code
            // accepted here, so no character code is rounded.
            const float id = number(p, "id", -1);
            if (id < 0 || id > 0x10ffff) continue;
            BitmapGlyph g;
            g.rect = {number(p, "x"), number(p, "y"), number(p, "width"), number(p, "height")};
            g.xOffset = number(p, "xoffset");
            g.yOffset = number(p, "yoffset");
            g.xAdvance = number(p, "xadvance");
            g.page = int(number(p, "page"));
            font->glyphs_[char32_t(id)] = g;
        } else if (tag == "kerning") {
            const float a = number(p, "first", -1), b = number(p, "second", -1);
            if (a < 0 || b < 0) continue;
            // The pair is ordered: an amount for "AV" says nothing about "VA".
            font->kerning_[{char32_t(a), char32_t(b)}] = number(p, "amount");
        }
    }
    if (!sawCommon || font->lineHeight_ <= 0 || font->pageFiles_.empty()) {
        if (error) *error = "no \"common\" line with a line height, or no page";
        return nullptr;
    }
    return font;
}

std::shared_ptr<const BitmapFont> BitmapFont::load(const std::string& file) {
    FileUtils& files = FileUtils::instance();
    const std::string path = files.fullPathForFilename(file);
    if (path.empty()) {
        ENG_WARN(kTag, "no font file \"%s\"", file.c_str());
        return nullptr;
    }
    auto& table = fonts();
    if (auto it = table.find(path); it != table.end()) return it->second;
    std::string error;
    // Page names are taken relative to the font's own folder: fonts/a.fnt with the page a.png
    // gives fonts/a.png. The slash stays in the prefix because parse() joins the two as they are.
    const size_t slash = path.rfind('/');
    std::shared_ptr<BitmapFont> font =
        parse(files.getStringFromFile(path),
              slash == std::string::npos ? "" : path.substr(0, slash + 1), &error);
    if (!font) {
        ENG_WARN(kTag, "\"%s\" is not a bitmap font: %s", path.c_str(), error.c_str());
        return nullptr;
    }
    font->path_ = path;
    for (const std::string& pageFile : font->pageFiles_) {
        Texture* page = pageFile.empty() ? nullptr : TextureCache::instance().addImage(pageFile);
        if (!page) {
            ENG_WARN(kTag, "font \"%s\": its page \"%s\" cannot be loaded", path.c_str(),
                     pageFile.c_str());
            // Leaving before the table is written means a font with a failed page is not cached,
            // and a later load() tries again.
            return nullptr;
        }
        // An empty slot has already ended the load, so positions in pages_ match the page ids that
        // glyphs refer to.
        font->pages_.emplace_back(page);
    }
    table[path] = font;
    return font;
}

void BitmapFont::purge() {
    auto& table = fonts();
    // A count of 1 means that only the table holds the font. erase() returns the next entry, so
    // the walk goes on after a removal.
    for (auto it = table.begin(); it != table.end();)
        it = it->second.use_count() == 1 ? table.erase(it) : std::next(it);
}

// The pointer leads into the font's own map, so it must not be kept longer than the font. Null
// means the font has no such character.
const BitmapGlyph* BitmapFont::glyph(char32_t code) const {
    auto it = glyphs_.find(code);
    return it == glyphs_.end() ? nullptr : &it->second;
}

float BitmapFont::kerning(char32_t left, char32_t right) const {
    auto it = kerning_.find({left, right});
    return it == kerning_.end() ? 0 : it->second;
}

Texture* BitmapFont::page(int index) const {
    // A glyph's page number is stored as the file gives it, so the range is tested here and a
    // number without a page gives null.
    return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)].get() : nullptr;
}

} // namespace eng
