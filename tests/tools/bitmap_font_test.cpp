/*
 * Builds small bitmap fonts in memory and checks the two halves of the result against each other:
 * the text description, read line by line, and the page image its numbers point into. A second
 * test takes the failing side, with a code point the font lacks and a font folder that cannot be
 * found.
 */
#include "core/bitmap_font.h"
#include "pack/pack.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {
using namespace assetgen;

struct CharLine {
    int x = 0, y = 0, width = 0, height = 0, xadvance = 0;
};

// The leading space keeps a key from matching the tail of a longer one: "advance" does not hit
// "xadvance=14". The 2 skips that space and the equals sign, and atoi stops at the first character
// after the number.
int field(const std::string& line, const std::string& key) {
    size_t at = line.find(" " + key + "=");
    return at == std::string::npos ? -9999 : std::atoi(line.c_str() + at + key.size() + 2);
}

TEST(BitmapFont, DescribesEveryGlyphOnItsPage) {
    FontLibrary fonts(KV_DEFAULT_FONT_DIR);
    BitmapFontRecipe recipe;
    recipe.pixelSize = 24;
    recipe.codepoints = {' ', 'A', 'g', '7', 0x2605};
    BitmapFontOutput font = buildBitmapFont(recipe, "small.png", fonts);
    ASSERT_TRUE(font.ok) << (font.errors.empty() ? "" : font.errors[0]);
    std::istringstream lines(font.fnt);
    std::string line;
    std::map<int, CharLine> chars;
    int lineHeight = 0, base = 0, count = -1;
    std::string page;
    while (std::getline(lines, line)) {
        if (line.rfind("common ", 0) == 0) {
            lineHeight = field(line, "lineHeight");
            base = field(line, "base");
            EXPECT_EQ(field(line, "scaleW"), font.page.width());
            EXPECT_EQ(field(line, "scaleH"), font.page.height());
        }
        if (line.rfind("page ", 0) == 0) page = line;
        if (line.rfind("chars ", 0) == 0) count = field(line, "count");
        // The trailing space tells a "char " line from the "chars " line above.
        if (line.rfind("char ", 0) == 0)
            chars[field(line, "id")] = {field(line, "x"), field(line, "y"), field(line, "width"),
                                        field(line, "height"), field(line, "xadvance")};
    }
    EXPECT_EQ(page, "page id=0 file=\"small.png\"");
    EXPECT_EQ(count, 5);
    // Map keys are unique, so this also shows that the five ids differ.
    EXPECT_EQ(chars.size(), 5u);
    EXPECT_GT(lineHeight, 24);
    EXPECT_GT(base, 15);
    // A space has no ink but must still move the pen.
    EXPECT_EQ(chars[' '].width, 0);
    EXPECT_GT(chars[' '].xadvance, 0);
    for (int code : {int('A'), int('g'), int('7'), 0x2605}) {
        const CharLine& c = chars[code];
        ASSERT_GT(c.width, 0) << code;
        ASSERT_LE(c.x + c.width, font.page.width());
        ASSERT_LE(c.y + c.height, font.page.height());
        // White glyphs whose coverage is the alpha.
        int inked = 0;
        for (int y = c.y; y < c.y + c.height; ++y)
            for (int x = c.x; x < c.x + c.width; ++x) {
                const uint8_t* p = font.page.at(x, y);
                if (p[3] > 0) {
                    ++inked;
                    EXPECT_EQ(p[0], 255);
                }
            }
        // More than an eighth of the box must be inked: over 40 pixels for a 16 by 20 glyph.
        EXPECT_GT(inked, c.width * c.height / 8) << code;
    }
    EXPECT_GT(chars['g'].height, chars['A'].height / 2);
}

TEST(BitmapFont, ReportsGlyphsTheFontLacks) {
    FontLibrary fonts(KV_DEFAULT_FONT_DIR);
    BitmapFontRecipe recipe;
    recipe.codepoints = {'A', 0x10fffd};
    BitmapFontOutput font = buildBitmapFont(recipe, "x.png", fonts);
    EXPECT_FALSE(font.ok);
    ASSERT_EQ(font.errors.size(), 1u);
    // 0x10fffd in decimal, so the error names the code point that is lacking.
    EXPECT_NE(font.errors[0].find("1114109"), std::string::npos);

    FontLibrary nowhere("/nonexistent");
    EXPECT_FALSE(buildBitmapFont({}, "x.png", nowhere).ok);
}

} // namespace
