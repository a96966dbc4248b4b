#pragma once
// Layers filled with colour: one colour (ColorLayer) or a linear blend between
// two (GradientLayer). Both are layers (placed by their origin, the design
// area's size unless given one) whose colour and opacity are the node's own and
// whose pixels are drawn premultiplied.
//
// The gradient runs along a vector (default (0, -1): from the start colour at the
// top to the end colour at the bottom), each end with its own opacity; in
// compressed mode (the default) a diagonal vector still reaches both colours at
// the corners.
#include "engine/blend.h"
#include "engine/layer.h"
#include "engine/render_command.h"

namespace eng {

class ColorLayer : public Layer {
  public:
    // Transparent black over the design area.
    static ColorLayer* create();
    static ColorLayer* create(const Color4B& color);
    static ColorLayer* create(const Color4B& color, float width, float height);

    bool init() override;
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width) { setContentSize({width, contentSize().height}); }
    void changeHeight(float height) { setContentSize({contentSize().width, height}); }
    void changeWidthAndHeight(float width, float height) { setContentSize({width, height}); }

    const BlendFunc& blendFunc() const { return blend_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

  protected:
    // The corner colours, premultiplied unless the blend expects straight colour.
    virtual void cornerColors(Color4B& bl, Color4B& br, Color4B& tl, Color4B& tr) const;
    Color4B shade(Color3B color, uint8_t opacity) const;

    BlendFunc blend_ = BlendFunc::premultipliedAlpha();
};

class GradientLayer : public ColorLayer {
  public:
    static GradientLayer* create();
    static GradientLayer* create(const Color4B& start, const Color4B& end);
    static GradientLayer* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector = {0, -1});

    const Color3B& startColor() const { return startColor_; }
    void setStartColor(const Color3B& color) { startColor_ = color; }
    const Color3B& endColor() const { return endColor_; }
    void setEndColor(const Color3B& color) { endColor_ = color; }
    uint8_t startOpacity() const { return startOpacity_; }
    void setStartOpacity(uint8_t opacity) { startOpacity_ = opacity; }
    uint8_t endOpacity() const { return endOpacity_; }
    void setEndOpacity(uint8_t opacity) { endOpacity_ = opacity; }
    const Vec2& vector() const { return vector_; }
    void setVector(const Vec2& vector) { vector_ = vector; }
    bool isCompressedInterpolation() const { return compressed_; }
    void setCompressedInterpolation(bool on) { compressed_ = on; }

  protected:
    void cornerColors(Color4B& bl, Color4B& br, Color4B& tl, Color4B& tr) const override;

  private:
    Color3B startColor_, endColor_;
    uint8_t startOpacity_ = 255, endOpacity_ = 255;
    Vec2 vector_{0, -1};
    bool compressed_ = true;
};

} // namespace eng
