/*
 * Converts between UTF-8 and code points, and breaks text into lines of positioned glyphs.
 * layoutText() walks the text word by word, measures each word with Builder at the current pen
 * position, and either places it, starts a new line first, or splits it between letters. Builder
 * collects glyphs and line widths in a TextLayout, whose maxLineWidth() and lineOffset() then
 * serve alignment.
 */
#include "engine/text_layout.h"

#include <algorithm>

namespace eng {

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        int extra;
        char32_t code;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            extra = 1, code = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2, code = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3, code = c & 0x07;
        } else {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        // The last byte needed is at i + extra. For E2 82 AC extra is 2, and the code grows from
        // 0x2 through 0x82 to 0x20AC.
        bool ok = i + size_t(extra) < n; // not cut short
        for (int k = 1; ok && k <= extra; ++k) {
            if ((s[i + k] & 0xc0) != 0x80)
                ok = false;
            else
                code = (code << 6) | (s[i + k] & 0x3f);
        }
        // Overlong forms, surrogates and values past the last code point are refused.
        static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // A bad sequence costs one replacement character and one byte, so decoding resumes at the
        // very next byte: a cut-off E2 82 gives two of them.
        if (!ok || code < kMin[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        out.push_back(code);
        i += size_t(extra) + 1;
    }
    return out;
}

// Expects valid code points, such as decodeUtf8() yields; the range is not checked here.
std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xc0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3f)));
        } else if (c < 0x10000) {
            out.push_back(char(0xe0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(char(0x80 | (c & 0x3f)));
        } else {
            out.push_back(char(0xf0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3f)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(char(0x80 | (c & 0x3f)));
        }
    }
    return out;
}

bool isSpaceCode(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000; // a no-break space is a letter
}

bool breaksAnywhere(char32_t c) {
    return (c >= 0x2e80 && c <= 0x9fff) || // CJK radicals, kana, ideographs
           (c >= 0xac00 && c <= 0xd7af) || // hangul syllables
           (c >= 0xf900 && c <= 0xfaff) || // compatibility ideographs
           (c >= 0xff00 && c <= 0xffef) || // full-width forms
           (c >= 0x20000 && c <= 0x2fa1f); // supplementary ideographs
}

float TextLayout::maxLineWidth() const {
    float w = 0;
    for (float l : lineWidths)
        w = std::max(w, l);
    return w;
}

// The offset is negative when the line is wider than the box: a line of 120 centred in 100 starts
// at -10.
float TextLayout::lineOffset(int line, float boxWidth, TextHAlignment alignment) const {
    if (line < 0 || line >= lineCount()) return 0;
    const float free = boxWidth - lineWidths[size_t(line)];
    switch (alignment) {
    case TextHAlignment::Left:
        return 0;
    case TextHAlignment::Center:
        return free / 2;
    case TextHAlignment::Right:
        return free;
    }
    return 0;
}

namespace {

// The line being filled: the pen, the last letter for kerning, and where the ink ends. It keeps a
// reference to the metrics, which must outlive it.
class Builder {
  public:
    Builder(const TextMetrics& m, float maxWidth) : m_(m), maxWidth_(maxWidth) {}

    float advance(char32_t c) const { return m_.advance ? m_.advance(c) : 0; }
    float kern(char32_t a, char32_t b) const { return m_.kerning ? m_.kerning(a, b) : 0; }

    // The width a run of letters would take at the end of the current line.
    float widthOf(const std::u32string& text, size_t from, size_t to) const {
        float w = 0;
        // Starting from the last placed letter counts the kerning that put() will add, so
        // measuring and placing agree.
        char32_t prev = last_;
        for (size_t i = from; i < to; ++i) {
            if (prev) w += kern(prev, text[i]);
            w += advance(text[i]);
            prev = text[i];
        }
        return w;
    }
    // The glyph count covers letters of zero width, which leave inkEnd_ at 0.
    bool hasInk() const { return inkEnd_ > 0 || inkGlyphs_ > 0; }
    // A limit of zero or less means no wrapping; the small margin keeps float rounding from
    // breaking a line that just fits.
    bool fits(float w) const { return maxWidth_ <= 0 || pen_ + w <= maxWidth_ + 1e-3f; }

    void put(char32_t c, size_t index) {
        if (last_) pen_ += kern(last_, c);
        layout.glyphs.push_back({c, index, line_, pen_});
        pen_ += advance(c);
        last_ = c;
        if (!isSpaceCode(c)) {
            inkEnd_ = pen_;
            ++inkGlyphs_;
        }
    }
    void breakLine(bool wrapped) {
        // The width stops at the last ink, so trailing spaces keep their glyphs but do not shift
        // centred or right-aligned lines.
        layout.lineWidths.push_back(inkEnd_);
        ++line_;
        pen_ = inkEnd_ = 0;
        inkGlyphs_ = 0;
        // Kerning must not reach across a line break.
        last_ = 0;
        wrapped_ = wrapped;
    }
    // Just broken before a word: the spaces there are dropped.
    bool atWrappedStart() const { return wrapped_; }
    void clearWrapped() { wrapped_ = false; }

    TextLayout layout;

  private:
    const TextMetrics& m_;
    float maxWidth_;
    float pen_ = 0, inkEnd_ = 0;
    int inkGlyphs_ = 0;
    int line_ = 0;
    char32_t last_ = 0;
    bool wrapped_ = false;
};

} // namespace

TextLayout layoutText(const std::u32string& text, const TextMetrics& metrics, float maxWidth,
                      bool breakWithoutSpace) {
    Builder b(metrics, maxWidth);
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const char32_t c = text[i];
        if (c == '\n') {
            b.breakLine(false);
            ++i;
            continue;
        }
        // Skipped without a glyph, so "\r\n" breaks once; glyph indices still refer to the
        // original text.
        if (c == '\r') {
            ++i;
            continue;
        }
        if (isSpaceCode(c)) {
            if (!b.atWrappedStart()) b.put(c, i);
            ++i;
            continue;
        }
        // A word: letters up to the next space or break, or one letter of a script
        // that breaks anywhere.
        size_t end = i + 1;
        if (!breakWithoutSpace && !breaksAnywhere(c))
            while (end < n && text[end] != '\n' && text[end] != '\r' && !isSpaceCode(text[end]) &&
                   !breaksAnywhere(text[end]))
                ++end;
        b.clearWrapped();
        const float w = b.widthOf(text, i, end);
        // Without ink there is nothing to wrap away from, and breaking would only add a blank
        // line.
        if (!b.fits(w) && b.hasInk()) {
            b.breakLine(true);
            b.clearWrapped();
        }
        // Measured again because a break moves the pen back and drops the kerning with the
        // previous letter.
        if (b.fits(b.widthOf(text, i, end))) {
            for (size_t k = i; k < end; ++k)
                b.put(text[k], k);
        } else {
            // Wider than a whole line: broken between its letters.
            for (size_t k = i; k < end; ++k) {
                // Each line takes at least one letter, however narrow the limit. With letters 10
                // wide, no kerning and a limit of 25, "abcde" becomes "ab", "cd", "e".
                if (!b.fits(b.widthOf(text, k, k + 1)) && b.hasInk()) {
                    b.breakLine(true);
                    b.clearWrapped();
                }
                b.put(text[k], k);
            }
        }
        i = end;
    }
    // Closes the last line, so empty text still has one line of width 0 and a final newline adds
    // an empty line.
    b.breakLine(false);
    return std::move(b.layout);
}

} // namespace eng
