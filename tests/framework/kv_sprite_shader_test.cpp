// Sprite colour effects: the program cache, each program on a small picture
// against values worked out by hand, the blurs' settings, the mask binding and
// the blend-equation sprites.
#include "engine/color_layer.h"
#include "framework/kv_sprite_shader.h"
#include "framework_fixture.h"

#include <functional>

namespace {

using eng::Color4B;
using frameworktest::FrameworkTest;

// The tests draw very small sprites into an offscreen target and compare single pixels with values
// computed by hand. Nearest sampling and an anchor at the corner line texels up with pixels, so no
// filtering disturbs the numbers.
class SpriteShaderTest : public FrameworkTest {
  protected:
    // A w x h texture of one texel value (as stored), sampled by nearest texel.
    static eng::Texture* texel(Color4B c, int w = 1, int h = 1) {
        eng::Image image(w, h);
        image.fill(c);
        eng::Texture* t = eng::Texture::create(std::move(image));
        t->setFilter(eng::TextureFilter::Nearest);
        return t;
    }
    // What the sprite draws into a w x h target, at pixel (x, y) from the top left.
    static Color4B drawn(KVSprite* s, int w = 1, int h = 1, int x = 0, int y = 0) {
        // With the anchor at its corner the sprite covers the target from the edge. A sprite that
        // was drawn before may still hang under an earlier root, so it is detached first, without
        // cleanup; this lets a test draw the same sprite repeatedly.
        s->setAnchorPoint({0, 0});
        if (s->parent()) s->removeFromParentAndCleanup(false);
        eng::RefPtr<eng::Node> root = eng::Node::create();
        root->addChild(s);
        return frameworktest::renderTree(root, w, h).pixel(x, y);
    }
};

// Shader results are rounded to 8 bits per channel, so the callers allow a difference of 1.
void expectNear(Color4B got, Color4B want, int tolerance) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
    EXPECT_NEAR(got.a, want.a, tolerance);
}

TEST_F(SpriteShaderTest, EachProgramOnOneTexelGivesTheWorkedOutColour) {
    struct Row {
        const char* name;
        // A function rather than a sprite, so that each row's sprite is created inside the loop,
        // from that row's texture.
        std::function<KVSprite*(eng::Texture*)> make;
        Color4B tex, mask;
        // Tells "no mask set" from "a fully transparent mask": both have the same mask value in
        // the table, but they are separate cases for the hue program.
        bool withMask;
        Color4B expected;
    };
    // The settings are captured by value because the returned function runs long after this call
    // has ended. At luminosity scale 1 half of the texel's lightness is expected: red goes from
    // 0.5 to 0.25, which is (128, 0, 0). Scale 2 restores 0.5, and with the saturation scaled to 0
    // that is grey 128.
    auto hsl = [](float sat, float lum, eng::Color3B mask) {
        return [=](eng::Texture* t) -> KVSprite* {
            KVSpriteShaderColorHSL* s = KVSpriteShaderColorHSL::createWithTexture(t);
            s->setSaturationScale(sat);
            s->setLuminosityScale(lum);
            s->setMaskColor(mask);
            return s;
        };
    };
    // Some of the sums: saturation keeps the lightness (191 + 64) / 2, about 128. Screen gives 200
    // x 128 / 255 = 100, and multiply 200 + 128 - 100 = 228. Overlay gives 2 x 64 x 128 / 255 = 64
    // for the dark channel and 255 - 2 x 55 x 127 / 255 = 200 for the bright one.
    const Row rows[] = {
        {"gray",
         [](eng::Texture* t) -> KVSprite* {
             KVSprite* s = KVSprite::createWithTexture(t);
             s->setGrayEnabled(true);
             return s;
         },
         {255, 0, 0, 128},
         {},
         false,
         {76, 76, 76, 128}}, // 0.299 of red, alpha kept
        {"hue: the mask's hue",
         [](eng::Texture* t) -> KVSprite* { return KVSpriteShaderHue::createWithTexture(t); },
         {255, 0, 0, 255},
         {0, 255, 0, 255},
         true,
         {0, 255, 0, 255}},
        {"hue over a transparent mask",
         [](eng::Texture* t) -> KVSprite* { return KVSpriteShaderHue::createWithTexture(t); },
         {200, 100, 50, 255},
         {0, 0, 0, 0},
         true,
         {200, 100, 50, 255}},
        {"hue without a mask",
         [](eng::Texture* t) -> KVSprite* { return KVSpriteShaderHue::createWithTexture(t); },
         {200, 100, 50, 255},
         {},
         false,
         {200, 100, 50, 255}},
        {"saturation: a grey mask takes it all",
         [](eng::Texture* t) -> KVSprite* {
             return KVSpriteShaderSaturation::createWithTexture(t);
         },
         {191, 64, 64, 255},
         {128, 128, 128, 255},
         true,
         {128, 128, 128, 255}},
        {"luminosity: a white mask",
         [](eng::Texture* t) -> KVSprite* {
             return KVSpriteShaderLuminosity::createWithTexture(t);
         },
         {255, 0, 0, 255},
         {255, 255, 255, 255},
         true,
         {255, 255, 255, 255}},
        {"color: grey takes the mask's hue and saturation",
         [](eng::Texture* t) -> KVSprite* { return KVSpriteShaderColor::createWithTexture(t); },
         {127, 127, 127, 255},
         {255, 0, 0, 255},
         true,
         {254, 0, 0, 255}},
        {"screen: the plain product",
         [](eng::Texture* t) -> KVSprite* { return KVSpriteShaderScreen::createWithTexture(t); },
         {200, 100, 50, 255},
         {128, 255, 0, 255},
         true,
         {100, 100, 0, 255}},
        {"multiply: the screen formula",
         [](eng::Texture* t) -> KVSprite* { return KVSpriteShaderMultiply::createWithTexture(t); },
         {200, 100, 50, 255},
         {128, 255, 0, 255},
         true,
         {228, 255, 50, 255}},
        {"overlay",
         [](eng::Texture* t) -> KVSprite* { return KVSpriteShaderOverlay::createWithTexture(t); },
         {64, 200, 128, 255},
         {128, 128, 255, 255},
         true,
         {64, 200, 255, 255}},
        {"colorhsl: red at half the lightness",
         hsl(1, 1, {255, 0, 0}),
         {255, 0, 0, 255},
         {},
         false,
         {128, 0, 0, 255}},
        {"colorhsl: grey has no saturation to give",
         hsl(1, 1, {255, 0, 0}),
         {128, 128, 128, 255},
         {},
         false,
         {64, 64, 64, 255}},
        {"colorhsl: saturation scaled away",
         hsl(0, 2, {255, 0, 0}),
         {255, 0, 0, 255},
         {},
         false,
         {128, 128, 128, 255}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        KVSprite* s = r.make(texel(r.tex));
        ASSERT_NE(s, nullptr);
        // The cast holds only for rows whose function makes a KVSpriteShader. The gray row makes a
        // plain KVSprite, so it must keep withMask false.
        if (r.withMask) static_cast<KVSpriteShader*>(s)->setMaskTexture(texel(r.mask));
        expectNear(drawn(s), r.expected, 1);
    }
}

// The name alone is the key: the second call passes a different source and still gets the first
// program back. Looking up an unknown name gives null and does not create anything.
TEST_F(SpriteShaderTest, OneProgramPerNameWhateverTheSource) {
    eng::Program* first = KVSpriteShader::addShader("test-once", kveffects::hue());
    eng::Program* second = KVSpriteShader::addShader("test-once", kveffects::blur());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(KVSpriteShader::getShader("test-once"), first);
    EXPECT_EQ(KVSpriteShader::getShader("test-never"), nullptr);

    // Two sprites with separate textures share one program, so per-sprite values have to live in
    // each sprite's uniforms and not in the program.
    KVSpriteShaderHue* a = KVSpriteShaderHue::createWithTexture(texel({1, 2, 3, 255}));
    KVSpriteShaderHue* b = KVSpriteShaderHue::createWithTexture(texel({1, 2, 3, 255}));
    EXPECT_EQ(a->program(), b->program());
    EXPECT_EQ(a->program()->name(), "hue");
    EXPECT_EQ(KVSpriteShaderGray::getShader(), eng::ProgramCache::instance().gray());

    // Grey and back: the effect returns, not the plain look.
    a->setGrayEnabled(true);
    EXPECT_EQ(a->program(), KVSpriteShaderGray::getShader());
    a->setGrayEnabled(false);
    EXPECT_EQ(a->program(), b->program());

    // A grey sprite is grey from the start, and so is what it holds.
    KVSpriteShaderGray* g = KVSpriteShaderGray::create("missing.png");
    // A picture that cannot be found gives null instead of an empty sprite, so callers must check
    // the result.
    EXPECT_EQ(g, nullptr);
}

// With the default radius 5 and 3 samples per radius, samples lie 5/3 texels apart and weigh (5 -
// |x|) x (5 - |y|). Along one axis the weights are 5, twice 10/3 and twice 5/3, together 15, hence
// the total of 225. Both blur classes must give the same picture here.
TEST_F(SpriteShaderTest, BlursSpreadOneTexelByTheirWeights) {
    // One white texel in the middle of 11 x 11 transparent ones.
    eng::Image image(11, 11);
    image.fill({0, 0, 0, 0});
    image.setPixel(5, 5, {255, 255, 255, 255});
    for (bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "quick" : "blur");
        // The texture takes its image over, so each round gets a copy of the region and the
        // original stays usable for the second round.
        eng::Texture* t = eng::Texture::create(image.region(0, 0, 11, 11));
        t->setFilter(eng::TextureFilter::Nearest);
        KVSprite* s = quick ? static_cast<KVSprite*>(KVSpriteShaderBlurQuick::createWithTexture(t))
                            : static_cast<KVSprite*>(KVSpriteShaderBlur::createWithTexture(t));
        s->setAnchorPoint({0, 0});
        eng::RefPtr<eng::Node> root = eng::Node::create();
        root->addChild(s);
        const eng::Image out = frameworktest::renderTree(root, 11, 11);
        // The centre keeps the centre sample's weight, 25 of 225; two texels aside
        // the sample 5/3 texels over lands on it: (5 - 5/3) x 5 of 225.
        expectNear(out.pixel(5, 5), {28, 28, 28, 28}, 1);
        // 16.67 / 225 x 255 = 18.9. Testing one pixel to the side and one above shows that both
        // axes are blurred alike.
        expectNear(out.pixel(3, 5), {19, 19, 19, 19}, 1);
        expectNear(out.pixel(5, 3), {19, 19, 19, 19}, 1);
        // The corner is 5 texels from the white one, and the farthest sample with any weight is
        // only 10/3 texels away, so nothing may arrive there.
        EXPECT_EQ(out.pixel(0, 0), Color4B(0, 0, 0, 0));
        // The resolution uniform holds the size of one texel, 1 / 11 each way, and not the
        // picture's size in pixels.
        EXPECT_TRUE(s->uniforms()->getVec2("resolution").nearly({1.0f / 11, 1.0f / 11}));
    }
}

// A radius of 0 or less and a sample number of 1 leave the earlier values in place; they are not
// clamped to the nearest allowed one.
TEST_F(SpriteShaderTest, BlurSettingsOutOfRangeAreIgnored) {
    KVSpriteShaderBlur* b = KVSpriteShaderBlur::createWithTexture(texel({0, 0, 0, 255}, 4, 2));
    EXPECT_FLOAT_EQ(b->getBlurRadius(), 5);
    EXPECT_FLOAT_EQ(b->getBlurSampleNum(), 3);
    b->setBlurRadius(0);
    b->setBlurRadius(-2);
    b->setBlurSampleNum(1);
    EXPECT_FLOAT_EQ(b->getBlurRadius(), 5);
    EXPECT_FLOAT_EQ(b->getBlurSampleNum(), 3);
    b->setBlurRadius(8);
    b->setBlurSampleNum(4);
    // The uniforms are examined after a draw. For the 4 x 2 texture one texel is (1/4, 1/2), and
    // the step is radius / samples = 8 / 4 = 2.
    drawn(b, 4, 2);
    const eng::Uniforms* u = b->uniforms();
    EXPECT_TRUE(u->getVec2("resolution").nearly({0.25f, 0.5f}));
    EXPECT_FLOAT_EQ(u->getFloat("blurRadius"), 8);
    EXPECT_FLOAT_EQ(u->getFloat("sampleNum"), 4);
    EXPECT_FLOAT_EQ(u->getFloat("sampleStep"), 2);

    KVSpriteShaderColorHSL* h = KVSpriteShaderColorHSL::createWithTexture(texel({0, 0, 0, 255}));
    // The mask colour is given in bytes and kept as fractions: 51 / 255 = 0.2.
    h->setMaskColor({255, 51, 0});
    EXPECT_FLOAT_EQ(h->getMaskColor()[0], 1.0f);
    EXPECT_FLOAT_EQ(h->getMaskColor()[1], 0.2f);
    EXPECT_FLOAT_EQ(h->getMaskColor()[2], 0.0f);
}

// Two separate rules are checked: the sprite owns a reference to its mask for as long as the mask
// is set, and the texture reaches the uniforms only if the program has a place for it.
TEST_F(SpriteShaderTest, TheMaskIsHeldAndBoundOnlyWhereItIsRead) {
    eng::RefPtr<eng::Texture> mask = texel({9, 9, 9, 255});
    frames(1); // the creation's reference goes: `mask` is the only owner
    const int before = mask->referenceCount();
    {
        eng::RefPtr<KVSpriteShaderHue> hue =
            KVSpriteShaderHue::createWithTexture(texel({1, 1, 1, 255}));
        EXPECT_NE(hue->getMaskUniformLocation(), -1);
        hue->setMaskTexture(mask);
        EXPECT_EQ(mask->referenceCount(), before + 1);
        drawn(hue);
        EXPECT_EQ(hue->uniforms()->maskTexture(), mask.get());
        hue->setMaskTexture(nullptr);
        // Clearing the mask must also clear the uniform at the next draw; otherwise the old
        // texture would still be bound.
        drawn(hue);
        EXPECT_EQ(hue->uniforms()->maskTexture(), nullptr);
        // The mask is set again so that the sprite's destruction, and not setMaskTexture(nullptr),
        // has to give the reference back.
        hue->setMaskTexture(mask);
        // The draws left the sprite under a root, which also holds a reference. Without this,
        // leaving the block might not destroy the sprite.
        hue->removeFromParent();
        frames(1); // the creation's reference goes; `hue` is the last owner
    }
    EXPECT_EQ(mask->referenceCount(), before); // released with the sprite

    KVSpriteShaderBlur* blur = KVSpriteShaderBlur::createWithTexture(texel({1, 1, 1, 255}));
    // Location -1 means that the blur program has no mask uniform. Setting a mask is still
    // accepted, but drawing leaves the uniform empty.
    EXPECT_EQ(blur->getMaskUniformLocation(), -1);
    blur->setMaskTexture(mask);
    drawn(blur);
    EXPECT_EQ(blur->uniforms()->maskTexture(), nullptr);
}

// The left pixel shows the equation under test. The right one belongs to a plain sprite drawn
// later, which must come out as 40 + 49.8 = 90 in every mode, proving that the change does not
// leak into later drawing.
TEST_F(SpriteShaderTest, BlendEquationsApplyToTheSubtreeAndAreUndoneAfter) {
    struct Row {
        int mode;
        Color4B expected;
        // Two for the changed modes: one call sets the equation before the sprite and one puts the
        // usual one back after it.
        uint64_t customDraws;
    };
    // 40 premultiplied at alpha 128 over opaque 100 grey: 100 x 127/255 = 49.8.
    const Row rows[] = {
        {0, {90, 90, 90, 255}, 0}, // add: no equation call at all
        {1, {0, 0, 0, 1}, 2},      // 40 - 49.8, clamped; alpha 128 - 127
        {2, {10, 10, 10, 0}, 2},   // 49.8 - 40; alpha 127 - 128, clamped
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        eng::RefPtr<eng::Node> root = eng::Node::create();
        root->addChild(eng::ColorLayer::create({100, 100, 100, 255}, 2, 1));
        KVSpriteBlendEquation* s = eng::createNode<KVSpriteBlendEquation>();
        s->setTexture(texel({40, 40, 40, 128}));
        s->setAnchorPoint({0, 0});
        if (r.mode == 1) s->setBlendGlFuncSubtract();
        if (r.mode == 2) s->setBlendGlFuncReverseSutract();
        root->addChild(s);
        // Drawn after it: the usual equation again.
        KVSprite* after = KVSprite::createWithTexture(texel({40, 40, 40, 128}));
        after->setAnchorPoint({0, 0});
        after->setPosition({1, 0});
        root->addChild(after);

        // The test runs its own renderer so that it can read the draw counters as well as the
        // pixels. Both are read after the flush.
        eng::Renderer renderer;
        eng::RefPtr<eng::RenderTarget> fb = eng::RenderTarget::createFrameBuffer(2, 1);
        renderer.beginWithClear(fb.get(), {0, 0, 0, 0});
        root->visit(renderer, eng::AffineTransform::identity(), eng::kFlagTransformDirty);
        renderer.end();
        renderer.flush();
        const eng::Image out = fb->readImage();
        expectNear(out.pixel(0, 0), r.expected, 1);
        expectNear(out.pixel(1, 0), {90, 90, 90, 255}, 1);
        EXPECT_EQ(renderer.stats().customDraws, r.customDraws);
    }
}

} // namespace
