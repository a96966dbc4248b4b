#pragma once
// Bitmap fonts: DejaVu glyphs rendered with FreeType in white with their
// coverage as alpha, packed onto one page, and the ".fnt" text that describes
// them (info, common, page, chars, char and kerning lines). The page is named
// like the font with ".png" for ".fnt", as the preloader expects.
#include "core/font_library.h"
#include "core/image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct BitmapFontRecipe {
    FontStyle style = FontStyle::Regular;
    int pixelSize = 48;
    std::vector<uint32_t> codepoints; // empty: defaultGlyphs()
    int spacing = 2;                  // free pixels between glyphs on the page
};

// Printable ASCII, the Latin-1 letters and signs, and a few symbols the game's
// texts use (star, heart, note, arrows).
std::vector<uint32_t> defaultGlyphs();

struct BitmapFontOutput {
    bool ok = false;
    std::string fnt;
    Image page;
    std::vector<std::string> errors;
};

BitmapFontOutput buildBitmapFont(const BitmapFontRecipe& recipe, const std::string& pageFile,
                                 FontLibrary& fonts);

} // namespace assetgen
