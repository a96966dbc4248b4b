#pragma once
// Bitmap fonts in the text ".fnt" format: an "info" line, a "common" line with
// the line height and the baseline, one "page" line per picture (a file next to
// the font), and "char" and "kerning" lines. The page pictures come through the
// texture cache. Fonts are kept by full path; the purge drops the ones no label
// holds. Engine thread only.
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/texture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct BitmapGlyph {
    Rect rect;         // on its page, pixels, top row first
    float xOffset = 0; // from the pen to the picture's left edge
    float yOffset = 0; // from the line's top down to the picture's top edge
    float xAdvance = 0;
    int page = 0;
};

class BitmapFont {
  public:
    // The font of a file (search paths apply); null with a log line when the file
    // is missing, not a font, or a page picture cannot be loaded.
    static std::shared_ptr<const BitmapFont> load(const std::string& file);
    // Reads the text of a font whose pages lie in `folder` (ending in "/" or empty).
    static std::shared_ptr<BitmapFont> parse(const std::string& text, const std::string& folder,
                                             std::string* error = nullptr);
    static void purge();

    const std::string& path() const { return path_; }
    float lineHeight() const { return lineHeight_; }
    float base() const { return base_; }
    // The size the font was made at ("info size"); 0 when not given.
    float fontSize() const { return fontSize_; }
    const BitmapGlyph* glyph(char32_t code) const;
    float kerning(char32_t left, char32_t right) const;
    Texture* page(int index) const;
    int pageCount() const { return int(pages_.size()); }
    const std::vector<std::string>& pageFiles() const { return pageFiles_; }

  private:
    std::string path_;
    float lineHeight_ = 0, base_ = 0, fontSize_ = 0;
    std::map<char32_t, BitmapGlyph> glyphs_;
    std::map<std::pair<char32_t, char32_t>, float> kerning_;
    std::vector<std::string> pageFiles_;
    RefVector<Texture> pages_;
};

} // namespace eng
