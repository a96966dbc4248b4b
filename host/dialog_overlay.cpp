/*
 * Turns a waiting request into a panel of text lines and buttons, then paints it straight into the
 * pixels of a frame. show() does the layout once: it fixes the text size, picks the buttons, wraps
 * the message and places the boxes. hit() and paint() then work from that stored layout, so a
 * changed frame size needs another show(). Text is measured and drawn through one FreeType face,
 * whose pixel size show() sets before anything is measured. hit() hands back a button with its
 * result and text; passing them on to the Java side is up to the caller.
 */
#include "host/dialog_overlay.h"

#include "engine/log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace host {
namespace {

constexpr eng::Color4B kPanel{245, 245, 248, 255};
constexpr eng::Color4B kShade{0, 0, 0, 110};
constexpr eng::Color4B kButton{60, 110, 200, 255};
constexpr eng::Color3B kInk{30, 30, 40};
constexpr eng::Color3B kButtonInk{255, 255, 255};

// Code points of UTF-8 text; a broken sequence reads as '?'.
std::vector<char32_t> decode(const std::string& s) {
    // The lead byte gives the number of continuation bytes and the mask for its own bits. "é" is
    // C3 A9: C3 >> 5 is 6, so one byte follows; C3 & 1F is 3, and 3 << 6 | 29 gives E9.
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A stray continuation byte, or a sequence cut off by the end of the string, costs one '?'
        // per byte and keeps the reads below inside the string.
        if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= s.size())) {
            out.push_back('?');
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : c & (0x3f >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char n = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((n >> 6) != 2) ok = false;
            cp = (cp << 6) | (n & 0x3f);
        }
        out.push_back(ok ? cp : U'?');
        // After a bad sequence only its lead byte is skipped, so a good character right behind it
        // is still read.
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
    return out;
}

// Mixes by the alpha of c and leaves the frame's own alpha byte alone. Adding 127 rounds to
// nearest: the shade (alpha 110) over white gives (255 * 145 + 127) / 255 = 145. Pixels outside
// the image are dropped, which lets glyphs hang over an edge.
void blendPixel(eng::Image& image, int x, int y, eng::Color4B c) {
    if (!image.contains(x, y)) return;
    uint8_t* p = image.row(y) + size_t(x) * 4;
    unsigned a = c.a;
    p[0] = static_cast<uint8_t>((c.r * a + p[0] * (255 - a) + 127) / 255);
    p[1] = static_cast<uint8_t>((c.g * a + p[1] * (255 - a) + 127) / 255);
    p[2] = static_cast<uint8_t>((c.b * a + p[2] * (255 - a) + 127) / 255);
}

void fillRect(eng::Image& image, const eng::Rect& r, eng::Color4B c) {
    int x0 = std::max(0, static_cast<int>(r.minX())), x1 = std::min(image.width(), int(r.maxX()));
    int y0 = std::max(0, static_cast<int>(r.minY())), y1 = std::min(image.height(), int(r.maxY()));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            blendPixel(image, x, y, c);
}

} // namespace

// The face belongs to the library, so it is released first. Both pointers may be null after a
// failed start.
struct DialogOverlay::Font {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Font() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

DialogOverlay::DialogOverlay(const std::string& fontFile) : font_(std::make_unique<Font>()) {
    if (FT_Init_FreeType(&font_->library) != 0 ||
        FT_New_Face(font_->library, fontFile.c_str(), 0, &font_->face) != 0) {
        ENG_WARN("game", "the dialog font %s cannot be read: dialogs show no text",
                 fontFile.c_str());
        // A null face is the sign for "no text" that the measuring and drawing methods test; panel
        // and buttons still work.
        font_->face = nullptr;
    }
}

// Defined here because the header only declares Font, and unique_ptr needs the full type to delete
// it.
DialogOverlay::~DialogOverlay() = default;

int DialogOverlay::textWidth(const std::string& line) const {
    if (!font_->face) return 0;
    int width = 0;
    for (char32_t cp : decode(line))
        if (FT_Load_Char(font_->face, cp, FT_LOAD_DEFAULT) == 0)
            width += static_cast<int>(font_->face->glyph->advance.x >> 6);
    return width;
}

// Greedy wrapping: a word joins the line while the result still fits. A single word wider than the
// limit gets a line of its own, uncut. Runs of spaces shrink to one, while an empty line between
// two newlines is kept.
std::vector<std::string> DialogOverlay::wrap(const std::string& text, int width) const {
    std::vector<std::string> lines;
    std::string line, word;
    auto flushWord = [&] {
        if (word.empty()) return;
        std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && textWidth(candidate) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        word.clear();
    };
    for (char c : text) {
        if (c == '\n') {
            flushWord();
            lines.push_back(line);
            line.clear();
        } else if (c == ' ') {
            flushWord();
        } else {
            word += c;
        }
    }
    flushWord();
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void DialogOverlay::show(const PendingRequest& request, int frameWidth, int frameHeight) {
    request_ = request;
    shown_ = true;
    // A frame 1920 high gives 1920 / 42 = 45 pixels. The size has to reach the face before wrap()
    // runs below, or lines would be broken for the previous size.
    textSize_ = std::max(12, frameHeight / 42);
    if (font_->face) FT_Set_Pixel_Sizes(font_->face, 0, static_cast<FT_UInt>(textSize_));

    buttons_.clear();
    switch (request.code) {
    case 3:
        // The result and text stored here are what a click answers with; the test scene, for one,
        // reads the "Y" or "N".
        buttons_.push_back({"Yes", 1, "Y", {}});
        buttons_.push_back({"No", 0, "N", {}});
        break;
    case 90:
        buttons_.push_back({"Movie over", 0, "", {}});
        break;
    default:
        buttons_.push_back({"OK", 0, "", {}});
        break;
    }

    const float width = frameWidth * 0.8f;
    const float pad = textSize_ * 1.0f;
    const float lineHeight = textSize_ * 1.4f;
    lines_.clear();
    std::string title = request.title();
    if (!title.empty()) lines_.push_back(title);
    for (std::string& line : wrap(request.message(), static_cast<int>(width - 2 * pad)))
        lines_.push_back(std::move(line));
    const float buttonHeight = textSize_ * 2.4f;
    // Three pads: above the text, between text and buttons, and below the buttons. The title is
    // added as one line without wrapping.
    const float height = pad * 3 + lineHeight * static_cast<float>(lines_.size()) + buttonHeight;
    panel_ = {(frameWidth - width) / 2, (frameHeight - height) / 2, width, height};

    const float gap = pad;
    const float count = static_cast<float>(buttons_.size());
    // On a 1080 x 1920 frame the panel is 864 wide and pad and gap are 45, so two buttons get (864
    // - 90 - 45) / 2 = 364.5 each.
    const float buttonWidth = (width - 2 * pad - gap * (count - 1)) / count;
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i].box = {panel_.minX() + pad + static_cast<float>(i) * (buttonWidth + gap),
                           panel_.maxY() - pad - buttonHeight, buttonWidth, buttonHeight};
}

// The pointer goes into buttons_, so it holds only until the next show() rebuilds that list.
const DialogOverlay::Button* DialogOverlay::hit(eng::Vec2 pixel) const {
    if (!shown_) return nullptr;
    for (const Button& button : buttons_)
        if (button.box.containsPoint(pixel)) return &button;
    return nullptr;
}

void DialogOverlay::text(eng::Image& frame, const std::string& line, int x, int baseline,
                         eng::Color3B color) const {
    FT_Face face = font_->face;
    if (!face) return;
    for (char32_t cp : decode(line)) {
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        int left = x + face->glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline while frame rows count downwards, hence the
        // subtraction.
        int top = baseline - face->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned col = 0; col < bitmap.width; ++col) {
                // Rows are pitch bytes apart, which can be more than the glyph's width. Each byte
                // is a coverage from 0 to 255 and serves as the alpha of the ink.
                uint8_t coverage = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col];
                if (coverage)
                    blendPixel(frame, left + static_cast<int>(col), top + static_cast<int>(row),
                               {color, coverage});
            }
        x += static_cast<int>(face->glyph->advance.x >> 6);
    }
}

// The shade is blended over whatever the frame holds, so painting twice on one frame darkens it
// twice. Pad and line height must use the same factors as show(), or the text leaves the space
// reserved for it.
void DialogOverlay::paint(eng::Image& frame) const {
    if (!shown_) return;
    fillRect(frame, {0, 0, float(frame.width()), float(frame.height())}, kShade);
    fillRect(frame, panel_, kPanel);
    const float pad = textSize_ * 1.0f;
    const float lineHeight = textSize_ * 1.4f;
    float baseline = panel_.minY() + pad + textSize_;
    for (const std::string& line : lines_) {
        text(frame, line, static_cast<int>(panel_.minX() + pad), static_cast<int>(baseline), kInk);
        baseline += lineHeight;
    }
    for (const Button& button : buttons_) {
        fillRect(frame, button.box, kButton);
        int w = textWidth(button.label);
        // The baseline sits about a third of the text size below the button's middle, which
        // centres the letters by eye.
        text(frame, button.label, static_cast<int>(button.box.midX()) - w / 2,
             static_cast<int>(button.box.midY() + textSize_ * 0.35f), kButtonInk);
    }
}

} // namespace host
