/*
 * Fills a rectangle of the layer's content size with a single quad, coloured at its four corners.
 * draw asks the virtual cornerColors for those colours, so a gradient replaces only that step and
 * shares the geometry, the blending and the early exits. Both kinds pass their colours through
 * shade, which decides from the blend whether to premultiply.
 */
#include "engine/color_layer.h"

#include "engine/renderer.h"

#include <cmath>

namespace eng {

ColorLayer* ColorLayer::create() {
    return createNode<ColorLayer>();
}

ColorLayer* ColorLayer::create(const Color4B& color) {
    return createAutoreleased(new ColorLayer,
                              [&](ColorLayer* l) { return l->initWithColor(color); });
}

ColorLayer* ColorLayer::create(const Color4B& color, float width, float height) {
    return createAutoreleased(
        new ColorLayer, [&](ColorLayer* l) { return l->initWithColor(color, width, height); });
}

bool ColorLayer::init() {
    return initWithColor({0, 0, 0, 0});
}

bool ColorLayer::initWithColor(const Color4B& color) {
    if (!Layer::init()) return false;
    setColor(color.rgb());
    setOpacity(color.a);
    return true;
}

bool ColorLayer::initWithColor(const Color4B& color, float width, float height) {
    if (!initWithColor(color)) return false;
    setContentSize({width, height});
    return true;
}

Color4B ColorLayer::shade(Color3B c, uint8_t a) const {
    // Straight colour only for a blend that multiplies by the source alpha itself.
    if (blend_.src == gl::kSrcAlpha) return {c.r, c.g, c.b, a};
    // Red 200 at alpha 128 becomes 100 here. A blend with kSrcAlpha as its source factor would
    // multiply by alpha a second time, so it gets the 200 above.
    return {mulUn8(c.r, a), mulUn8(c.g, a), mulUn8(c.b, a), a};
}

void ColorLayer::cornerColors(Color4B& bl, Color4B& br, Color4B& tl, Color4B& tr) const {
    bl = br = tl = tr = shade(displayedColor(), displayedOpacity());
}

void ColorLayer::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t) {
    const Size size = contentSize();
    if (size.empty()) return;
    Quad q;
    cornerColors(q.bl.color, q.br.color, q.tl.color, q.tr.color);
    // Premultiplied colours with alpha 0 have every channel at 0, and the destination factor 1 - 0
    // keeps the target whole. With another destination factor even a transparent quad can change
    // the target, so it has to be drawn.
    if (q.bl.color.a == 0 && q.br.color.a == 0 && q.tl.color.a == 0 && q.tr.color.a == 0 &&
        blend_.dst == gl::kOneMinusSrcAlpha && blend_.src != gl::kSrcAlpha)
        return; // transparent everywhere: nothing changes
    q.bl.position = {0, 0};
    q.br.position = {size.width, 0};
    q.tl.position = {0, size.height};
    q.tr.position = {size.width, size.height};
    DrawState state;
    state.blend = blend_;
    renderer.addQuad(globalZOrder(), nodeToWorld, q, state);
}

// --- gradient -----------------------------------------------------------------------

GradientLayer* GradientLayer::create() {
    return create({0, 0, 0, 255}, {0, 0, 0, 255});
}

GradientLayer* GradientLayer::create(const Color4B& start, const Color4B& end) {
    return create(start, end, {0, -1});
}

GradientLayer* GradientLayer::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
    return createAutoreleased(
        new GradientLayer, [&](GradientLayer* l) { return l->initWithColor(start, end, vector); });
}

bool GradientLayer::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector) {
    // The base opacity is 255 because the two ends carry their own; cornerColors scales both by
    // the node's displayed opacity.
    if (!ColorLayer::initWithColor({start.r, start.g, start.b, 255})) return false;
    startColor_ = start.rgb();
    endColor_ = end.rgb();
    startOpacity_ = start.a;
    endOpacity_ = end.a;
    vector_ = vector;
    return true;
}

void GradientLayer::cornerColors(Color4B& bl, Color4B& br, Color4B& tl, Color4B& tr) const {
    float h = vector_.length();
    const float c = std::sqrt(2.0f);
    // A zero vector falls back to straight down, which also keeps the sum divided by in compressed
    // mode above zero.
    Vec2 u = h > 0 ? vector_ / h : Vec2{0, -1};
    if (compressed_) {
        // Stretches u until |x| + |y| is the square root of 2, so the shares reach 1 and 0 at the
        // corners. For (0, -1) u.y becomes -1.414: the top corners get (1.414 + 1.414) / 2.828 = 1
        // and the bottom ones 0. Uncompressed they would get about 0.85 and 0.15.
        const float k = 1.0f / (std::fabs(u.x) + std::fabs(u.y));
        u = u * (k * c);
    }
    const float opacity = displayedOpacity() / 255.0f;
    const float s[4] = {float(startColor_.r), float(startColor_.g), float(startColor_.b),
                        startOpacity_ * opacity};
    const float e[4] = {float(endColor_.r), float(endColor_.g), float(endColor_.b),
                        endOpacity_ * opacity};
    // Each corner's share of the start colour: 1 where the vector starts, 0 where it ends.
    auto mix = [&](float share) {
        share = std::clamp(share, 0.0f, 1.0f);
        float v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = e[i] + (s[i] - e[i]) * share;
        auto q = [](float x) { return uint8_t(std::clamp(std::lround(x), 0L, 255L)); };
        // Colour and opacity are mixed while straight; premultiplying comes last, on the rounded
        // values.
        return shade({q(v[0]), q(v[1]), q(v[2])}, q(v[3]));
    };
    bl = mix((c + u.x + u.y) / (2 * c));
    br = mix((c - u.x + u.y) / (2 * c));
    tl = mix((c + u.x - u.y) / (2 * c));
    tr = mix((c - u.x - u.y) / (2 * c));
}

} // namespace eng
