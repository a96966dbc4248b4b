#pragma once
// TrueType faces through FreeType, by file and pixel size, with their rendered
// glyphs kept. A file that is missing or not a font falls back to the default
// font (DejaVu Sans from KV_DEFAULT_FONT_DIR; DejaVu Sans Bold for a name that
// says bold), with a log line. Faces are shared and locked: labels use them on
// the engine thread, and nothing stops a worker from measuring text.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

// An 8-bit coverage picture of one glyph, placed from the pen on the baseline:
// its top-left pixel is `left` right of the pen and `top` above the baseline.
struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;
    std::vector<uint8_t> alpha; // rows top first, `width` bytes each
    uint8_t at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height ? alpha[size_t(y) * width + x] : 0;
    }
};

class FontFace {
  public:
    // The face of a font file (search paths apply) at a pixel size; an unusable
    // file gives the default font. Null only when no font can be read at all.
    static std::shared_ptr<FontFace> get(const std::string& file, int pixelSize);
    // The full path of the default font (bold or regular).
    static std::string defaultFontPath(bool bold = false);
    // Drops faces no label holds.
    static void purge();

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& path() const { return path_; }
    int pixelSize() const { return pixelSize_; }
    // Whole pixels: above and below the baseline, and from line to line.
    int ascender() const { return ascender_; }
    int descender() const { return descender_; }
    int lineHeight() const { return lineHeight_; }

    float advance(char32_t code);
    float kerning(char32_t left, char32_t right);
    bool hasGlyph(char32_t code);
    // The filled glyph (empty for spaces; the font's missing-glyph box for letters it lacks).
    const GlyphBitmap& glyph(char32_t code);
    // The ring `size` pixels wide around the glyph's outline.
    const GlyphBitmap& outline(char32_t code, int size);

  private:
    struct Impl;
    FontFace(std::unique_ptr<Impl> impl, std::string path, int pixelSize);

    struct Cached {
        float advance = 0;
        GlyphBitmap fill;
        bool loaded = false;
    };
    Cached& load(char32_t code);        // with mutex_ held
    unsigned glyphIndex(char32_t code); // with mutex_ held

    std::unique_ptr<Impl> impl_;
    std::string path_;
    int pixelSize_;
    int ascender_ = 0, descender_ = 0, lineHeight_ = 0;
    std::mutex mutex_;
    bool hasKerning_ = false;
    std::map<char32_t, Cached> glyphs_;
    std::map<std::pair<char32_t, int>, GlyphBitmap> outlines_;
    // Text is measured again at every change of a label: the font's answers are kept.
    std::unordered_map<char32_t, unsigned> indices_;
    std::unordered_map<uint64_t, float> kernings_; // left << 32 | right
};

} // namespace eng
