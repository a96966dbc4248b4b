#pragma once
// A node that shows a picture: a texture, or a rectangle of one (a sprite-sheet
// frame, possibly rotated on the sheet and trimmed), flipped on either axis,
// coloured by the node's displayed colour and opacity, blended by a blend
// function in the GL numbers and shaded by an optional program.
//
// The content size is the frame's untrimmed size; the anchor is the centre. A
// trimmed frame is drawn where it sat in the original picture. The vertex colour
// is premultiplied by the opacity when the texture is (opacity modifies RGB).
//
//     eng::Sprite* s = eng::Sprite::create("game/icon.png");   // through the texture cache
//     eng::Sprite* f = eng::Sprite::createWithSpriteFrameName("star.png");
//     s->setBlendFunc({eng::gl::kOne, eng::gl::kZero});
#include "engine/blend.h"
#include "engine/node.h"
#include "engine/program.h"
#include "engine/render_command.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"

#include <string>

namespace eng {

class Sprite : public Node {
  public:
    // An empty sprite (no texture, no size).
    static Sprite* create();
    // Null (with a log line) when the file is missing or not a picture.
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A frame of the sprite-frame cache; null when unknown.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithTexture(Texture* texture);
    virtual bool initWithTexture(Texture* texture, const Rect& rect, bool rotated);
    bool initWithFile(const std::string& file);
    bool initWithFile(const std::string& file, const Rect& rect);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);

    // --- picture --------------------------------------------------------------
    Texture* texture() const { return texture_.get(); }
    // Keeps the rectangle (the whole texture when there was none); chooses the blend
    // function and opacity-modifies-RGB for the texture's alpha kind.
    virtual void setTexture(Texture* texture);
    // The whole picture of a file (texture and rectangle); false when missing.
    bool setTexture(const std::string& file);

    // In texture pixels, the frame's upright size.
    const Rect& textureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    // An untrimmed rectangle.
    void setTextureRect(const Rect& rect) {
        unflippedOffset_ = {};
        setTextureRect(rect, false, rect.size);
    }
    // Keeps the trim offset of the frame shown (setSpriteFrame sets it).
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    // Where the drawn rectangle starts inside the content size (trimmed frames).
    const Vec2& offsetPosition() const { return offsetPosition_; }

    void setSpriteFrame(SpriteFrame* frame);
    // A frame of the sprite-frame cache; false (nothing changes) when unknown.
    bool setSpriteFrame(const std::string& name);
    // A frame describing what is shown (autoreleased), or null without a texture.
    SpriteFrame* spriteFrame() const;
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }
    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);

    // When on, a content size set later stretches the picture over it.
    bool isStretchEnabled() const { return stretch_; }
    void setStretchEnabled(bool on);
    void setContentSize(const Size& size) override;

    // --- look -----------------------------------------------------------------------
    const BlendFunc& blendFunc() const { return blend_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    // Null: texture times vertex colour.
    Program* program() const { return program_.get(); }
    void setProgram(Program* program) { program_ = program; }
    Uniforms* uniforms() const { return uniforms_.get(); }
    void setUniforms(Uniforms* uniforms) { uniforms_ = uniforms; }
    bool isOpacityModifyRGB() const { return opacityModifyRGB_; }
    void setOpacityModifyRGB(bool on) { opacityModifyRGB_ = on; }

    // The corners as drawn now, in node space, with their colours.
    Quad quad() const;
    // What a draw of this sprite hands the renderer.
    DrawState drawState() const;
    // The vertex colour for the displayed colour and opacity.
    Color4B vertexColor() const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

    Sprite();

  protected:
    void updateQuad();

    RefPtr<Texture> texture_;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 unflippedOffset_; // of the drawn rectangle's centre from the content centre
    Vec2 offsetPosition_;
    Size untrimmedSize_;
    bool flippedX_ = false, flippedY_ = false;
    bool stretch_ = false;
    bool opacityModifyRGB_ = true;
    BlendFunc blend_ = BlendFunc::premultipliedAlpha();
    RefPtr<Program> program_;
    RefPtr<Uniforms> uniforms_;
    Quad quad_; // positions and texture coordinates; colours are filled in when drawn

  private:
    void chooseBlendForTexture();
};

} // namespace eng
