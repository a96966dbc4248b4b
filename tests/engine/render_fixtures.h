#pragma once
// Small helpers for the renderer tests: textures from functions, quads for
// rectangles, and a reference blend computed independently of the backend.
#include "engine/blend.h"
#include "engine/image.h"
#include "engine/ref.h"
#include "engine/render_command.h"
#include "engine/render_target.h"
#include "engine/renderer.h"
#include "engine/texture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace eng {
// Readable colours in test failures.
inline void PrintTo(const Color4B& c, std::ostream* os) {
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
} // namespace eng

namespace rendertest {

using eng::Color4B;

inline eng::RefPtr<eng::Texture> texture(int w, int h, std::function<Color4B(int x, int y)> fn,
                                         eng::TextureFilter filter = eng::TextureFilter::Nearest) {
    eng::Image image(w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, fn(x, y));
    eng::RefPtr<eng::Texture> t = eng::Texture::create(std::move(image));
    t->setFilter(filter);
    return t;
}

inline eng::RefPtr<eng::Texture> solidTexture(int w, int h, Color4B c) {
    return texture(w, h, [c](int, int) { return c; });
}

// A quad over a rectangle in node space (y up), showing the whole texture upright:
// the top edge shows the first stored row.
inline eng::Quad quad(float x, float y, float w, float h, Color4B color = {255, 255, 255, 255},
                      float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    eng::Quad q;
    q.tl = {{x, y + h}, {u0, v0}, color};
    q.bl = {{x, y}, {u0, v1}, color};
    q.tr = {{x + w, y + h}, {u1, v0}, color};
    q.br = {{x + w, y}, {u1, v1}, color};
    return q;
}

inline eng::DrawState state(eng::Texture* t,
                            eng::BlendFunc blend = eng::BlendFunc::premultipliedAlpha()) {
    eng::DrawState s;
    s.texture = t;
    s.blend = blend;
    return s;
}

// x * f / 255 rounded to nearest, in floating point.
inline int term(int x, int f) {
    return int(std::lround(x * f / 255.0));
}

inline int factor(uint32_t f, int ch, Color4B s, Color4B d) {
    const int sc[4] = {s.r, s.g, s.b, s.a}, dc[4] = {d.r, d.g, d.b, d.a};
    switch (f) {
    case eng::gl::kZero:
        return 0;
    case eng::gl::kOne:
        return 255;
    case eng::gl::kSrcColor:
        return sc[ch];
    case eng::gl::kOneMinusSrcColor:
        return 255 - sc[ch];
    case eng::gl::kSrcAlpha:
        return s.a;
    case eng::gl::kOneMinusSrcAlpha:
        return 255 - s.a;
    case eng::gl::kDstAlpha:
        return d.a;
    case eng::gl::kOneMinusDstAlpha:
        return 255 - d.a;
    case eng::gl::kDstColor:
        return dc[ch];
    case eng::gl::kOneMinusDstColor:
        return 255 - dc[ch];
    }
    return -1;
}

// What blending one source colour onto one destination colour must give.
inline Color4B blendReference(Color4B s, Color4B d, eng::BlendFunc f,
                              eng::BlendEquation eq = eng::BlendEquation::Add) {
    const int sc[4] = {s.r, s.g, s.b, s.a}, dc[4] = {d.r, d.g, d.b, d.a};
    int out[4];
    for (int ch = 0; ch < 4; ++ch) {
        int st = term(sc[ch], factor(f.src, ch, s, d)), dt = term(dc[ch], factor(f.dst, ch, s, d));
        int r = 0;
        switch (eq) {
        case eng::BlendEquation::Add:
            r = st + dt;
            break;
        case eng::BlendEquation::Subtract:
            r = st - dt;
            break;
        case eng::BlendEquation::ReverseSubtract:
            r = dt - st;
            break;
        case eng::BlendEquation::Min:
            r = std::min(sc[ch], dc[ch]);
            break;
        case eng::BlendEquation::Max:
            r = std::max(sc[ch], dc[ch]);
            break;
        }
        out[ch] = std::clamp(r, 0, 255);
    }
    return {uint8_t(out[0]), uint8_t(out[1]), uint8_t(out[2]), uint8_t(out[3])};
}

// The vertex colour times a texel, as the engine colours a draw.
inline Color4B modulate(Color4B t, Color4B c) {
    return {uint8_t(term(t.r, c.r)), uint8_t(term(t.g, c.g)), uint8_t(term(t.b, c.b)),
            uint8_t(term(t.a, c.a))};
}

inline std::string show(Color4B c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ", " + std::to_string(c.a) + ")";
}

// Runs one target through the renderer: clear, the commands `fill` adds, end, flush.
inline void render(eng::Renderer& renderer, eng::RenderTarget* target,
                   const std::function<void(eng::Renderer&)>& fill,
                   eng::Color4F clear = {0, 0, 0, 0}) {
    renderer.beginWithClear(target, clear);
    fill(renderer);
    renderer.end();
    renderer.flush();
}

} // namespace rendertest
