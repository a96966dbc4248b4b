#include "engine/raster_kernels.h"

#include <algorithm>
#include <cstring>

namespace eng::raster {
namespace {

constexpr uint32_t kRb = 0x00FF00FFu;

// Two channels at once (bits 0-7 and 16-23) times a, divided by 255, rounded.
inline uint32_t mulPair(uint32_t rb, uint32_t a) {
    uint32_t t = rb * a + 0x00800080u;
    t = (t + ((t >> 8) & kRb)) >> 8;
    return t & kRb;
}

inline uint32_t mulByAlpha(uint32_t p, uint32_t a) {
    return mulPair(p & kRb, a) | (mulPair((p >> 8) & kRb, a) << 8);
}

// Per channel x + y, saturated at 255.
inline uint32_t addSaturate(uint32_t x, uint32_t y) {
    uint32_t rb = (x & kRb) + (y & kRb);
    rb |= 0x01000100u - ((rb >> 8) & kRb);
    rb &= kRb;
    uint32_t ag = ((x >> 8) & kRb) + ((y >> 8) & kRb);
    ag |= 0x01000100u - ((ag >> 8) & kRb);
    ag &= kRb;
    return rb | (ag << 8);
}

inline int clampInt(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

inline uint32_t nearestAt(const uint32_t* px, int stride, int x0, int x1m, int y0, int y1m,
                          int32_t u, int32_t v) {
    // A sample exactly on a texel border takes the texel before it.
    int tx = clampInt((u - 1) >> 16, x0, x1m);
    int ty = clampInt((v - 1) >> 16, y0, y1m);
    return px[ty * stride + tx];
}

inline uint32_t bilinearAt(const uint32_t* px, int stride, int x0, int x1m, int y0, int y1m,
                           int32_t u, int32_t v) {
    int32_t x = u - 0x8000, y = v - 0x8000;
    int ix = x >> 16, iy = y >> 16;
    // Seven bits of weight, widened to eight.
    uint32_t wx = ((uint32_t(x) >> 9) & 0x7F) << 1;
    uint32_t wy = ((uint32_t(y) >> 9) & 0x7F) << 1;
    int xa = clampInt(ix, x0, x1m), xb = clampInt(ix + 1, x0, x1m);
    int ya = clampInt(iy, y0, y1m), yb = clampInt(iy + 1, y0, y1m);
    uint32_t tl = px[ya * stride + xa], tr = px[ya * stride + xb];
    uint32_t bl = px[yb * stride + xa], br = px[yb * stride + xb];
    if (tl == tr && tl == bl && tl == br) return tl;
    uint32_t wtl = (256 - wx) * (256 - wy), wtr = wx * (256 - wy);
    uint32_t wbl = (256 - wx) * wy, wbr = wx * wy;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c = ((tl >> shift) & 0xFF) * wtl + ((tr >> shift) & 0xFF) * wtr +
                     ((bl >> shift) & 0xFF) * wbl + ((br >> shift) & 0xFF) * wbr;
        out |= (c >> 16) << shift;
    }
    return out;
}

// The factor of one channel (0-3: r, g, b, a) for source s and destination d.
inline uint32_t factor(uint32_t f, int ch, uint32_t s, uint32_t d) {
    uint32_t sc = (s >> (ch * 8)) & 0xFF, dc = (d >> (ch * 8)) & 0xFF;
    uint32_t sa = s >> 24, da = d >> 24;
    switch (f) {
    case gl::kZero:
        return 0;
    case gl::kOne:
        return 255;
    case gl::kSrcColor:
        return sc;
    case gl::kOneMinusSrcColor:
        return 255 - sc;
    case gl::kSrcAlpha:
        return sa;
    case gl::kOneMinusSrcAlpha:
        return 255 - sa;
    case gl::kDstAlpha:
        return da;
    case gl::kOneMinusDstAlpha:
        return 255 - da;
    case gl::kDstColor:
        return dc;
    case gl::kOneMinusDstColor:
        return 255 - dc;
    case gl::kSrcAlphaSaturate:
        return ch == 3 ? 255 : std::min(sa, 255 - da);
    default:
        return 255;
    }
}

uint32_t blendGeneric(uint32_t s, uint32_t d, const BlendSetup& b) {
    uint32_t out = 0;
    for (int ch = 0; ch < 4; ++ch) {
        int shift = ch * 8;
        uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        int r;
        switch (b.equation) {
        case BlendEquation::Min:
            r = int(std::min(sc, dc));
            break;
        case BlendEquation::Max:
            r = int(std::max(sc, dc));
            break;
        default: {
            int st = mulUn8(sc, factor(b.src, ch, s, d));
            int dt = mulUn8(dc, factor(b.dst, ch, s, d));
            r = b.equation == BlendEquation::Add        ? st + dt
                : b.equation == BlendEquation::Subtract ? st - dt
                                                        : dt - st;
            r = std::clamp(r, 0, 255);
        }
        }
        out |= uint32_t(r) << shift;
    }
    return out;
}

} // namespace

uint32_t mulPixel(uint32_t x, uint32_t y) {
    uint32_t rb = (x & 0xFF) * (y & 0xFF) | ((x & 0xFF0000) * ((y >> 16) & 0xFF));
    rb += 0x00800080u;
    rb = ((rb + ((rb >> 8) & kRb)) >> 8) & kRb;
    uint32_t ag = ((x >> 8) & 0xFF) * ((y >> 8) & 0xFF) | (((x >> 8) & 0xFF0000) * (y >> 24));
    ag += 0x00800080u;
    ag = ((ag + ((ag >> 8) & kRb)) >> 8) & kRb;
    return rb | (ag << 8);
}

uint32_t fetchNearest(const Sampler& s, int32_t x, int32_t y) {
    return nearestAt(s.pixels(), s.stridePixels(), s.clampX0(), s.clampX1() - 1, s.clampY0(),
                     s.clampY1() - 1, x, y);
}

uint32_t fetchBilinear(const Sampler& s, int32_t x, int32_t y) {
    return bilinearAt(s.pixels(), s.stridePixels(), s.clampX0(), s.clampX1() - 1, s.clampY0(),
                      s.clampY1() - 1, x, y);
}

void shadeStandard(const SpanShade& shade, int count, uint32_t* out) {
    const Sampler* t = shade.texture;
    if (t && t->valid()) {
        const uint32_t* px = t->pixels();
        const int stride = t->stridePixels();
        const int x0 = t->clampX0(), x1m = t->clampX1() - 1;
        const int y0 = t->clampY0(), y1m = t->clampY1() - 1;
        int32_t u = shade.u, v = shade.v;
        const int32_t du = shade.du, dv = shade.dv;
        if (shade.bilinear) {
            for (int i = 0; i < count; ++i, u += du, v += dv)
                out[i] = bilinearAt(px, stride, x0, x1m, y0, y1m, u, v);
        } else if (dv == 0) {
            // Rows of an upright picture: one texture row for the whole span.
            int ty = clampInt((v - 1) >> 16, y0, y1m);
            const uint32_t* line = px + ty * stride;
            for (int i = 0; i < count; ++i, u += du)
                out[i] = line[clampInt((u - 1) >> 16, x0, x1m)];
        } else {
            for (int i = 0; i < count; ++i, u += du, v += dv)
                out[i] = nearestAt(px, stride, x0, x1m, y0, y1m, u, v);
        }
    } else {
        std::fill(out, out + count, 0xFFFFFFFFu);
    }
    if (shade.constantColor) {
        if (shade.color == 0xFFFFFFFFu) return;
        if (shade.color == (shade.color >> 24) * 0x01010101u) {
            uint32_t a = shade.color >> 24; // white at an opacity: one factor for all channels
            for (int i = 0; i < count; ++i)
                out[i] = mulByAlpha(out[i], a);
            return;
        }
        for (int i = 0; i < count; ++i)
            out[i] = mulPixel(out[i], shade.color);
        return;
    }
    int32_t c[4] = {shade.c[0], shade.c[1], shade.c[2], shade.c[3]};
    for (int i = 0; i < count; ++i) {
        uint32_t vc = 0;
        for (int ch = 0; ch < 4; ++ch) {
            int32_t value = (c[ch] + 0x8000) >> 16;
            vc |= uint32_t(clampInt(value, 0, 255)) << (ch * 8);
            c[ch] += shade.dc[ch];
        }
        out[i] = mulPixel(out[i], vc);
    }
}

void standardSpan(const FragmentSpan& span, Color4B* out) {
    const auto* shade = static_cast<const SpanShade*>(span.detail);
    uint32_t buffer[256];
    SpanShade part = *shade;
    for (int done = 0; done < span.count;) {
        int n = std::min(256, span.count - done);
        shadeStandard(part, n, buffer);
        std::memcpy(out + done, buffer, size_t(n) * 4);
        done += n;
        part.u += part.du * n;
        part.v += part.dv * n;
        for (int ch = 0; ch < 4; ++ch)
            part.c[ch] += part.dc[ch] * n;
    }
}

BlendSetup BlendSetup::make(BlendFunc func, BlendEquation equation) {
    BlendSetup b;
    b.src = func.src;
    b.dst = func.dst;
    b.equation = equation;
    b.kind = Kind::Generic;
    if (equation != BlendEquation::Add) return b;
    if (func.src == gl::kOne && func.dst == gl::kOneMinusSrcAlpha)
        b.kind = Kind::Over;
    else if (func.src == gl::kZero && func.dst == gl::kOneMinusSrcAlpha)
        b.kind = Kind::OutReverse;
    else if (func.src == gl::kZero && func.dst == gl::kSrcAlpha)
        b.kind = Kind::InReverse;
    else if (func.src == gl::kOne && func.dst == gl::kZero)
        b.kind = Kind::Source;
    else if (func.src == gl::kOne && func.dst == gl::kOne)
        b.kind = Kind::Add;
    else if (func.src == gl::kZero && func.dst == gl::kOne)
        b.kind = Kind::NoChange;
    return b;
}

void blendSpan(uint32_t* dst, const uint32_t* src, int count, const BlendSetup& blend) {
    switch (blend.kind) {
    case BlendSetup::Kind::Over:
        for (int i = 0; i < count; ++i) {
            uint32_t s = src[i];
            uint32_t a = s >> 24;
            if (a == 255)
                dst[i] = s;
            else if (s != 0)
                dst[i] = addSaturate(s, mulByAlpha(dst[i], 255 - a));
        }
        return;
    case BlendSetup::Kind::OutReverse:
        for (int i = 0; i < count; ++i) {
            uint32_t a = src[i] >> 24;
            if (a != 0) dst[i] = mulByAlpha(dst[i], 255 - a);
        }
        return;
    case BlendSetup::Kind::InReverse:
        for (int i = 0; i < count; ++i) {
            uint32_t a = src[i] >> 24;
            if (a != 255) dst[i] = mulByAlpha(dst[i], a);
        }
        return;
    case BlendSetup::Kind::Source:
        std::memcpy(dst, src, size_t(count) * 4);
        return;
    case BlendSetup::Kind::Add:
        for (int i = 0; i < count; ++i)
            dst[i] = addSaturate(src[i], dst[i]);
        return;
    case BlendSetup::Kind::NoChange:
        return;
    case BlendSetup::Kind::Generic:
        for (int i = 0; i < count; ++i)
            dst[i] = blendGeneric(src[i], dst[i], blend);
        return;
    }
}

void stencilSpan(uint8_t* mask, const uint32_t* src, int count, uint8_t threshold,
                 bool everyPixel) {
    for (int i = 0; i < count; ++i)
        if (everyPixel || (src[i] >> 24) > threshold) mask[i] = 255;
}

Gradients Gradients::of(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
    Gradients g;
    double x1 = b.position.x - a.position.x, y1 = b.position.y - a.position.y;
    double x2 = c.position.x - a.position.x, y2 = c.position.y - a.position.y;
    double det = x1 * y2 - x2 * y1;
    g.origin[0] = a.position.x;
    g.origin[1] = a.position.y;
    if (std::fabs(det) < 1e-12) return g;
    const double va[6] = {a.u, a.v, a.color[0], a.color[1], a.color[2], a.color[3]};
    const double vb[6] = {b.u, b.v, b.color[0], b.color[1], b.color[2], b.color[3]};
    const double vc[6] = {c.u, c.v, c.color[0], c.color[1], c.color[2], c.color[3]};
    for (int i = 0; i < 6; ++i) {
        double d1 = vb[i] - va[i], d2 = vc[i] - va[i];
        g.value[i] = va[i];
        g.dx[i] = (d1 * y2 - d2 * y1) / det;
        g.dy[i] = (d2 * x1 - d1 * x2) / det;
    }
    g.valid = true;
    return g;
}

} // namespace eng::raster
