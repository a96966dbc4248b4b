#include "engine/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::decodeUtf8;
using eng::layoutText;
using eng::TextLayout;

// Letters 10 wide, spaces 5; "AV" kerned by -2.
eng::TextMetrics fixedMetrics() {
    eng::TextMetrics m;
    m.advance = [](char32_t c) { return eng::isSpaceCode(c) ? 5.0f : 10.0f; };
    m.kerning = [](char32_t a, char32_t b) { return a == 'A' && b == 'V' ? -2.0f : 0.0f; };
    return m;
}

// The text of each line, as laid out.
std::vector<std::string> lines(const TextLayout& layout) {
    std::vector<std::string> out(size_t(layout.lineCount()));
    for (const auto& g : layout.glyphs)
        out[size_t(g.line)] += eng::encodeUtf8(std::u32string(1, g.code));
    return out;
}

TEST(Utf8, DecodesAndRefusesBrokenSequences) {
    EXPECT_EQ(decodeUtf8("a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"),
              (std::u32string{U'a', 0xe9, 0x4e2d, 0x1f600}));
    // A stray continuation byte, a cut-short sequence, an overlong form, a surrogate.
    EXPECT_EQ(decodeUtf8("\x80z"), (std::u32string{0xfffd, U'z'}));
    EXPECT_EQ(decodeUtf8("\xe4\xb8"), (std::u32string{0xfffd, 0xfffd}));
    EXPECT_EQ(decodeUtf8("\xc0\xaf"), (std::u32string{0xfffd, 0xfffd}));
    EXPECT_EQ(decodeUtf8("\xed\xa0\x80").front(), char32_t(0xfffd));
    const std::string mixed = "Gala \xe6\x99\x9a\xe4\xbc\x9a \xe2\x98\x85";
    EXPECT_EQ(eng::encodeUtf8(decodeUtf8(mixed)), mixed);
}

TEST(TextLayout, BreaksLinesByTheRules) {
    struct Case {
        std::string text;
        float width;
        bool anywhere;
        std::vector<std::string> lines;
        std::vector<float> widths;
    };
    const std::vector<Case> cases = {
        {"", 0, false, {""}, {0}},
        {"ab cd", 0, false, {"ab cd"}, {45}},
        {"ab\ncd", 0, false, {"ab", "cd"}, {20, 20}},
        // At a space; the space at the break starts no line and counts for no width.
        {"ab cd", 30, false, {"ab ", "cd"}, {20, 20}},
        {"ab    cd", 30, false, {"ab    ", "cd"}, {20, 20}},
        {"ab cd ef", 50, false, {"ab cd ", "ef"}, {45, 20}},
        // A word wider than the line is broken between its letters.
        {"abcdefg", 30, false, {"abc", "def", "g"}, {30, 30, 10}},
        {"x abcdefg", 30, false, {"x ", "abc", "def", "g"}, {10, 30, 30, 10}},
        // Ideographs break anywhere, words of other scripts stay whole.
        {"\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89\xe5\x9b\x9b",
         25,
         false,
         {"\xe4\xb8\x80\xe4\xba\x8c", "\xe4\xb8\x89\xe5\x9b\x9b"},
         {20, 20}},
        {"ab cd", 30, true, {"ab ", "cd"}, {20, 20}},
        {"abcd", 25, true, {"ab", "cd"}, {20, 20}},
        // Narrower than one letter: one letter per line, never an empty loop.
        {"abc", 4, false, {"a", "b", "c"}, {10, 10, 10}},
        // Kerning pulls a pair together.
        {"AV", 0, false, {"AV"}, {18}},
    };
    for (const Case& c : cases) {
        TextLayout layout = layoutText(decodeUtf8(c.text), fixedMetrics(), c.width, c.anywhere);
        EXPECT_EQ(lines(layout), c.lines) << "\"" << c.text << "\" in " << c.width;
        EXPECT_EQ(layout.lineWidths, c.widths) << "\"" << c.text << "\" in " << c.width;
    }
}

TEST(TextLayout, PenPositionsAndAlignment) {
    TextLayout layout = layoutText(decodeUtf8("AV b\nc"), fixedMetrics(), 0, false);
    ASSERT_EQ(layout.glyphs.size(), 5u);
    EXPECT_EQ(layout.glyphs[0].x, 0);
    EXPECT_EQ(layout.glyphs[1].x, 8); // kerned
    EXPECT_EQ(layout.glyphs[3].x, 23);
    EXPECT_EQ(layout.glyphs[4].line, 1);
    EXPECT_EQ(layout.glyphs[4].x, 0);
    EXPECT_EQ(layout.glyphs[4].index, 5u); // index in the text, the break counted
    EXPECT_EQ(layout.maxLineWidth(), 33);
    EXPECT_EQ(layout.lineOffset(1, 50, eng::TextHAlignment::Left), 0);
    EXPECT_EQ(layout.lineOffset(1, 50, eng::TextHAlignment::Center), 20);
    EXPECT_EQ(layout.lineOffset(1, 50, eng::TextHAlignment::Right), 40);
    EXPECT_EQ(layout.lineOffset(7, 50, eng::TextHAlignment::Right), 0);
}

} // namespace
