#pragma once
// Text as labels lay it out: UTF-8 decoded to code points, broken into lines
// that fit a width, and measured. The metrics come from the font (advances and
// kerning), so TrueType and bitmap-font labels share one set of rules:
//  - "\n" always breaks;
//  - lines break at spaces; a word wider than the whole line is broken between
//    its letters, and so is text without spaces (ideographs, kana and hangul
//    break anywhere);
//  - with "break without space" every letter may start a line;
//  - spaces at the end of a line do not count for its width, and spaces where a
//    line was broken do not start the next one.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Invalid or cut-short sequences become U+FFFD, one per bad byte.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

struct TextMetrics {
    std::function<float(char32_t code)> advance;
    // Extra space between two letters (negative: closer); may be empty.
    std::function<float(char32_t left, char32_t right)> kerning;
};

struct LaidOutGlyph {
    char32_t code;
    size_t index; // in the decoded text
    int line;
    float x; // pen position on its line, from the line's start
};

struct TextLayout {
    std::vector<LaidOutGlyph> glyphs; // spaces kept, line breaks dropped
    std::vector<float> lineWidths;    // without trailing spaces
    int lineCount() const { return int(lineWidths.size()); }
    float maxLineWidth() const;
    // Where a line starts in a box of the given width.
    float lineOffset(int line, float boxWidth, TextHAlignment alignment) const;
};

// maxWidth 0: lines break only at "\n".
TextLayout layoutText(const std::u32string& text, const TextMetrics& metrics, float maxWidth,
                      bool breakWithoutSpace);

bool isSpaceCode(char32_t c);
// Letters of scripts written without spaces between words.
bool breaksAnywhere(char32_t c);

} // namespace eng
