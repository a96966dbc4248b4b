#pragma once
// Sprites drawn with a colour effect: a chosen blend equation for the sprite
// and its subtree (KVSpriteBlendEquation), a per-pixel program of the
// renderer, optionally reading a second "mask" texture at the same texture
// coordinate (KVSpriteShader and its subclasses), and the grey look.
//
// Programs live in the renderer's program cache, one per name for the whole
// process: the first program registered under a name stays.
//
//     KVSpriteShaderHue* h = KVSpriteShaderHue::create("game/dress.png");
//     h->setMaskTexture(eng::TextureCache::instance().addImage("game/tint.png"));
//     KVSpriteShaderBlur* b = KVSpriteShaderBlur::create("game/back.png");
//     b->setBlurRadius(8);
//     KVSpriteBlendEquation* cut = KVSpriteBlendEquation::create("game/hole.png");
//     cut->setBlendGlFuncReverseSutract();
#include "engine/program.h"
#include "framework/kv_effect_programs.h"
#include "framework/kv_sprite.h"

#include <string>

namespace eng {
class RenderContext;
}

// A sprite whose subtree is drawn with a blend equation: 0 add (nothing is
// changed), 1 subtract, 2 reverse subtract; add again after the subtree.
class KVSpriteBlendEquation : public KVSprite {
  public:
    static KVSpriteBlendEquation* create(const std::string& fileName);

    void setBlendGlFuncAdd() { equationMode_ = 0; }
    void setBlendGlFuncSubtract() { equationMode_ = 1; }
    void setBlendGlFuncReverseSutract() { equationMode_ = 2; }
    int getEquationMode() const { return equationMode_; }

    virtual void onBeforeVisitScissor(eng::RenderContext& context);
    virtual void onAfterVisitScissor(eng::RenderContext& context);
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
               uint32_t parentFlags) override;

    KVSpriteBlendEquation() = default;

  protected:
    ~KVSpriteBlendEquation() override = default;

  private:
    int equationMode_ = 0;
};

// A blend-equation sprite drawn with the program of its subclass.
class KVSpriteShader : public KVSpriteBlendEquation {
  public:
    // The cached program of the name, or a new one from the source.
    static eng::Program* addShader(const std::string& name, const KVShaderSource& source);
    // The cached program, or null.
    static eng::Program* getShader(const std::string& name);
    // Where the cached program reads a uniform (-1: it does not).
    static int getUniformLocation(const std::string& programName, const std::string& uniform);

    // Retained; null clears it.
    void setMaskTexture(eng::Texture* texture) { maskTexture_ = texture; }
    eng::Texture* getMaskTexture() const { return maskTexture_.get(); }
    int getMaskUniformLocation() const { return maskUniformLocation_; }
    eng::Program* getEffectProgram() const { return effectProgram_.get(); }

    virtual KVShaderSource getShaderFrag() = 0;
    virtual std::string getShaderName() = 0;
    virtual void onInit() {}
    // Sets the program's parameters for the next draw.
    virtual void onDrawBindParameters(eng::Uniforms& uniforms) { (void)uniforms; }
    virtual void onInitShaderEnded() {}
    // Binds the mask (when set and read by the program) and the parameters.
    virtual void onDraw(const eng::AffineTransform& transform, uint32_t flags);

    bool initWithTexture(eng::Texture* texture, const eng::Rect& rect, bool rotated) override;
    using KVSprite::initWithTexture;
    void draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld,
              uint32_t flags) override;

    // Makes a T from a file or a texture (autoreleased, null when unreadable).
    template <class T>
    static T* createFromFile(const std::string& fileName) {
        return eng::createAutoreleased(new T,
                                       [&](T* s) { return s->initWithFile(fileName, true); });
    }
    template <class T>
    static T* createFromTexture(eng::Texture* texture) {
        return eng::createAutoreleased(new T, [&](T* s) {
            return texture && s->initWithTexture(texture, {{}, texture->contentSize()}, false);
        });
    }

  protected:
    KVSpriteShader() = default;
    ~KVSpriteShader() override = default;
    // Grey off brings the effect back, not the plain look.
    void applyProgram(eng::Program* program) override;

  private:
    eng::RefPtr<eng::Texture> maskTexture_;
    int maskUniformLocation_ = -1;
    eng::RefPtr<eng::Program> effectProgram_;
};

// The mask mixes: a program reading the mask, and a create for each class.
template <class Self, KVShaderSource (*Source)()>
class KVMaskShader : public KVSpriteShader {
  public:
    static Self* create(const std::string& fileName) { return createFromFile<Self>(fileName); }
    static Self* createWithTexture(eng::Texture* texture) {
        return createFromTexture<Self>(texture);
    }
    KVShaderSource getShaderFrag() override { return Source(); }
};

class KVSpriteShaderHue : public KVMaskShader<KVSpriteShaderHue, kveffects::hue> {
  public:
    std::string getShaderName() override { return "hue"; }
};
class KVSpriteShaderSaturation
    : public KVMaskShader<KVSpriteShaderSaturation, kveffects::saturation> {
  public:
    std::string getShaderName() override { return "saturation"; }
};
class KVSpriteShaderLuminosity
    : public KVMaskShader<KVSpriteShaderLuminosity, kveffects::luminosity> {
  public:
    std::string getShaderName() override { return "luminosity"; }
};
class KVSpriteShaderColor : public KVMaskShader<KVSpriteShaderColor, kveffects::color> {
  public:
    std::string getShaderName() override { return "color"; }
};
// Named for the screen mix, drawn with the plain product (see kv_effect_programs.h).
class KVSpriteShaderScreen : public KVMaskShader<KVSpriteShaderScreen, kveffects::screen> {
  public:
    std::string getShaderName() override { return "screen"; }
};
// Named for the product, drawn with the screen mix (see kv_effect_programs.h).
class KVSpriteShaderMultiply : public KVMaskShader<KVSpriteShaderMultiply, kveffects::multiply> {
  public:
    std::string getShaderName() override { return "multiply"; }
};
class KVSpriteShaderOverlay : public KVMaskShader<KVSpriteShaderOverlay, kveffects::overlay> {
  public:
    std::string getShaderName() override { return "overlay"; }
};

// A tint in HSL space: the mask colour's hue, saturation and lightness scaled.
class KVSpriteShaderColorHSL : public KVSpriteShader {
  public:
    static KVSpriteShaderColorHSL* create(const std::string& fileName) {
        return createFromFile<KVSpriteShaderColorHSL>(fileName);
    }
    static KVSpriteShaderColorHSL* createWithTexture(eng::Texture* texture) {
        return createFromTexture<KVSpriteShaderColorHSL>(texture);
    }
    void setSaturationScale(float scale) { saturationScale_ = scale; }
    float getSaturationScale() const { return saturationScale_; }
    void setLuminosityScale(float scale) { luminosityScale_ = scale; }
    float getLuminosityScale() const { return luminosityScale_; }
    // Kept as fractions (each channel / 255).
    void setMaskColor(const eng::Color3B& color);
    const float* getMaskColor() const { return maskColor_; }

    KVShaderSource getShaderFrag() override;
    std::string getShaderName() override { return "colorhsl"; }
    void onInitShaderEnded() override;
    void onDrawBindParameters(eng::Uniforms& uniforms) override;
    KVSpriteShaderColorHSL() = default;

  protected:
    ~KVSpriteShaderColorHSL() override = default;

  private:
    float saturationScale_ = 1, luminosityScale_ = 1;
    float maskColor_[3] = {0, 0, 0};
    int sScaleLocation_ = -1, lScaleLocation_ = -1, cMaskLocation_ = -1;
};

// A weighted box blur; radius in texels (above 0), samples per side (above 1).
class KVSpriteShaderBlur : public KVSpriteShader {
  public:
    static KVSpriteShaderBlur* create(const std::string& fileName) {
        return createFromFile<KVSpriteShaderBlur>(fileName);
    }
    static KVSpriteShaderBlur* createWithTexture(eng::Texture* texture) {
        return createFromTexture<KVSpriteShaderBlur>(texture);
    }
    static eng::Program* getShader();
    // Out-of-range values are ignored.
    void setBlurRadius(float radius);
    float getBlurRadius() const { return blurRadius_; }
    void setBlurSampleNum(float samples);
    float getBlurSampleNum() const { return blurSampleNum_; }

    KVShaderSource getShaderFrag() override;
    std::string getShaderName() override { return "blur"; }
    void onInitShaderEnded() override;
    void onDrawBindParameters(eng::Uniforms& uniforms) override;
    KVSpriteShaderBlur() = default;

  protected:
    ~KVSpriteShaderBlur() override = default;

  private:
    float blurRadius_ = 5.0f, blurSampleNum_ = 3.0f;
};

// The blur with its default settings written out: 25 reads a pixel.
class KVSpriteShaderBlurQuick : public KVSpriteShader {
  public:
    static KVSpriteShaderBlurQuick* create(const std::string& fileName) {
        return createFromFile<KVSpriteShaderBlurQuick>(fileName);
    }
    static KVSpriteShaderBlurQuick* createWithTexture(eng::Texture* texture) {
        return createFromTexture<KVSpriteShaderBlurQuick>(texture);
    }
    static eng::Program* getShader();

    KVShaderSource getShaderFrag() override;
    std::string getShaderName() override { return "blurQuick"; }
    void onDrawBindParameters(eng::Uniforms& uniforms) override;
    KVSpriteShaderBlurQuick() = default;

  protected:
    ~KVSpriteShaderBlurQuick() override = default;
};

// A sprite that is grey from the start (and its subtree with it).
class KVSpriteShaderGray : public KVSprite {
  public:
    static KVSpriteShaderGray* create(const std::string& fileName);
    // The grey program, shared by every grey node.
    static eng::Program* getShader();
    virtual void onInit();
    bool initWithTexture(eng::Texture* texture, const eng::Rect& rect, bool rotated) override;
    using KVSprite::initWithTexture;
    KVSpriteShaderGray() = default;

  protected:
    ~KVSpriteShaderGray() override = default;
};
