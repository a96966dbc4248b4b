/*
 * Turns a string and a font into something a renderer can draw, along two paths. Every setter that
 * affects glyph positions ends in relayout(), which measures and wraps the decoded text, sets the
 * node's content size and, for bitmap fonts, builds one quad per visible glyph. For the FreeType
 * kinds relayout() just marks the picture stale; renderPicture() composes text, outline and shadow
 * into one premultiplied texture when texture() or draw() next needs it. Setters that change looks
 * alone mark the picture stale without a new layout. The two paths share layout_, so the content
 * size and the drawn glyphs come from the same line breaks.
 */
#include "engine/label.h"

#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/renderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace eng {

namespace {
constexpr const char* kTag = "Label";
constexpr int kPictureMargin = 2; // room for glyphs that reach past their advance
constexpr int kMaxPictureSide = 8192;

// Faces are requested at whole pixel sizes, so 12.5 gives 13, and anything that rounds below 1,
// such as 0.4, gives 1.
int pixelSizeOf(float fontSize) {
    return std::max(1, int(std::lround(fontSize)));
}

bool sayBold(const std::string& name) {
    std::string lower(name);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // UTF-8 bytes can be where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find("bold") != std::string::npos;
}

// a over b, premultiplied.
Color4B over(Color4B a, Color4B b) {
    // Both inputs must already be premultiplied, so that no channel exceeds its alpha and the sums
    // fit in a byte. With a at alpha 128, keep is 127, and an opaque b brings the alpha to 128 +
    // 127 = 255.
    const unsigned keep = 255u - a.a;
    return {uint8_t(a.r + mulUn8(b.r, keep)), uint8_t(a.g + mulUn8(b.g, keep)),
            uint8_t(a.b + mulUn8(b.b, keep)), uint8_t(a.a + mulUn8(b.a, keep))};
}

// A straight colour at a coverage, premultiplied.
Color4B covered(Color4B c, uint8_t coverage) {
    // Alpha is scaled by the coverage first and the channels then by that result, which keeps each
    // channel in step with the final alpha. Zero coverage gives transparent black.
    const uint8_t a = mulUn8(c.a, coverage);
    return {mulUn8(c.r, a), mulUn8(c.g, a), mulUn8(c.b, a), a};
}
} // namespace

Label::Label() = default;

Label* Label::create() {
    return createAutoreleased(new Label, [](Label* l) {
        // The name is already empty, but this call is what loads the default face; without it
        // face_ would stay null and the label could not measure text.
        l->setSystemFontName("");
        return l->face_ != nullptr;
    });
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text,
                            TextHAlignment alignment, float maxLineWidth) {
    return createAutoreleased(new Label, [&](Label* l) {
        if (!l->setTTFConfig(config)) return false;
        // The fields are written directly rather than through their setters, since setString()
        // below runs the one layout that takes them all in.
        l->hAlign_ = alignment;
        l->maxLineWidth_ = std::max(0.0f, maxLineWidth);
        l->setString(text);
        return true;
    });
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    return createAutoreleased(new Label, [&](Label* l) {
        if (!l->setTTFConfig(TTFConfig(fontFile, fontSize))) return false;
        l->dimensions_ = dimensions;
        l->hAlign_ = h;
        l->vAlign_ = v;
        l->setString(text);
        return true;
    });
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName,
                                   float fontSize, const Size& dimensions, TextHAlignment h,
                                   TextVAlignment v) {
    return createAutoreleased(new Label, [&](Label* l) {
        // The size has to be in place before the name is set, because setSystemFontName() loads
        // the face at that size. Zero, negative and NaN sizes become 12.
        l->systemFontSize_ = fontSize > 0 ? fontSize : 12;
        l->setSystemFontName(fontName);
        // setSystemFontName() returns nothing, so a null face_ is the sign that no font could be
        // loaded.
        if (!l->face_) return false;
        l->dimensions_ = dimensions;
        l->hAlign_ = h;
        l->vAlign_ = v;
        l->setString(text);
        return true;
    });
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text,
                               TextHAlignment alignment, float maxLineWidth) {
    return createAutoreleased(new Label, [&](Label* l) {
        if (!l->setBMFontFilePath(fntFile)) return false;
        l->hAlign_ = alignment;
        l->maxLineWidth_ = std::max(0.0f, maxLineWidth);
        l->setString(text);
        return true;
    });
}

// --- settings ---------------------------------------------------------------------------

void Label::setString(const std::string& text) {
    // Empty text never takes this shortcut: a factory called with "" still needs the layout below
    // to apply the dimensions it has just stored.
    if (text == text_ && !codes_.empty()) return;
    text_ = text;
    codes_ = decodeUtf8(text);
    relayout();
}

bool Label::setTTFConfig(const TTFConfig& config) {
    std::shared_ptr<FontFace> face =
        FontFace::get(config.fontFilePath, pixelSizeOf(config.fontSize));
    // Nothing has been modified yet, so a failed load leaves the label with its previous kind and
    // font.
    if (!face) return false;
    kind_ = Kind::TTF;
    ttf_ = config;
    face_ = std::move(face);
    bmFont_.reset();
    // A config without an outline keeps the one in force: after enableOutline() with size 3, a
    // config with outlineSize 0 still draws 3.
    if (config.outlineSize > 0) outlineSize_ = config.outlineSize;
    relayout();
    return true;
}

void Label::setSystemFontName(const std::string& name) {
    // The argument may be systemFontName_ itself, as when setSystemFontSize() calls this;
    // self-assignment of a std::string is harmless.
    systemFontName_ = name;
    // For the other kinds the name is just recorded and the font in use stays.
    if (kind_ != Kind::SystemFont) return;
    // A font file of that name is used; a system font name gets the engine's own.
    const std::string file = !name.empty() && FileUtils::instance().isFileExist(name)
                                 ? name
                                 : FontFace::defaultFontPath(sayBold(name));
    // When loading fails, a face from an earlier call stays in use; a new label is left with none.
    if (auto face = FontFace::get(file, pixelSizeOf(systemFontSize_))) face_ = std::move(face);
    relayout();
}

void Label::setSystemFontSize(float size) {
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(size > 0)) return;
    systemFontSize_ = size;
    // Setting the same name again fetches the face at the new pixel size and lays the text out.
    if (kind_ == Kind::SystemFont) setSystemFontName(systemFontName_);
}

bool Label::setBMFontFilePath(const std::string& fntFile) {
    std::shared_ptr<const BitmapFont> font = BitmapFont::load(fntFile);
    if (!font) return false;
    kind_ = Kind::BitmapFont;
    bmFontFile_ = fntFile;
    bmFont_ = std::move(font);
    face_.reset();
    // Drawing a bitmap-font label never goes through texture(), so the old picture is released
    // here instead of lingering until someone asks for it.
    picture_.reset();
    relayout();
    return true;
}

float Label::renderingFontSize() const {
    switch (kind_) {
    case Kind::TTF:
        return ttf_.fontSize;
    case Kind::SystemFont:
        return systemFontSize_;
    case Kind::BitmapFont:
        return bmFont_ ? bmFont_->fontSize() : 0;
    }
    return 0;
}

void Label::setDimensions(float width, float height) {
    // Zero means "not set" on that axis, and negatives are clamped to it. Comparing after the
    // clamp makes a negative value on an unset axis a no-op.
    Size d{std::max(0.0f, width), std::max(0.0f, height)};
    if (d == dimensions_) return;
    dimensions_ = d;
    relayout();
}

void Label::setMaxLineWidth(float width) {
    width = std::max(0.0f, width);
    if (width == maxLineWidth_) return;
    maxLineWidth_ = width;
    relayout();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == hAlign_ && v == vAlign_) return;
    hAlign_ = h;
    vAlign_ = v;
    relayout();
}

void Label::setLineBreakWithoutSpace(bool on) {
    if (on == breakWithoutSpace_) return;
    breakWithoutSpace_ = on;
    relayout();
}

float Label::lineHeight() const {
    if (kind_ == Kind::BitmapFont) return bmFont_ ? bmFont_->lineHeight() : 0;
    return face_ ? float(face_->lineHeight()) : 0;
}

void Label::setTextColor(const Color4B& color) {
    if (color == textColor_) return;
    textColor_ = color;
    // Colour moves no glyph, so the layout stands. Bitmap-font labels mix the text colour in at
    // draw time and need no update at all.
    pictureDirty_ = true;
}

void Label::enableOutline(const Color4B& color, int size) {
    outlineColor_ = color;
    outlineSize_ = std::max(0, size);
    // The outline width is part of padding(), so it changes both the wrap width and the content
    // size; a stale picture alone would not be enough.
    relayout();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blur) {
    (void)blur;
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    // The shadow lies outside the content size, in margins that renderPicture() adds, so no layout
    // is needed.
    pictureDirty_ = true;
}

void Label::disableEffect() {
    shadow_ = false;
    outlineSize_ = 0;
    relayout();
}

std::shared_ptr<FontFace> Label::currentFace() const {
    return face_;
}

// --- layout -------------------------------------------------------------------------------

void Label::relayout() {
    pictureDirty_ = true;
    // Cleared before the early returns below, so quads of a previous font or text cannot be drawn
    // with another font's pages.
    glyphQuads_.clear();
    const float pad = float(padding());
    // The outline takes its share of a fixed width on both sides: width 200 with outline 2 wraps
    // at 196. The floor of 1 keeps a narrow box from producing a zero or negative width.
    float wrap =
        dimensions_.width > 0 ? std::max(1.0f, dimensions_.width - 2 * pad) : maxLineWidth_;
    TextMetrics metrics;
    if (kind_ == Kind::BitmapFont) {
        if (!bmFont_) return;
        const BitmapFont* font = bmFont_.get();
        // The raw pointer is enough because metrics is local and bmFont_ holds the font throughout
        // the layout. A letter the font lacks advances by 0 and so leaves no gap.
        metrics.advance = [font](char32_t c) {
            const BitmapGlyph* g = font->glyph(c);
            return g ? g->xAdvance : 0.0f;
        };
        metrics.kerning = [font](char32_t a, char32_t b) { return font->kerning(a, b); };
    } else {
        if (!face_) return;
        FontFace* face = face_.get();
        metrics.advance = [face](char32_t c) { return face->advance(c); };
        metrics.kerning = [face](char32_t a, char32_t b) { return face->kerning(a, b); };
    }
    layout_ = layoutText(codes_, metrics, wrap, breakWithoutSpace_);

    const float lh = lineHeight();
    const float textHeight = float(layout_.lineCount()) * lh;
    Size content;
    if (!codes_.empty()) content = {layout_.maxLineWidth() + 2 * pad, textHeight + 2 * pad};
    if (dimensions_.width > 0) content.width = dimensions_.width;
    if (dimensions_.height > 0) content.height = dimensions_.height;
    Node::setContentSize(content);

    if (kind_ != Kind::BitmapFont) return;
    // Glyph quads, y up from the content's bottom.
    float blockTop = 0; // down from the content's top
    // In a height of 100, text 40 high starts at 30 when centred and at 60 at the bottom. Text
    // taller than the box gives a negative start and overflows.
    if (vAlign_ == TextVAlignment::Center) blockTop = std::round((content.height - textHeight) / 2);
    if (vAlign_ == TextVAlignment::Bottom) blockTop = content.height - textHeight;
    int missing = 0;
    for (const LaidOutGlyph& g : layout_.glyphs) {
        if (isSpaceCode(g.code)) continue;
        const BitmapGlyph* bg = bmFont_->glyph(g.code);
        if (!bg) {
            ++missing;
            continue;
        }
        Texture* page = bmFont_->page(bg->page);
        // A glyph with no picture area, or whose page is absent, still advanced the line but has
        // nothing to draw; it is not counted as missing.
        if (!page || bg->rect.size.empty()) continue;
        const float left =
            std::round(layout_.lineOffset(g.line, content.width, hAlign_)) + g.x + bg->xOffset;
        const float topDown = blockTop + float(g.line) * lh + bg->yOffset;
        const float x0 = left, x1 = left + bg->rect.size.width;
        const float y1 = content.height - topDown, y0 = y1 - bg->rect.size.height;
        const float pw = float(page->pixelsWide()), ph = float(page->pixelsHigh());
        // Texture coordinates are the glyph's pixel rectangle divided by the page size. v grows
        // downward, so v0 goes to the top corners.
        const float u0 = bg->rect.minX() / pw, u1 = bg->rect.maxX() / pw;
        const float v0 = bg->rect.minY() / ph, v1 = bg->rect.maxY() / ph;
        GlyphQuad q;
        q.page = bg->page;
        q.quad.tl = {{x0, y1}, {u0, v0}, {}};
        q.quad.bl = {{x0, y0}, {u0, v1}, {}};
        q.quad.tr = {{x1, y1}, {u1, v0}, {}};
        q.quad.br = {{x1, y0}, {u1, v1}, {}};
        glyphQuads_.push_back(q);
    }
    if (missing > 0)
        ENG_WARN(kTag, "font \"%s\" lacks %d letter(s) of \"%s\"", bmFontFile_.c_str(), missing,
                 text_.c_str());
}

// --- the TrueType picture ----------------------------------------------------------------

void Label::renderPicture() {
    // Cleared before the work, so a label that yields no picture, such as one too large, is not
    // retried and logged on every draw.
    pictureDirty_ = false;
    picture_.reset();
    if (kind_ == Kind::BitmapFont || !face_ || codes_.empty()) return;
    const Size content = contentSize();
    const int pad = padding();
    const int sx = int(std::lround(shadow_ ? shadowOffset_.width : 0));
    const int sy = int(std::lround(shadow_ ? shadowOffset_.height : 0)); // y up
    // Each side grows just where the shadow falls. An offset of (2, -2) goes right and down,
    // giving margins of 2 left, 4 right, 2 top and 4 bottom.
    const int mL = kPictureMargin + std::max(0, -sx), mR = kPictureMargin + std::max(0, sx);
    const int mT = kPictureMargin + std::max(0, sy), mB = kPictureMargin + std::max(0, -sy);
    const int cw = int(std::ceil(content.width)), ch = int(std::ceil(content.height));
    const int w = cw + mL + mR, h = ch + mT + mB;
    if (cw <= 0 || ch <= 0) return;
    if (w > kMaxPictureSide || h > kMaxPictureSide) {
        ENG_WARN(kTag, "a label of %d x %d pixels is too large to draw", w, h);
        return;
    }

    // Coverage planes, one byte per pixel, rows from the top: fill holds the letters, ring their
    // outline shapes. Colour comes in later, once all glyphs are stamped.
    std::vector<uint8_t> fill(size_t(w) * h, 0), ring(size_t(w) * h, 0);
    auto stamp = [&](std::vector<uint8_t>& plane, const GlyphBitmap& g, int penX, int baseline) {
        const int x0 = penX + g.left, y0 = baseline - g.top;
        for (int y = 0; y < g.height; ++y) {
            const int py = y0 + y;
            if (py < 0 || py >= h) continue;
            for (int x = 0; x < g.width; ++x) {
                const int px = x0 + x;
                if (px < 0 || px >= w) continue;
                uint8_t& dst = plane[size_t(py) * w + px];
                // Taking the maximum keeps overlapping glyphs from adding up past full coverage or
                // erasing each other's edges.
                dst = std::max(dst, g.alpha[size_t(y) * g.width + x]);
            }
        }
    };

    const int lh = face_->lineHeight();
    const int textHeight = layout_.lineCount() * lh;
    // The outline's padding is counted here. When the height follows the text, all three
    // alignments agree: text 40 high with pad 2 makes ch 44, and each starts at 2.
    int blockTop = pad; // down from the content's top
    if (vAlign_ == TextVAlignment::Center) blockTop = int(std::lround((ch - textHeight) / 2.0));
    if (vAlign_ == TextVAlignment::Bottom) blockTop = ch - pad - textHeight;
    const float box = content.width - 2.0f * float(pad);
    for (const LaidOutGlyph& g : layout_.glyphs) {
        if (isSpaceCode(g.code)) continue;
        const int lineX = pad + int(std::lround(layout_.lineOffset(g.line, box, hAlign_)));
        const int penX = mL + lineX + int(std::lround(g.x));
        // Glyph bitmaps hang from the baseline, which lies the face's ascent below the top of the
        // line.
        const int baseline = mT + blockTop + g.line * lh + face_->ascender();
        stamp(fill, face_->glyph(g.code), penX, baseline);
        if (outlineSize_ > 0) stamp(ring, face_->outline(g.code, outlineSize_), penX, baseline);
    }

    Image image(w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            const uint8_t f = fill[i];
            // The letter's own coverage is included, so the outline colour also fills in under
            // soft letter edges and no background shows between the two.
            const uint8_t o = outlineSize_ > 0 ? std::max(ring[i], f) : 0;
            Color4B c = covered(textColor_, f);
            if (o) c = over(c, covered(outlineColor_, o));
            if (shadow_) {
                // The shadow is the whole text moved by the offset, under it.
                const int qx = x - sx, qy = y + sy;
                if (qx >= 0 && qy >= 0 && qx < w && qy < h) {
                    const size_t j = size_t(qy) * w + qx;
                    const uint8_t s = std::max(fill[j], outlineSize_ > 0 ? ring[j] : uint8_t(0));
                    if (s) c = over(c, covered(shadowColor_, s));
                }
            }
            image.setPixel(x, y, c);
        }
    picture_ = Texture::create(std::move(image));
    // Places the picture so that its margins fall outside the content: its top edge ends up at
    // content.height + mT. Using ch + mB also absorbs the rounding up: height 20.5 with margins of
    // 2 gives a bottom of -2.5 and a top of 22.5.
    pictureRect_ = {float(-mL), content.height - float(ch + mB), float(w), float(h)};
}

Texture* Label::texture() {
    if (pictureDirty_) renderPicture();
    return picture_.get();
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t) {
    const Color3B dc = displayedColor();
    const uint8_t opacity = displayedOpacity();
    if (kind_ == Kind::BitmapFont) {
        if (glyphQuads_.empty() || !bmFont_) return;
        const uint8_t a = mulUn8(opacity, textColor_.a);
        // Node tint times text colour, then scaled by the combined alpha, because the default
        // blend mode expects premultiplied colours.
        const Color4B color{mulUn8(mulUn8(dc.r, textColor_.r), a),
                            mulUn8(mulUn8(dc.g, textColor_.g), a),
                            mulUn8(mulUn8(dc.b, textColor_.b), a), a};
        DrawState state;
        state.blend = blend_;
        // Each quad is copied, so the stored ones stay free of colour and a tint or opacity change
        // needs no new layout.
        for (GlyphQuad q : glyphQuads_) {
            state.texture = bmFont_->page(q.page);
            q.quad.tl.color = q.quad.bl.color = q.quad.tr.color = q.quad.br.color = color;
            renderer.addQuad(globalZOrder(), nodeToWorld, q.quad, state);
        }
        return;
    }
    Texture* t = texture();
    if (!t) return;
    // The text colour is already in the picture, so just the node's tint and opacity apply. The
    // channels are scaled by opacity as well to stay premultiplied: white at opacity 128 becomes
    // 128 in all four.
    const Color4B color{mulUn8(dc.r, opacity), mulUn8(dc.g, opacity), mulUn8(dc.b, opacity),
                        opacity};
    const Rect& r = pictureRect_;
    Quad q;
    q.tl = {{r.minX(), r.maxY()}, {0, 0}, color};
    q.bl = {{r.minX(), r.minY()}, {0, 1}, color};
    q.tr = {{r.maxX(), r.maxY()}, {1, 0}, color};
    q.br = {{r.maxX(), r.minY()}, {1, 1}, color};
    DrawState state;
    state.texture = t;
    state.blend = blend_;
    renderer.addQuad(globalZOrder(), nodeToWorld, q, state);
}

} // namespace eng
