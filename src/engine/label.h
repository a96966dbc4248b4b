#pragma once
// Text labels, in three kinds:
//  - TrueType: a font file and size (a TTFConfig), rasterised by FreeType into a
//    picture with the text colour, an optional outline (colour and width) and an
//    optional shadow (colour and offset; no blur);
//  - system font: a font name and size; the engine's fonts stand in for the
//    system's (DejaVu Sans, or DejaVu Sans Bold for a name that says bold);
//  - bitmap font: a ".fnt" file, its glyphs drawn from the page pictures.
// All kinds take UTF-8 text, wrap it to the dimensions' width (or a maximum line
// width) by the rules of text_layout.h, and align it horizontally (left, centre,
// right) and, within the dimensions' height, vertically (top, centre, bottom).
//
// The content size is the dimensions when set, else the text's extent (with the
// outline on each side). It is up to date right after every change, so callers can
// measure a label at once. The node's colour and opacity tint the whole label.
//
//     eng::Label* l = eng::Label::createWithTTF({"fonts/title.ttf", 32}, "Hello");
//     l->enableOutline({0, 0, 0, 255}, 2);
//     eng::Label* b = eng::Label::createWithBMFont("fonts/bmfont.fnt", "x 10");
#include "engine/bitmap_font.h"
#include "engine/blend.h"
#include "engine/font_face.h"
#include "engine/node.h"
#include "engine/render_command.h"
#include "engine/text_layout.h"
#include "engine/texture.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    int outlineSize = 0;
    TTFConfig() = default;
    TTFConfig(std::string file, float size = 12, int outline = 0)
        : fontFilePath(std::move(file)), fontSize(size), outlineSize(outline) {}
    bool operator==(const TTFConfig&) const = default;
};

class Label : public Node {
  public:
    enum class Kind { TTF, SystemFont, BitmapFont };

    // An empty system-font label.
    static Label* create();
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment alignment = TextHAlignment::Left,
                                float maxLineWidth = 0);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile,
                                float fontSize, const Size& dimensions = {},
                                TextHAlignment h = TextHAlignment::Left,
                                TextVAlignment v = TextVAlignment::Top);
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName,
                                       float fontSize, const Size& dimensions = {},
                                       TextHAlignment h = TextHAlignment::Left,
                                       TextVAlignment v = TextVAlignment::Top);
    // Null (with a log line) when the font cannot be loaded.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment alignment = TextHAlignment::Left,
                                   float maxLineWidth = 0);

    Kind kind() const { return kind_; }

    // --- text -------------------------------------------------------------------------
    const std::string& string() const { return text_; }
    void setString(const std::string& text);

    // --- fonts ------------------------------------------------------------------------
    const TTFConfig& ttfConfig() const { return ttf_; }
    // Makes it a TrueType label; false when no font can be read.
    bool setTTFConfig(const TTFConfig& config);
    const std::string& systemFontName() const { return systemFontName_; }
    void setSystemFontName(const std::string& name);
    float systemFontSize() const { return systemFontSize_; }
    void setSystemFontSize(float size);
    const std::string& bmFontFilePath() const { return bmFontFile_; }
    // Makes it a bitmap-font label; false (nothing changes) when the font cannot be loaded.
    bool setBMFontFilePath(const std::string& fntFile);
    // The font size of the kind in use.
    float renderingFontSize() const;

    // --- layout -----------------------------------------------------------------------
    const Size& dimensions() const { return dimensions_; }
    void setDimensions(float width, float height);
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    void setHeight(float height) { setDimensions(dimensions_.width, height); }
    float maxLineWidth() const { return maxLineWidth_; }
    void setMaxLineWidth(float width);
    TextHAlignment horizontalAlignment() const { return hAlign_; }
    TextVAlignment verticalAlignment() const { return vAlign_; }
    void setAlignment(TextHAlignment h) { setAlignment(h, vAlign_); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, vAlign_); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(hAlign_, v); }
    bool isLineBreakWithoutSpace() const { return breakWithoutSpace_; }
    void setLineBreakWithoutSpace(bool on);
    float lineHeight() const;
    int lineCount() const { return layout_.lineCount(); }
    const TextLayout& layout() const { return layout_; }

    // --- look -------------------------------------------------------------------------
    const Color4B& textColor() const { return textColor_; }
    void setTextColor(const Color4B& color);
    void enableOutline(const Color4B& color, int size = 1);
    bool isOutlineEnabled() const { return outlineSize_ > 0; }
    int outlineSize() const { return outlineSize_; }
    const Color4B& outlineColor() const { return outlineColor_; }
    // Blur is accepted and ignored: the game's shadows have none.
    void enableShadow(const Color4B& color = {0, 0, 0, 128}, const Size& offset = {2, -2},
                      int blur = 0);
    bool isShadowEnabled() const { return shadow_; }
    const Color4B& shadowColor() const { return shadowColor_; }
    const Size& shadowOffset() const { return shadowOffset_; }
    void disableEffect();

    const BlendFunc& blendFunc() const { return blend_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }

    // The picture of a TrueType or system-font label (made on demand); null for
    // bitmap fonts and empty text.
    Texture* texture();

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

    Label();

  private:
    struct GlyphQuad {
        int page;
        Quad quad; // colours filled in when drawn
    };

    void relayout();
    void renderPicture();
    std::shared_ptr<FontFace> currentFace() const;
    int padding() const { return kind_ == Kind::BitmapFont ? 0 : outlineSize_; }

    Kind kind_ = Kind::SystemFont;
    std::string text_;
    std::u32string codes_;
    TTFConfig ttf_;
    std::string systemFontName_;
    float systemFontSize_ = 12;
    std::string bmFontFile_;
    std::shared_ptr<const BitmapFont> bmFont_;
    std::shared_ptr<FontFace> face_;

    Size dimensions_;
    float maxLineWidth_ = 0;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    bool breakWithoutSpace_ = false;

    Color4B textColor_{255, 255, 255, 255};
    int outlineSize_ = 0;
    Color4B outlineColor_{0, 0, 0, 255};
    bool shadow_ = false;
    Color4B shadowColor_{0, 0, 0, 128};
    Size shadowOffset_;
    BlendFunc blend_ = BlendFunc::premultipliedAlpha();

    TextLayout layout_;
    bool pictureDirty_ = true;
    RefPtr<Texture> picture_;
    Rect pictureRect_; // where the picture lies in node space
    std::vector<GlyphQuad> glyphQuads_;
};

} // namespace eng
