/*
 * Renders a list of code points with FreeType, packs the glyph pictures onto one page and writes
 * the matching font text. The glyph list is built first, and packing, copying and text output then
 * run over it in the same order, which ties each glyph to its placement by index. The face stays
 * open until the end because kerning is looked up after the glyphs are written. A code point that
 * cannot be rendered is reported and left out, and ok stays false.
 */
#include "core/bitmap_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/rect_packer.h"

#include <cstdio>

namespace assetgen {
namespace {
// FreeType measures in 1/64 pixel; adding 32 before the shift rounds to the nearest whole pixel.
// 95 gives 1, 96 gives 2 and -33 gives -1.
int round26(long v) {
    return static_cast<int>((v + 32) >> 6);
}

// Holds copies of what FreeType returns, because the face's glyph slot is overwritten by the next
// load. The code goes into the text, while the index is what kerning lookups need.
struct Glyph {
    uint32_t code = 0;
    FT_UInt index = 0;
    Image image;
    int xoffset = 0, yoffset = 0, advance = 0;
    Placement at;
};
} // namespace

// Gives 95 ASCII characters, 94 from Latin-1 and 13 symbols, 202 in all. The no-break space at
// 0xa0 is left out by starting at 0xa1.
std::vector<uint32_t> defaultGlyphs() {
    std::vector<uint32_t> out;
    for (uint32_t c = 32; c < 127; ++c)
        out.push_back(c);
    for (uint32_t c = 0xa1; c <= 0xff; ++c)
        if (c != 0xad) out.push_back(c); // not the soft hyphen
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201cu, 0x201du, 0x2026u, 0x2190u,
                       0x2192u, 0x2605u, 0x2606u, 0x2665u, 0x266au})
        out.push_back(c);
    return out;
}

BitmapFontOutput buildBitmapFont(const BitmapFontRecipe& recipe, const std::string& pageFile,
                                 FontLibrary& fonts) {
    BitmapFontOutput out;
    // A face of its own: the picture drawing keeps its face's size settings.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string path = fonts.pathOf(FontLibrary::fileNameOf(recipe.style));
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        out.errors.push_back("cannot load the font " + path);
        if (library) FT_Done_FreeType(library);
        return out;
    }
    // A width of 0 tells FreeType to use the height for both. The size must be set before the
    // metrics below are read, since they are scaled by it.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(recipe.pixelSize));
    const int base = round26(face->size->metrics.ascender);
    const int lineHeight = round26(face->size->metrics.height);

    std::vector<Glyph> glyphs;
    std::vector<uint32_t> codes = recipe.codepoints.empty() ? defaultGlyphs() : recipe.codepoints;
    for (uint32_t code : codes) {
        Glyph g;
        g.code = code;
        g.index = FT_Get_Char_Index(face, code);
        // Index 0 is the font's "missing glyph" box, which would otherwise be drawn in place of
        // the character.
        if (g.index == 0) {
            out.errors.push_back("the font has no glyph for " + std::to_string(code));
            continue;
        }
        if (FT_Load_Glyph(face, g.index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) {
            out.errors.push_back("cannot render the glyph " + std::to_string(code));
            continue;
        }
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // A space renders to an empty bitmap, giving an empty image that still stays in the list
        // for its advance.
        g.image = Image(static_cast<int>(bm.width), static_cast<int>(bm.rows));
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x) {
                uint8_t* p = g.image.at(static_cast<int>(x), static_cast<int>(y));
                p[0] = p[1] = p[2] = 255;
                // Rows are pitch bytes apart, which may be more than the width. The coverage goes
                // into alpha alone, so edges stay white and a tint colours them evenly.
                p[3] = bm.buffer[y * bm.pitch + x];
            }
        g.xoffset = slot->bitmap_left;
        // bitmap_top counts upwards from the baseline, while yoffset counts downwards from the top
        // of the line. With a base of 45 and a top of 35 the glyph starts 10 pixels down.
        g.yoffset = base - slot->bitmap_top;
        g.advance = round26(slot->advance.x);
        glyphs.push_back(std::move(g));
    }

    std::vector<PackItem> items;
    // Blank glyphs are packed too, so that item i, placement i and glyph i stay the same thing.
    // Turning is off because the char lines below have no field for it.
    for (const Glyph& g : glyphs)
        items.push_back({std::to_string(g.code), g.image.width(), g.image.height(), false});
    PackResult layout = packRects(items, recipe.spacing);
    if (!layout.ok) {
        out.errors.push_back("the glyphs do not fit on one page");
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return out;
    }
    out.page = Image(layout.pageWidth, layout.pageHeight);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        glyphs[i].at = layout.placements[i];
        if (!glyphs[i].image.empty())
            out.page.copyFrom(glyphs[i].image, glyphs[i].at.x, glyphs[i].at.y);
    }

    char line[256];
    std::string& t = out.fnt;
    std::snprintf(line, sizeof line,
                  "info face=\"%s %s\" size=%d bold=%d italic=0 charset=\"\" unicode=1 "
                  "stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=%d,%d outline=0\n",
                  face->family_name ? face->family_name : "DejaVu",
                  recipe.style == FontStyle::Bold ? "Bold" : "", recipe.pixelSize,
                  recipe.style == FontStyle::Bold ? 1 : 0, recipe.spacing, recipe.spacing);
    // "DejaVu Sans " for the regular style: drop the trailing space.
    std::string info = line;
    // The pattern begins with the unwanted space, so erasing one character at the match removes
    // just that. The bold name ends in "Bold" and has no match.
    size_t gap = info.find(" \" size=");
    if (gap != std::string::npos) info.erase(gap, 1);
    t += info;
    std::snprintf(line, sizeof line,
                  "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0 alphaChnl=0 "
                  "redChnl=4 greenChnl=4 blueChnl=4\n",
                  lineHeight, base, layout.pageWidth, layout.pageHeight);
    t += line;
    t += "page id=0 file=\"" + pageFile + "\"\n";
    t += "chars count=" + std::to_string(glyphs.size()) + "\n";
    for (const Glyph& g : glyphs) {
        // A blank glyph has no pixels to point at, so its place and yoffset are written as 0; its
        // advance still moves the pen.
        bool blank = g.image.empty();
        std::snprintf(line, sizeof line,
                      "char id=%-5u x=%-5d y=%-5d width=%-5d height=%-5d xoffset=%-5d yoffset=%-5d "
                      "xadvance=%-5d page=0  chnl=15\n",
                      g.code, blank ? 0 : g.at.x, blank ? 0 : g.at.y, g.image.width(),
                      g.image.height(), g.xoffset, blank ? 0 : g.yoffset, g.advance);
        t += line;
    }
    // The count line comes before the pairs, so the pairs are gathered here until their number is
    // known.
    std::string kerning;
    int pairs = 0;
    if (FT_HAS_KERNING(face)) {
        // Order matters in kerning, so both (a, b) and (b, a) are asked for. The work grows with
        // the square of the list: 202 glyphs make 40,804 lookups.
        for (const Glyph& a : glyphs)
            for (const Glyph& b : glyphs) {
                FT_Vector delta{};
                if (FT_Get_Kerning(face, a.index, b.index, FT_KERNING_UNFITTED, &delta) != 0)
                    continue;
                // Unfitted kerning comes in 1/64 pixel. An amount such as -30 rounds to 0 and gets
                // no line, while -33 becomes -1.
                int amount = round26(delta.x);
                if (amount == 0) continue;
                std::snprintf(line, sizeof line, "kerning first=%-3u second=%-3u amount=%d\n",
                              a.code, b.code, amount);
                kerning += line;
                ++pairs;
            }
    }
    if (pairs > 0) t += "kernings count=" + std::to_string(pairs) + "\n" + kerning;

    // The face belongs to the library, so it must be closed first.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    out.ok = out.errors.empty();
    return out;
}

} // namespace assetgen
