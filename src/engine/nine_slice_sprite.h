#pragma once
// A picture cut in nine by its cap insets so it can be stretched to any size
// with its corners kept: corners at their size, edges stretched along one axis,
// the centre along both. The insets mark the centre part in the frame's pixels
// (left, top from the frame's top-left corner, width, height); empty insets take
// the middle third. A size smaller than the two caps shrinks the caps. With
// nine-slice switched off the whole picture is stretched over the size.
//
// The content size is the size the picture is stretched to (its preferred size).
#include "engine/blend.h"
#include "engine/node.h"
#include "engine/program.h"
#include "engine/render_command.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"

#include <string>

namespace eng {

class NineSliceSprite : public Node {
  public:
    static NineSliceSprite* create();
    // Null (with a log line) when the file is missing.
    static NineSliceSprite* create(const std::string& file, const Rect& capInsets = {});
    static NineSliceSprite* createWithTexture(Texture* texture, const Rect& capInsets = {});
    static NineSliceSprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = {});
    static NineSliceSprite* createWithSpriteFrameName(const std::string& name,
                                                      const Rect& capInsets = {});

    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    // A new picture; the insets and the size stay.
    bool setTexture(const std::string& file);
    void setSpriteFrame(SpriteFrame* frame);
    Texture* texture() const { return frame_ ? frame_->texture() : nullptr; }
    SpriteFrame* spriteFrame() const { return frame_.get(); }
    // The frame's own size.
    Size originalSize() const { return frame_ ? frame_->rect().size : Size{}; }

    const Rect& capInsets() const { return capInsets_; }
    void setCapInsets(const Rect& insets);
    // The caps in effect, in the frame's pixels.
    float insetLeft() const;
    float insetTop() const;
    float insetRight() const;
    float insetBottom() const;

    Size preferredSize() const { return contentSize(); }
    void setPreferredSize(const Size& size) { setContentSize(size); }

    bool isNineSliceEnabled() const { return nineSlice_; }
    void setNineSliceEnabled(bool on) { nineSlice_ = on; }

    const BlendFunc& blendFunc() const { return blend_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    // Null: texture times vertex colour (the grey look sets the grey program).
    Program* program() const { return program_.get(); }
    void setProgram(Program* program) { program_ = program; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

    NineSliceSprite();

  private:
    Rect centre() const;
    // A point of the frame (x right, y down, frame pixels) as a texture coordinate.
    Vec2 texCoordAt(float x, float y) const;

    RefPtr<SpriteFrame> frame_;
    Rect capInsets_;
    bool nineSlice_ = true;
    BlendFunc blend_ = BlendFunc::premultipliedAlpha();
    RefPtr<Program> program_;
};

} // namespace eng
