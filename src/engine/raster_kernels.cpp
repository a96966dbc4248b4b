/*
 * Produces spans of 32-bit pixels, alpha in the top byte, and blends them into a destination row.
 * shadeStandard fetches texels through fetchSpan and then multiplies them in place by the colour;
 * standardSpan runs it in pieces for a FragmentSpan; blendSpan merges a source span by the case
 * that BlendSetup::make chose beforehand. Loops with several widths run from wide to narrow, and
 * the index i carries over from one to the next, so a change to the rounding of one must be made
 * in the others too. Coordinates and varying colours are 16.16 fixed point.
 */
#include "engine/raster_kernels.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng::raster {
namespace {

// Selects channels 0 and 2 of a pixel; shifted right by 8, channels 1 and 3 fall under the same
// mask. The eight empty bits above each channel leave room for a product or a carry.
constexpr uint32_t kRb = 0x00FF00FFu;

// Two channels at once (bits 0-7 and 16-23) times a, divided by 255, rounded.
inline uint32_t mulPair(uint32_t rb, uint32_t a) {
    // Adding 0x80 and then the high byte divides by 255 with rounding: 200 * 128 = 25600, plus 128
    // is 25728, plus 100 is 25828, and >> 8 gives 100. The largest value, 65407, fits in 16 bits,
    // so the lower channel never spills into the upper one.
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
    // A channel that carried gets 0x100 - 1 = 0xFF ORed in, one that did not gets 0x100, which the
    // mask drops. So 200 + 100 = 0x12C becomes 0xFF, while 100 + 100 stays 200.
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

#if defined(__SSE2__)
// Four pixels at a time, in 16-bit lanes. Every step rounds exactly as the scalar
// code: (t * 257) >> 16 equals (t + (t >> 8)) >> 8 for every product plus 0x80.
namespace sse {

inline __m128i zero() {
    return _mm_setzero_si128();
}
inline __m128i lo(__m128i p) {
    return _mm_unpacklo_epi8(p, zero());
}
inline __m128i hi(__m128i p) {
    return _mm_unpackhi_epi8(p, zero());
}
inline __m128i pack(__m128i l, __m128i h) {
    return _mm_packus_epi16(l, h);
}
// Each pixel's alpha in all four of its lanes.
inline __m128i alpha(__m128i p16) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p16, 0xFF), 0xFF);
}
// The lanes hold 0 to 255, so flipping the low eight bits equals 255 - x.
inline __m128i invert(__m128i p16) {
    return _mm_xor_si128(p16, _mm_set1_epi16(0x00FF));
}
// a * b / 255, rounded.
inline __m128i mul(__m128i a, __m128i b) {
    // The largest sum, 255 * 255 + 128 = 65153, fits an unsigned 16-bit lane only, which is why
    // the high multiply below has to be the unsigned one.
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(0x0080));
    return _mm_mulhi_epu16(t, _mm_set1_epi16(0x0101));
}
inline __m128i load(const Word* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
// Mask 0x8888 keeps the comparison bits of bytes 3, 7, 11 and 15, the four alphas; the colour
// bytes do not matter.
inline bool allOpaque(__m128i s) {
    return (_mm_movemask_epi8(_mm_cmpeq_epi8(s, _mm_set1_epi32(-1))) & 0x8888) == 0x8888;
}
// Tests whole pixels, unlike alphasClear: a pixel with zero alpha but some colour does not count
// as clear.
inline bool allClear(__m128i s) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(s, zero())) == 0xFFFF;
}
inline bool alphasClear(__m128i s) {
    return (_mm_movemask_epi8(_mm_cmpeq_epi8(s, zero())) & 0x8888) == 0x8888;
}

} // namespace sse
#endif

// x1m and y1m are the last texel, inclusive. Coordinate 0x20000 gives texel 1 and 0x20001 gives
// texel 2; coordinate 0 gives -1, which the clamp brings back to x0. The subtraction is unsigned
// so that the lowest int32_t wraps instead of overflowing.
inline uint32_t nearestAt(const uint32_t* px, int stride, int x0, int x1m, int y0, int y1m,
                          int32_t u, int32_t v) {
    // A sample exactly on a texel border takes the texel before it.
    int tx = clampInt(int32_t(uint32_t(u) - 1) >> 16, x0, x1m);
    int ty = clampInt(int32_t(uint32_t(v) - 1) >> 16, y0, y1m);
    return px[ty * stride + tx];
}

inline uint32_t bilinearAt(const uint32_t* px, int stride, int x0, int x1m, int y0, int y1m,
                           int32_t u, int32_t v) {
    // Texel centres lie at halves, so half a texel is taken off first. For u = 0x1C000 (1.75) x is
    // 0x14000: ix is 1 and wx is 64 of 256, a quarter of the way from texel 1 to texel 2.
    int32_t x = int32_t(uint32_t(u) - 0x8000), y = int32_t(uint32_t(v) - 0x8000);
    int ix = x >> 16, iy = y >> 16;
    // Seven bits of weight, widened to eight.
    uint32_t wx = ((uint32_t(x) >> 9) & 0x7F) << 1;
    uint32_t wy = ((uint32_t(y) >> 9) & 0x7F) << 1;
    // Both neighbours are clamped separately, so at the window's border the edge texel blends with
    // itself and nothing outside the window is read.
    int xa = clampInt(ix, x0, x1m), xb = clampInt(ix + 1, x0, x1m);
    int ya = clampInt(iy, y0, y1m), yb = clampInt(iy + 1, y0, y1m);
    uint32_t tl = px[ya * stride + xa], tr = px[ya * stride + xb];
    uint32_t bl = px[yb * stride + xa], br = px[yb * stride + xb];
    // The weights add up to exactly one, so four equal texels would give the same value anyway;
    // flat areas skip the arithmetic.
    if (tl == tr && tl == bl && tl == br) return tl;
#if defined(__SSE2__)
    // Seven-bit weights: down first (exact in 16 bits), then across, then >> 14.
    const int w7x = int(wx >> 1), w7y = int(wy >> 1);
    __m128i top =
        sse::lo(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(tl)), _mm_cvtsi32_si128(int(tr))));
    __m128i bottom =
        sse::lo(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(bl)), _mm_cvtsi32_si128(int(br))));
    // At most 255 * 128 = 32640, which stays positive in the signed 16-bit lanes that the
    // multiply-add below reads.
    __m128i down = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(128 - w7y))),
                                 _mm_mullo_epi16(bottom, _mm_set1_epi16(short(w7y))));
    // Puts each channel of the left column beside the same channel of the right one, so that one
    // multiply-add yields left * (128 - w7x) + right * w7x.
    __m128i pairs = _mm_unpacklo_epi16(down, _mm_srli_si128(down, 8));
    __m128i h = _mm_madd_epi16(pairs, _mm_set1_epi32((w7x << 16) | (128 - w7x)));
    h = _mm_srli_epi32(h, 14);
    h = _mm_packs_epi32(h, h);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(h, h)));
#else
    // These weights are four times the seven-bit products and sum to 65536, so the shift by 16
    // truncates to the same result as the shift by 14 in the SSE2 branch.
    uint32_t wtl = (256 - wx) * (256 - wy), wtr = wx * (256 - wy);
    uint32_t wbl = (256 - wx) * wy, wbr = wx * wy;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c = ((tl >> shift) & 0xFF) * wtl + ((tr >> shift) & 0xFF) * wtr +
                     ((bl >> shift) & 0xFF) * wbl + ((br >> shift) & 0xFF) * wbr;
        out |= (c >> 16) << shift;
    }
    return out;
#endif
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
    // Colour channels take the smaller of the source alpha and the room left in the destination
    // alpha; the alpha channel itself takes one.
    case gl::kSrcAlphaSaturate:
        return ch == 3 ? 255 : std::min(sa, 255 - da);
    default:
        return 255;
    }
}

// Works for any equation and factors, one channel at a time. Min and Max ignore the factors. In
// the other equations each product is rounded on its own before the sum or difference is clamped
// to 0..255. The result gathers in out, so the factors of later channels still see the old
// destination.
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

// Multiplies channel by channel with the rounding of mulPair, but with a separate factor for each
// channel. A factor of 255 leaves its channel unchanged.
uint32_t mulPixel(uint32_t x, uint32_t y) {
    uint32_t rb = (x & 0xFF) * (y & 0xFF) | ((x & 0xFF0000) * ((y >> 16) & 0xFF));
    rb += 0x00800080u;
    rb = ((rb + ((rb >> 8) & kRb)) >> 8) & kRb;
    uint32_t ag = ((x >> 8) & 0xFF) * ((y >> 8) & 0xFF) | (((x >> 8) & 0xFF0000) * (y >> 24));
    ag += 0x00800080u;
    ag = ((ag + ((ag >> 8) & kRb)) >> 8) & kRb;
    return rb | (ag << 8);
}

// The sampler's upper clamps are exclusive while nearestAt wants the last texel itself, hence the
// - 1; fetchBilinear does the same.
uint32_t fetchNearest(const Sampler& s, int32_t x, int32_t y) {
    return nearestAt(s.pixels(), s.stridePixels(), s.clampX0(), s.clampX1() - 1, s.clampY0(),
                     s.clampY1() - 1, x, y);
}

uint32_t fetchBilinear(const Sampler& s, int32_t x, int32_t y) {
    return bilinearAt(s.pixels(), s.stridePixels(), s.clampX0(), s.clampX1() - 1, s.clampY0(),
                      s.clampY1() - 1, x, y);
}

namespace {
bool g_wideEnabled = true;
// Asked once during static initialisation. Until that has run the flag reads as false, so earlier
// callers get the narrow loops.
const bool g_wideAvailable = __builtin_cpu_supports("avx2");
} // namespace

void setWideKernelsEnabled(bool enabled) {
    g_wideEnabled = enabled;
}
// Both flags must hold: enabling the wide kernels on a processor without AVX2 changes nothing.
bool wideKernelsActive() {
    return g_wideEnabled && g_wideAvailable;
}

void fetchSpan(const TexelWindow& w, bool bilinear, uint32_t u, uint32_t v, uint32_t du,
               uint32_t dv, int count, Word* out) {
    int i = 0;
    if (count >= 8 && wideKernelsActive()) {
        // Rounded down to a multiple of eight: of 21 pixels, 16 are done here and 5 are left for
        // the code below.
        const int wide = count & ~7;
        if (bilinear)
            avx2::fetchBilinear(w, u, v, du, dv, wide, out);
        else
            avx2::fetchNearest(w, u, v, du, dv, wide, out);
        i = wide;
        // Moves the coordinates past the finished pixels. Unsigned arithmetic makes a large step
        // wrap, where signed overflow would be undefined.
        u += du * uint32_t(wide);
        v += dv * uint32_t(wide);
    }
    if (bilinear && i < count && wideKernelsActive()) {
        // The last few pixels as a block of eight: each pixel's sum depends on its
        // own coordinates only, and reads past the span stay inside the window.
        Word block[8];
        avx2::fetchBilinear(w, u, v, du, dv, 8, block);
        // At most seven pixels remain here, whether count was below eight or the wide loop ran
        // first. Only those are copied, since out need not have room for eight.
        std::memcpy(out + i, block, size_t(count - i) * sizeof(Word));
        return;
    }
    if (bilinear) {
        for (; i < count; ++i, u += du, v += dv)
            out[i] =
                bilinearAt(w.pixels, w.stride, w.x0, w.x1m, w.y0, w.y1m, int32_t(u), int32_t(v));
    } else if (dv == 0) {
        // Rows of an upright picture: one texture row for the whole span.
        const uint32_t* line = w.pixels + clampInt(int32_t(v - 1) >> 16, w.y0, w.y1m) * w.stride;
        for (; i < count; ++i, u += du)
            out[i] = line[clampInt(int32_t(u - 1) >> 16, w.x0, w.x1m)];
    } else {
        for (; i < count; ++i, u += du, v += dv)
            out[i] =
                nearestAt(w.pixels, w.stride, w.x0, w.x1m, w.y0, w.y1m, int32_t(u), int32_t(v));
    }
}

// Writes the texels to out first and then multiplies out in place, so the fetch has to come before
// either colour path. The colour is either one constant for the span or a start value c with a
// step dc per pixel.
void shadeStandard(const SpanShade& shade, int count, Word* out) {
    const Sampler* t = shade.texture;
    if (t && t->valid()) {
        const TexelWindow w{t->pixels(),      t->stridePixels(), t->clampX0(),
                            t->clampX1() - 1, t->clampY0(),      t->clampY1() - 1};
        fetchSpan(w, shade.bilinear, uint32_t(shade.u), uint32_t(shade.v), uint32_t(shade.du),
                  uint32_t(shade.dv), count, out);
    } else {
        // White is the neutral factor: without a valid texture the multiplication below leaves
        // just the colour.
        std::fill(out, out + count, 0xFFFFFFFFu);
    }
    if (shade.constantColor) {
        if (shade.color == 0xFFFFFFFFu) return;
        int i = 0;
        if (count >= 8 && wideKernelsActive()) {
            i = count & ~7;
            avx2::modulate(out, shade.color, i);
        }
#if defined(__SSE2__)
        const __m128i c = sse::lo(_mm_set1_epi32(int(shade.color)));
        for (; i + 4 <= count; i += 4) {
            __m128i t = sse::load(out + i);
            sse::store(out + i, sse::pack(sse::mul(sse::lo(t), c), sse::mul(sse::hi(t), c)));
        }
#endif
        for (; i < count; ++i)
            out[i] = mulPixel(out[i], shade.color);
        return;
    }
#if defined(__SSE2__)
    // r, g, b, a in 16.16 for four pixels at once, each rounded and clamped to 0..255.
    const __m128i dc = _mm_setr_epi32(shade.dc[0], shade.dc[1], shade.dc[2], shade.dc[3]);
    const __m128i dc4 = _mm_slli_epi32(dc, 2);
    const __m128i half = _mm_set1_epi32(0x8000);
    const __m128i top = _mm_set1_epi16(255);
    int i = 0;
    // The colour at the first pixel the narrower loops handle. It moves on by i steps after the
    // wide kernel, which itself starts from the unmoved shade.c.
    int32_t first[4] = {shade.c[0], shade.c[1], shade.c[2], shade.c[3]};
    if (count >= 8 && wideKernelsActive()) {
        i = count & ~7;
        avx2::modulateVarying(out, shade.c, shade.dc, i);
        for (int ch = 0; ch < 4; ++ch)
            first[ch] = int32_t(uint32_t(first[ch]) + uint32_t(shade.dc[ch]) * uint32_t(i));
    }
    // One register per pixel, four channels in each: c0 to c3 are four neighbouring pixels, and
    // each then advances by dc4, four steps at once.
    __m128i c0 = _mm_setr_epi32(first[0], first[1], first[2], first[3]);
    __m128i c1 = _mm_add_epi32(c0, dc), c2 = _mm_add_epi32(c1, dc), c3 = _mm_add_epi32(c2, dc);
    // Takes two pixels and returns their eight channels in 16-bit lanes. 127.5 is 0x7F8000; adding
    // 0x8000 and shifting gives 128. The signed pack saturates, so a far too large value ends at
    // 255 instead of wrapping.
    auto colours = [&](__m128i a, __m128i b) {
        __m128i v = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(a, half), 16),
                                    _mm_srai_epi32(_mm_add_epi32(b, half), 16));
        return _mm_min_epi16(_mm_max_epi16(v, sse::zero()), top);
    };
    for (; i + 4 <= count; i += 4) {
        __m128i t = sse::load(out + i);
        sse::store(out + i, sse::pack(sse::mul(sse::lo(t), colours(c0, c1)),
                                      sse::mul(sse::hi(t), colours(c2, c3))));
        c0 = _mm_add_epi32(c0, dc4), c1 = _mm_add_epi32(c1, dc4);
        c2 = _mm_add_epi32(c2, dc4), c3 = _mm_add_epi32(c3, dc4);
    }
    for (; i < count; ++i) {
        // The same pixel fills both halves; only the lowest 32 bits are used.
        __m128i v = colours(c0, c0);
        out[i] = mulPixel(out[i], uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v))));
        c0 = _mm_add_epi32(c0, dc);
    }
#else
    // Kept unsigned so that stepping wraps; the cast back to signed before the shift lets negative
    // values clamp to 0.
    uint32_t c[4] = {uint32_t(shade.c[0]), uint32_t(shade.c[1]), uint32_t(shade.c[2]),
                     uint32_t(shade.c[3])};
    for (int i = 0; i < count; ++i) {
        uint32_t vc = 0;
        for (int ch = 0; ch < 4; ++ch) {
            int32_t value = int32_t(c[ch] + 0x8000) >> 16;
            vc |= uint32_t(clampInt(value, 0, 255)) << (ch * 8);
            c[ch] += uint32_t(shade.dc[ch]);
        }
        out[i] = mulPixel(out[i], vc);
    }
#endif
}

// Replaces red, green and blue by their weighted grey in place and keeps alpha. The SSE2 loop
// takes four pixels at a time with the same weights and rounding as the scalar loop, which
// finishes the rest.
void grayscaleSpan(uint8_t* rgba, int count) {
    // 0.299, 0.587 and 0.114 in 16-bit fixed point (they sum to one exactly).
    int i = 0;
#if defined(__SSE2__)
    const __m128i rbMask = _mm_set1_epi32(0x00FF00FF);
    const __m128i wRb = _mm_set1_epi32(7471 << 16 | 19595); // red and blue weights
    // The full weight 38470 does not fit a signed 16-bit lane, whose limit is 32767. Half of it
    // does, and the shift left by 1 after the multiply-add restores it exactly.
    const __m128i wG = _mm_set1_epi32(19235);               // half the green weight
    const __m128i half = _mm_set1_epi32(32768);
    for (; i + 4 <= count; i += 4) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + i * 4));
        __m128i sum = _mm_add_epi32(
            _mm_madd_epi16(_mm_and_si128(p, rbMask), wRb),
            _mm_slli_epi32(
                _mm_madd_epi16(_mm_and_si128(_mm_srli_epi32(p, 8), _mm_set1_epi32(0xFF)), wG), 1));
        __m128i grey = _mm_srli_epi32(_mm_add_epi32(sum, half), 16);
        // Copies the grey into the three lower bytes and puts the original alpha back on top.
        __m128i out = _mm_or_si128(
            _mm_or_si128(grey, _mm_slli_epi32(grey, 8)),
            _mm_or_si128(_mm_slli_epi32(grey, 16), _mm_slli_epi32(_mm_srli_epi32(p, 24), 24)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba + i * 4), out);
    }
#endif
    for (; i < count; ++i) {
        uint8_t* p = rgba + i * 4;
        auto grey = uint8_t((19595u * p[0] + 38470u * p[1] + 7471u * p[2] + 32768u) >> 16);
        p[0] = p[1] = p[2] = grey;
    }
}

// span.detail must point to a SpanShade. The span is shaded in pieces of up to 256 pixels, so 600
// pixels go as 256, 256 and 88. When out is not aligned for 32-bit writes, each piece is shaded in
// the local buffer and copied over.
void standardSpan(const FragmentSpan& span, Color4B* out) {
    const auto* shade = static_cast<const SpanShade*>(span.detail);
    const bool aligned = reinterpret_cast<uintptr_t>(out) % alignof(uint32_t) == 0;
    alignas(16) uint32_t buffer[256];
    // A local copy, because its start values move forward after each piece while the caller's
    // shade stays as it was.
    SpanShade part = *shade;
    for (int done = 0; done < span.count;) {
        const int n = std::min(256, span.count - done);
        if (aligned) {
            shadeStandard(part, n, reinterpret_cast<Word*>(out + done));
        } else {
            shadeStandard(part, n, buffer);
            std::memcpy(out + done, buffer, size_t(n) * 4);
        }
        done += n;
        // Steps the start values by n pixels, so the next piece continues exactly where this one
        // ended; unsigned arithmetic again lets them wrap.
        part.u = int32_t(uint32_t(part.u) + uint32_t(part.du) * uint32_t(n));
        part.v = int32_t(uint32_t(part.v) + uint32_t(part.dv) * uint32_t(n));
        for (int ch = 0; ch < 4; ++ch)
            part.c[ch] = int32_t(uint32_t(part.c[ch]) + uint32_t(part.dc[ch]) * uint32_t(n));
    }
}

// Recognises the factor pairs for which blendSpan has its own loop. They are valid for the Add
// equation only, so any other equation, and any pair not listed, stays Generic.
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

// The result for each pixel replaces dst in place. i counts the pixels already done, and the
// scalar loop of each case finishes what the vector loops leave.
void blendSpan(uint32_t* dst, const Word* src, int count, const BlendSetup& blend) {
    int i = 0;
    switch (blend.kind) {
    case BlendSetup::Kind::Over:
        if (count >= 8 && wideKernelsActive()) {
            i = count & ~7;
            avx2::over(dst, src, i);
        }
#if defined(__SSE2__)
        for (; i + 4 <= count; i += 4) {
            __m128i s = sse::load(src + i);
            if (sse::allOpaque(s)) {
                sse::store(dst + i, s);
                continue;
            }
            // The whole pixel must be zero, since a source with zero alpha still adds its colour
            // in this mode.
            if (sse::allClear(s)) continue;
            __m128i d = sse::load(dst + i);
            __m128i dl = sse::mul(sse::lo(d), sse::invert(sse::alpha(sse::lo(s))));
            __m128i dh = sse::mul(sse::hi(d), sse::invert(sse::alpha(sse::hi(s))));
            sse::store(dst + i, _mm_adds_epu8(s, sse::pack(dl, dh)));
        }
#endif
        // Source plus destination times (255 - alpha) / 255. With alpha 128, source channel 100
        // and destination 200, the destination part is 200 * 127 / 255, rounded to 100, and the
        // sum is 200. Opaque and all-zero pixels are shortcuts with the same result as the
        // arithmetic.
        for (; i < count; ++i) {
            uint32_t s = src[i];
            uint32_t a = s >> 24;
            if (a == 255)
                dst[i] = s;
            else if (s != 0)
                dst[i] = addSaturate(s, mulByAlpha(dst[i], 255 - a));
        }
        return;
    // The source factor is zero, so only the source's alpha counts: 0 keeps the destination and
    // 255 clears it.
    case BlendSetup::Kind::OutReverse:
#if defined(__SSE2__)
        for (; i + 4 <= count; i += 4) {
            __m128i s = sse::load(src + i);
            if (sse::alphasClear(s)) continue;
            __m128i d = sse::load(dst + i);
            sse::store(dst + i,
                       sse::pack(sse::mul(sse::lo(d), sse::invert(sse::alpha(sse::lo(s)))),
                                 sse::mul(sse::hi(d), sse::invert(sse::alpha(sse::hi(s))))));
        }
#endif
        for (; i < count; ++i) {
            uint32_t a = src[i] >> 24;
            if (a != 0) dst[i] = mulByAlpha(dst[i], 255 - a);
        }
        return;
    // The mirror case: the destination is scaled by the source's alpha, so 255 keeps it and 0
    // clears it.
    case BlendSetup::Kind::InReverse:
#if defined(__SSE2__)
        for (; i + 4 <= count; i += 4) {
            __m128i s = sse::load(src + i);
            if (sse::allOpaque(s)) continue;
            __m128i d = sse::load(dst + i);
            sse::store(dst + i, sse::pack(sse::mul(sse::lo(d), sse::alpha(sse::lo(s))),
                                          sse::mul(sse::hi(d), sse::alpha(sse::hi(s)))));
        }
#endif
        for (; i < count; ++i) {
            uint32_t a = src[i] >> 24;
            if (a != 255) dst[i] = mulByAlpha(dst[i], a);
        }
        return;
    // A plain copy, so the two spans must not overlap.
    case BlendSetup::Kind::Source:
        std::memcpy(dst, src, size_t(count) * 4);
        return;
    case BlendSetup::Kind::Add:
#if defined(__SSE2__)
        for (; i + 4 <= count; i += 4)
            sse::store(dst + i, _mm_adds_epu8(sse::load(src + i), sse::load(dst + i)));
#endif
        // All four channels saturate, alpha included, as with the byte-wise add above.
        for (; i < count; ++i)
            dst[i] = addSaturate(src[i], dst[i]);
        return;
    case BlendSetup::Kind::NoChange:
        return;
    case BlendSetup::Kind::Generic:
        for (; i < count; ++i)
            dst[i] = blendGeneric(src[i], dst[i], blend);
        return;
    }
}

// Only ever sets entries to 255 and never clears one, so several spans drawn into one mask add up
// to their union. The comparison is strict: threshold 0 lets alpha 1 pass but not 0, and threshold
// 255 lets nothing pass unless everyPixel is set.
void stencilSpan(uint8_t* mask, const Word* src, int count, uint8_t threshold, bool everyPixel) {
    for (int i = 0; i < count; ++i)
        if (everyPixel || (src[i] >> 24) > threshold) mask[i] = 255;
}

// Finds how u, v and the four colour channels change per unit of x and y across the triangle. With
// a = (0, 0), b = (4, 0), c = (0, 2) and u of 0, 8 and 6, det is 8, dx is (8 * 2 - 6 * 0) / 8 = 2
// and dy is (6 * 4 - 8 * 0) / 8 = 3. Either winding works, as the sign of det cancels out.
Gradients Gradients::of(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
    Gradients g;
    double x1 = b.position.x - a.position.x, y1 = b.position.y - a.position.y;
    double x2 = c.position.x - a.position.x, y2 = c.position.y - a.position.y;
    double det = x1 * y2 - x2 * y1;
    // The values are relative to corner a: at a point, value + dx * (x - origin[0]) + dy * (y -
    // origin[1]).
    g.origin[0] = a.position.x;
    g.origin[1] = a.position.y;
    // Corners on one line, or nearly so, have no usable slope and would divide by about zero; this
    // returns before valid is set to true.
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
