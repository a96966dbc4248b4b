/*
 * Computes sprite effects pixel by pixel in plain C++. Each factory returns a KVShaderSource made
 * of a function that fills a span of pixels and the list of uniform names that go with it. The
 * functions run through perPixel, which samples texture and mask, works in floats and packs the
 * result into bytes. The HSL mixes share hslMix, and the two blurs share blurAt. Every effect
 * multiplies its result by the interpolated vertex colour, and uniforms are read anew for each
 * span.
 */
#include "framework/kv_effect_programs.h"

#include <algorithm>
#include <cmath>

// The index in the list serves as the location, so the order of names matters: in blur, blurRadius
// is at 1. An unknown name gives -1.
int KVShaderSource::uniformLocation(const std::string& name) const {
    for (size_t i = 0; i < uniforms.size(); ++i)
        if (uniforms[i] == name) return int(i);
    return -1;
}

namespace kveffects {

namespace {

// Channels as fractions, 1 for a full byte. Results may leave the range 0 to 1 until toBytes
// clamps them.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// Hue is a fraction of the full turn, not degrees: 0 is red, 1/3 green, 2/3 blue.
struct Hsl {
    float h = 0, s = 0, l = 0;
};

Rgba toRgba(eng::Color4B c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

eng::Color4B toBytes(const Rgba& c) {
    // Clamping comes first, since converting a float outside the byte range is undefined. The
    // added half rounds to nearest: 0.5 becomes 128.
    auto q = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

Rgba times(const Rgba& a, const Rgba& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Alpha is ignored; callers pass it to fromHsl on their own. For example, (1, 0.5, 0) gives
// lightness 0.5, saturation 1 and hue 1/12.
Hsl toHsl(const Rgba& c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    Hsl out;
    out.l = (mx + mn) / 2;
    // Leaving here also keeps d, a divisor below, from being zero.
    if (mx == mn) return out; // grey: no hue, no saturation
    const float d = mx - mn;
    out.s = out.l < 0.5f ? d / (mx + mn) : d / (2 - mx - mn);
    // Counted in sixths of the turn from the largest channel: red at 0, green at 2, blue at 4. The
    // added 6 keeps the hue from going negative: (1, 0, 0.5) gives 5.5, which is 11/12 of the
    // turn.
    if (mx == c.r)
        out.h = (c.g - c.b) / d + (c.g < c.b ? 6 : 0);
    else if (mx == c.g)
        out.h = (c.b - c.r) / d + 2;
    else
        out.h = (c.r - c.g) / d + 4;
    out.h /= 6;
    return out;
}

// One channel of the colour: it rises from p to q over the first sixth, stays at q until half,
// falls back by two thirds and then rests at p. Callers shift t by at most a third, so one wrap is
// enough.
float hueToRgb(float p, float q, float t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0f / 6) return p + (q - p) * 6 * t;
    if (t < 0.5f) return q;
    if (t < 2.0f / 3) return p + (q - p) * (2.0f / 3 - t) * 6;
    return p;
}

Rgba fromHsl(const Hsl& c, float alpha) {
    if (c.s == 0) return {c.l, c.l, c.l, alpha};
    // p and q are the lowest and highest channel. Hue 1/12, saturation 1 and lightness 0.5 give q
    // = 1 and p = 0, and so (1, 0.5, 0) again.
    const float q = c.l < 0.5f ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
    const float p = 2 * c.l - q;
    return {hueToRgb(p, q, c.h + 1.0f / 3), hueToRgb(p, q, c.h), hueToRgb(p, q, c.h - 1.0f / 3),
            alpha};
}

// Runs fn(texel, mask, vertex colour, texture coordinate) for every pixel of a span.
template <class Fn>
void perPixel(const eng::FragmentSpan& span, eng::Color4B* out, Fn fn) {
    const bool hasMask = span.mask && span.mask->valid();
    for (int i = 0; i < span.count; ++i) {
        // Computed from i instead of summed up, so rounding errors do not grow along the span.
        const eng::Vec2 uv = span.texCoord + span.texCoordStep * float(i);
        const Rgba tex = toRgba(span.texture ? span.texture->sample(uv.x, uv.y)
                                             : eng::Color4B(255, 255, 255, 255));
        // Without a valid mask every channel reads 0, alpha too. The HSL mixes then show the
        // texture as it is, while a plain product with the mask turns fully transparent.
        const Rgba mask = hasMask ? toRgba(span.mask->sample(uv.x, uv.y)) : Rgba{};
        const Rgba vc{span.color.r + span.colorStep.r * i, span.color.g + span.colorStep.g * i,
                      span.color.b + span.colorStep.b * i, span.color.a + span.colorStep.a * i};
        out[i] = toBytes(fn(tex, mask, vc, uv));
    }
}

// The four HSL mixes: pick(texture HSL, mask HSL) gives the HSL to show.
template <class Pick>
KVShaderSource hslMix(Pick pick) {
    // pick is captured by copy, because the returned function outlives this call.
    return {[pick](const eng::FragmentSpan& span, eng::Color4B* out) {
                perPixel(span, out,
                         [&](const Rgba& tex, const Rgba& mask, const Rgba& vc, eng::Vec2) {
                             // Where the mask is fully transparent the texture passes unmixed.
                             // Elsewhere mask alpha does not weigh the mix, and the texture's
                             // alpha is kept.
                             if (mask.a == 0 || tex.a == 0) return times(vc, tex);
                             return times(vc, fromHsl(pick(toHsl(tex), toHsl(mask)), tex.a));
                         });
            },
            {"u_mask"}};
}

// The weighted box of the blurs around uv; `offsets` in texels, the same on both axes.
Rgba blurAt(const eng::FragmentSpan& span, eng::Vec2 uv, eng::Vec2 texel, float radius,
            const std::vector<float>& offsets) {
    Rgba sum;
    float total = 0;
    for (float y : offsets)
        for (float x : offsets) {
            // The weight falls off linearly to zero at radius on each axis, so offsets must stay
            // below radius. With radius 5 and offsets 0, 5/3 and 10/3 either way, an axis sums to
            // 15, and the middle sample weighs 25 of 225.
            const float w = (radius - std::fabs(x)) * (radius - std::fabs(y));
            const eng::Color4B c =
                span.texture ? span.texture->sample(uv.x + x * texel.x, uv.y + y * texel.y)
                             : eng::Color4B(255, 255, 255, 255);
            const Rgba t = toRgba(c);
            sum.r += w * t.r;
            sum.g += w * t.g;
            sum.b += w * t.b;
            sum.a += w * t.a;
            total += w;
        }
    // Radius 0 leaves a single sample of weight zero, which must not become the divisor.
    if (total <= 0) return {};
    return {sum.r / total, sum.g / total, sum.b / total, sum.a / total};
}

// -radius + step, -radius + 2 step ... while below radius (counted, so rounding
// never adds a sample at the far edge).
std::vector<float> blurOffsets(float radius, float step) {
    std::vector<float> out;
    // A step of zero or less would never reach the far edge.
    if (radius <= 0 || step <= 0) return {0};
    for (int k = 1;; ++k) {
        const float x = -radius + float(k) * step;
        // Radius 5 with step 5/3 gives -10/3, -5/3, 0, 5/3 and 10/3; the sixth value would be the
        // edge itself, and the small margin catches it despite rounding. The cap bounds the list
        // when the step is tiny, as blurAt takes the square of its length in samples.
        if (x >= radius - radius * 1e-5f || k > 4096) break;
        out.push_back(x);
    }
    // A step of twice the radius or more passes the edge at once, so the middle sample stands in.
    return out.empty() ? std::vector<float>{0} : out;
}

} // namespace

// A grey mask pixel has hue 0, so it turns a coloured texture pixel towards red.
KVShaderSource hue() {
    return hslMix([](const Hsl& t, const Hsl& m) { return Hsl{m.h, t.s, t.l}; });
}

// A grey texture pixel has hue 0, so a coloured mask makes it reddish.
KVShaderSource saturation() {
    return hslMix([](const Hsl& t, const Hsl& m) { return Hsl{t.h, m.s, t.l}; });
}

KVShaderSource luminosity() {
    return hslMix([](const Hsl& t, const Hsl& m) { return Hsl{t.h, t.s, m.l}; });
}

// A grey mask pixel takes all colour away but leaves the texture's lightness.
KVShaderSource color() {
    return hslMix([](const Hsl& t, const Hsl& m) { return Hsl{m.h, m.s, t.l}; });
}

KVShaderSource screen() {
    return {[](const eng::FragmentSpan& span, eng::Color4B* out) {
                perPixel(span, out,
                         [](const Rgba& tex, const Rgba& mask, const Rgba& vc, eng::Vec2) {
                             // Alpha is multiplied as well, so the mask can also fade the texture:
                             // 0.5 with 0.5 gives 0.25 in any channel.
                             return times(vc, times(tex, mask));
                         });
            },
            {"u_mask"}};
}

KVShaderSource multiply() {
    return {[](const eng::FragmentSpan& span, eng::Color4B* out) {
                perPixel(span, out,
                         [](const Rgba& tex, const Rgba& mask, const Rgba& vc, eng::Vec2) {
                             // Never darker than either input: 0.5 with 0.5 gives 0.75, and a
                             // black mask leaves the texture as it is. Alpha comes from the
                             // texture alone.
                             auto mix = [](float t, float m) { return 1 - (1 - t) * (1 - m); };
                             return times(vc, Rgba{mix(tex.r, mask.r), mix(tex.g, mask.g),
                                                   mix(tex.b, mask.b), tex.a});
                         });
            },
            {"u_mask"}};
}

KVShaderSource overlay() {
    return {[](const eng::FragmentSpan& span, eng::Color4B* out) {
                perPixel(span, out,
                         [](const Rgba& tex, const Rgba& mask, const Rgba& vc, eng::Vec2) {
                             // Both halves give m at t = 0.5, so there is no jump between them. A
                             // mask value of 0.5 changes nothing: t = 0.75 gives 1 - 2 * 0.25 *
                             // 0.5 = 0.75.
                             auto mix = [](float t, float m) {
                                 return t < 0.5f ? 2 * t * m : 1 - 2 * (1 - t) * (1 - m);
                             };
                             return times(vc, Rgba{mix(tex.r, mask.r), mix(tex.g, mask.g),
                                                   mix(tex.b, mask.b), tex.a});
                         });
            },
            {"u_mask"}};
}

KVShaderSource colorHsl() {
    return {[](const eng::FragmentSpan& span, eng::Color4B* out) {
                const eng::Uniforms* u = span.uniforms;
                const float sScale = u ? u->getFloat("s_scale", 1) : 1;
                const float lScale = u ? u->getFloat("l_scale", 1) : 1;
                const std::array<float, 4> c = u ? u->getVec4("c_mask") : std::array<float, 4>{};
                // Converted once, as it is the same for the whole span. Its hue replaces the
                // texture's, while saturation and lightness are multiplied: pure red has lightness
                // 0.5, so a texture lightness of 0.8 becomes 0.4 unless l_scale makes up for it.
                const Hsl m = toHsl({c[0], c[1], c[2], 1});
                perPixel(span, out, [&](const Rgba& tex, const Rgba&, const Rgba& vc, eng::Vec2) {
                    const Hsl t = toHsl(tex);
                    return times(vc, fromHsl({m.h, m.s * t.s * sScale, t.l * m.l * lScale}, tex.a));
                });
            },
            {"s_scale", "l_scale", "c_mask"}};
}

KVShaderSource blur() {
    return {[](const eng::FragmentSpan& span, eng::Color4B* out) {
                const eng::Uniforms* u = span.uniforms;
                // Used as the size of one texel in texture coordinates, since blurAt multiplies it
                // by offsets counted in texels.
                const eng::Vec2 texel = u ? u->getVec2("resolution") : eng::Vec2{};
                const float radius = u ? u->getFloat("blurRadius", 5) : 5;
                const float step = u ? u->getFloat("sampleStep", 5.0f / 3) : 5.0f / 3;
                // Built once per span. The defaults give 5 offsets, so 25 samples for each pixel.
                const std::vector<float> offsets = blurOffsets(radius, step);
                perPixel(span, out, [&](const Rgba&, const Rgba&, const Rgba& vc, eng::Vec2 uv) {
                    return times(vc, blurAt(span, uv, texel, radius, offsets));
                });
            },
            {"resolution", "blurRadius", "sampleNum", "sampleStep"}};
}

KVShaderSource blurQuick() {
    return {
        [](const eng::FragmentSpan& span, eng::Color4B* out) {
            const eng::Uniforms* u = span.uniforms;
            const eng::Vec2 texel = u ? u->getVec2("resolution") : eng::Vec2{};
            // The offsets blurOffsets would give for radius 5 and step 5/3, built only once. They
            // belong to the radius of 5 passed below; changing one without the other would upset
            // the weights.
            static const std::vector<float> offsets{-10.0f / 3, -5.0f / 3, 0, 5.0f / 3, 10.0f / 3};
            perPixel(span, out, [&](const Rgba&, const Rgba&, const Rgba& vc, eng::Vec2 uv) {
                return times(vc, blurAt(span, uv, texel, 5, offsets));
            });
        },
        {"resolution"}};
}

} // namespace kveffects
