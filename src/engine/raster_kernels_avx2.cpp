// Eight pixels at a time where the processor has AVX2. Same arithmetic as the
// scalar kernels in raster_kernels.cpp, lane for lane, so the bytes are the same.
#include "engine/raster_kernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#define ENG_AVX2 __attribute__((target("avx2")))

namespace eng::raster::avx2 {
namespace {

struct Lanes {
    __m256i u, v, du8, dv8;
};

ENG_AVX2 inline Lanes start(uint32_t u, uint32_t v, uint32_t du, uint32_t dv) {
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    Lanes l;
    l.u = _mm256_add_epi32(_mm256_set1_epi32(int(u)),
                           _mm256_mullo_epi32(step, _mm256_set1_epi32(int(du))));
    l.v = _mm256_add_epi32(_mm256_set1_epi32(int(v)),
                           _mm256_mullo_epi32(step, _mm256_set1_epi32(int(dv))));
    l.du8 = _mm256_set1_epi32(int(du * 8));
    l.dv8 = _mm256_set1_epi32(int(dv * 8));
    return l;
}

ENG_AVX2 inline __m256i clamp(__m256i v, __m256i lo, __m256i hi) {
    return _mm256_min_epi32(_mm256_max_epi32(v, lo), hi);
}

// top * 128 + (bottom - top) * wy: top * (128 - wy) + bottom * wy, exact in 16 bits.
ENG_AVX2 inline __m256i down(__m256i top, __m256i bottom, __m256i wy2) {
    return _mm256_add_epi16(_mm256_slli_epi16(top, 7),
                            _mm256_mullo_epi16(_mm256_sub_epi16(bottom, top), wy2));
}

// left * (128 - wx) + right * wx in 32 bits, >> 14, back to two channels per lane.
ENG_AVX2 inline __m256i across(__m256i left, __m256i right, __m256i wlo, __m256i whi) {
    __m256i a = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(left, right), wlo), 14);
    __m256i b = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(left, right), whi), 14);
    return _mm256_packs_epi32(a, b);
}

ENG_AVX2 void fetchBilinearSingle(const TexelWindow& w, uint32_t u, uint32_t v, uint32_t du,
                                  uint32_t dv, int count, Word* out) {
    Lanes l = start(u, v, du, dv);
    const __m256i half = _mm256_set1_epi32(0x8000);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i seven = _mm256_set1_epi32(0x7F);
    const __m256i w128 = _mm256_set1_epi32(128);
    const __m256i rbMask = _mm256_set1_epi32(0x00FF00FF);
    const __m256i x0 = _mm256_set1_epi32(w.x0), x1 = _mm256_set1_epi32(w.x1m);
    const __m256i y0 = _mm256_set1_epi32(w.y0), y1 = _mm256_set1_epi32(w.y1m);
    const __m256i stride = _mm256_set1_epi32(w.stride);
    const int* base = reinterpret_cast<const int*>(w.pixels);
    for (int i = 0; i < count; i += 8) {
        __m256i x = _mm256_sub_epi32(l.u, half), y = _mm256_sub_epi32(l.v, half);
        __m256i ix = _mm256_srai_epi32(x, 16), iy = _mm256_srai_epi32(y, 16);
        __m256i wx = _mm256_and_si256(_mm256_srli_epi32(x, 9), seven);
        __m256i wy = _mm256_and_si256(_mm256_srli_epi32(y, 9), seven);
        __m256i xa = clamp(ix, x0, x1), xb = clamp(_mm256_add_epi32(ix, one), x0, x1);
        __m256i ra = _mm256_mullo_epi32(clamp(iy, y0, y1), stride);
        __m256i rb = _mm256_mullo_epi32(clamp(_mm256_add_epi32(iy, one), y0, y1), stride);
        __m256i tl = _mm256_i32gather_epi32(base, _mm256_add_epi32(ra, xa), 4);
        __m256i tr = _mm256_i32gather_epi32(base, _mm256_add_epi32(ra, xb), 4);
        __m256i bl = _mm256_i32gather_epi32(base, _mm256_add_epi32(rb, xa), 4);
        __m256i br = _mm256_i32gather_epi32(base, _mm256_add_epi32(rb, xb), 4);
        const __m256i wy2 = _mm256_or_si256(wy, _mm256_slli_epi32(wy, 16));
        __m256i lRb = down(_mm256_and_si256(tl, rbMask), _mm256_and_si256(bl, rbMask), wy2);
        __m256i rRb = down(_mm256_and_si256(tr, rbMask), _mm256_and_si256(br, rbMask), wy2);
        __m256i lAg = down(_mm256_and_si256(_mm256_srli_epi32(tl, 8), rbMask),
                           _mm256_and_si256(_mm256_srli_epi32(bl, 8), rbMask), wy2);
        __m256i rAg = down(_mm256_and_si256(_mm256_srli_epi32(tr, 8), rbMask),
                           _mm256_and_si256(_mm256_srli_epi32(br, 8), rbMask), wy2);
        const __m256i wpair =
            _mm256_or_si256(_mm256_sub_epi32(w128, wx), _mm256_slli_epi32(wx, 16));
        const __m256i wlo = _mm256_unpacklo_epi32(wpair, wpair);
        const __m256i whi = _mm256_unpackhi_epi32(wpair, wpair);
        __m256i rbOut = across(lRb, rRb, wlo, whi), agOut = across(lAg, rAg, wlo, whi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_or_si256(rbOut, _mm256_slli_epi32(agOut, 8)));
        l.u = _mm256_add_epi32(l.u, l.du8);
        l.v = _mm256_add_epi32(l.v, l.dv8);
    }
}

// Four texel pairs (texels at[k] and at[k] + 1) in one register.
ENG_AVX2 inline __m256i pairs(const uint32_t* texels, const int32_t* at) {
    auto pair = [texels](int32_t k) {
        long long v;
        std::memcpy(&v, texels + k, 8);
        return v;
    };
    __m128i a = _mm_set_epi64x(pair(at[1]), pair(at[0]));
    __m128i b = _mm_set_epi64x(pair(at[3]), pair(at[2]));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
}

// Two channels (shift 0: red and blue, 8: green and alpha) of four pixels whose
// texel pairs are in `top` and `bottom`: down, then across, as 32-bit values.
ENG_AVX2 inline __m256i acrossPairs(__m256i top, __m256i bottom, __m256i wy, __m256i wx, int shift,
                                    __m256i mask, __m256i pairUp) {
    __m256i t = _mm256_and_si256(_mm256_srli_epi32(top, shift), mask);
    __m256i b = _mm256_and_si256(_mm256_srli_epi32(bottom, shift), mask);
    __m256i d = _mm256_shuffle_epi8(down(t, b, wy), pairUp);
    return _mm256_srli_epi32(_mm256_madd_epi16(d, wx), 14);
}

// Spans along a texture row (no vertical step) that step at most two texels per
// pixel, the usual case of upright pictures drawn at about their size or larger.
// The rows above and below the sample line and their vertical weight are the same
// for the whole span, so the vertical blend of each texel column is worked out
// once, into two planes (red and blue, green and alpha, 16 bits each), and each
// pixel only blends two neighbours of a plane across: with eight pixels reaching
// at most sixteen columns, the neighbours come from two registers by permutes
// instead of memory reads. The planes cover every column the span's samples name,
// those outside the window holding its edge column: a sample between two equal
// columns gives that column whatever its weight, which is exactly what the
// clamped reads of fetchBilinear give. The sums are those of fetchBilinear, term
// for term.
constexpr int kRowChunk = 256;                    // pixels per pass
constexpr int kRowPlane = 2 * kRowChunk + 2 + 16; // columns a pass may name, padded

ENG_AVX2 inline __m256i load8(const uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The plane's values at the left and right columns of eight pixels (0..15 from `plane`).
ENG_AVX2 inline void neighbours(const uint32_t* plane, __m256i left, __m256i right,
                                __m256i leftHigh, __m256i rightHigh, __m256i& l8, __m256i& r8) {
    const __m256i p0 = load8(plane), p1 = load8(plane + 8);
    l8 = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(p0, left),
                            _mm256_permutevar8x32_epi32(p1, left), leftHigh);
    r8 = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(p0, right),
                            _mm256_permutevar8x32_epi32(p1, right), rightHigh);
}

inline int32_t columnOf(uint32_t at) {
    return int32_t(at - 0x8000u) >> 16;
}

// The horizontal half of fetchBilinearRowChunk, from planes whose entry 0 is column `lo`.
// Narrow: at most one texel a step, so eight pixels' left columns lie within the
// eight from the block's first, and their right ones within the eight after it.
template <bool Narrow>
ENG_AVX2 inline void blendAcrossRow(uint32_t u, uint32_t du, int count, int lo,
                                    const uint32_t* rbPlane, const uint32_t* agPlane, Word* out) {
    Lanes l = start(u, 0, du, 0);
    const __m256i half = _mm256_set1_epi32(0x8000);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i seven = _mm256_set1_epi32(0x7F);
    const __m256i w128 = _mm256_set1_epi32(128);
    const uint32_t firstLane = int32_t(du) >= 0 ? 0 : 7;
    for (int i = 0; i < count; i += 8) {
        const __m256i x = _mm256_sub_epi32(l.u, half);
        const __m256i wx = _mm256_and_si256(_mm256_srli_epi32(x, 9), seven);
        // The block's columns from its first one: 0..7 (narrow) or 0..14 for the left texels.
        const int first = columnOf(u + du * (uint32_t(i) + firstLane));
        const __m256i left = _mm256_sub_epi32(_mm256_srai_epi32(x, 16), _mm256_set1_epi32(first));
        const uint32_t* rb = rbPlane + (first - lo);
        const uint32_t* ag = agPlane + (first - lo);
        __m256i lRb, rRb, lAg, rAg;
        if constexpr (Narrow) {
            lRb = _mm256_permutevar8x32_epi32(load8(rb), left);
            rRb = _mm256_permutevar8x32_epi32(load8(rb + 1), left);
            lAg = _mm256_permutevar8x32_epi32(load8(ag), left);
            rAg = _mm256_permutevar8x32_epi32(load8(ag + 1), left);
        } else {
            const __m256i right = _mm256_add_epi32(left, one);
            const __m256i leftHigh = _mm256_cmpgt_epi32(left, _mm256_set1_epi32(7));
            const __m256i rightHigh = _mm256_cmpgt_epi32(right, _mm256_set1_epi32(7));
            neighbours(rb, left, right, leftHigh, rightHigh, lRb, rRb);
            neighbours(ag, left, right, leftHigh, rightHigh, lAg, rAg);
        }
        const __m256i wpair =
            _mm256_or_si256(_mm256_sub_epi32(w128, wx), _mm256_slli_epi32(wx, 16));
        const __m256i wlo = _mm256_unpacklo_epi32(wpair, wpair);
        const __m256i whi = _mm256_unpackhi_epi32(wpair, wpair);
        __m256i rbOut = across(lRb, rRb, wlo, whi), agOut = across(lAg, rAg, wlo, whi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_or_si256(rbOut, _mm256_slli_epi32(agOut, 8)));
        l.u = _mm256_add_epi32(l.u, l.du8);
    }
}

ENG_AVX2 void fetchBilinearRowChunk(const TexelWindow& w, uint32_t u, uint32_t v, uint32_t du,
                                    int count, Word* out) {
    const int32_t y = int32_t(v - 0x8000u);
    const int iy = y >> 16;
    const int wy = int((uint32_t(y) >> 9) & 0x7F);
    const uint32_t* top = w.pixels + std::clamp(iy, w.y0, w.y1m) * w.stride;
    const uint32_t* bottom = w.pixels + std::clamp(iy + 1, w.y0, w.y1m) * w.stride;
    // Every column named, through the right texel of the last pair.
    const int a = columnOf(u), b = columnOf(u + du * uint32_t(count - 1));
    const int lo = std::min(a, b), hi = std::max(a, b) + 1;

    // t * (128 - wy) + d * wy per channel, as down() computes it.
    auto blend = [wy](uint32_t t, uint32_t d, int shift) {
        const uint32_t c0 = (t >> shift) & 0xFF, c1 = (t >> (shift + 16)) & 0xFF;
        const uint32_t e0 = (d >> shift) & 0xFF, e1 = (d >> (shift + 16)) & 0xFF;
        return (c0 * uint32_t(128 - wy) + e0 * uint32_t(wy)) |
               (c1 * uint32_t(128 - wy) + e1 * uint32_t(wy)) << 16;
    };
    alignas(32) uint32_t rbPlane[kRowPlane], agPlane[kRowPlane];
    auto column = [&](int x, int k) {
        rbPlane[k] = blend(top[x], bottom[x], 0);
        agPlane[k] = blend(top[x], bottom[x], 8);
    };
    const int inFirst = std::max(lo, w.x0), inLast = std::min(hi, w.x1m);
    int k = 0;
    for (; k < hi - lo + 1 && lo + k < inFirst; ++k) // left of the window: its first column
        column(w.x0, k);
    if (inFirst <= inLast) {
        const __m256i rbMask = _mm256_set1_epi32(0x00FF00FF);
        const __m256i wy2 = _mm256_set1_epi32(wy | wy << 16);
        for (; lo + k + 7 <= inLast; k += 8) {
            const __m256i t = load8(top + lo + k), d = load8(bottom + lo + k);
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(rbPlane + k),
                down(_mm256_and_si256(t, rbMask), _mm256_and_si256(d, rbMask), wy2));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(agPlane + k),
                                down(_mm256_and_si256(_mm256_srli_epi32(t, 8), rbMask),
                                     _mm256_and_si256(_mm256_srli_epi32(d, 8), rbMask), wy2));
        }
        for (; lo + k <= inLast; ++k)
            column(lo + k, k);
    }
    for (; k < hi - lo + 1; ++k) // right of the window: its last column
        column(w.x1m, k);

    if (int32_t(du) <= 0x10000 && int32_t(du) >= -0x10000)
        blendAcrossRow<true>(u, du, count, lo, rbPlane, agPlane, out);
    else
        blendAcrossRow<false>(u, du, count, lo, rbPlane, agPlane, out);
}

} // namespace

ENG_AVX2 void fetchNearest(const TexelWindow& w, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                           int count, Word* out) {
    Lanes l = start(u, v, du, dv);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i x0 = _mm256_set1_epi32(w.x0), x1 = _mm256_set1_epi32(w.x1m);
    const __m256i y0 = _mm256_set1_epi32(w.y0), y1 = _mm256_set1_epi32(w.y1m);
    const __m256i stride = _mm256_set1_epi32(w.stride);
    const int* base = reinterpret_cast<const int*>(w.pixels);
    for (int i = 0; i < count; i += 8) {
        // A sample exactly on a texel border takes the texel before it.
        __m256i tx = clamp(_mm256_srai_epi32(_mm256_sub_epi32(l.u, one), 16), x0, x1);
        __m256i ty = clamp(_mm256_srai_epi32(_mm256_sub_epi32(l.v, one), 16), y0, y1);
        __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(ty, stride), tx);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_i32gather_epi32(base, index, 4));
        l.u = _mm256_add_epi32(l.u, l.du8);
        l.v = _mm256_add_epi32(l.v, l.dv8);
    }
}

// Texel pairs side by side are read as one 64-bit word: the left texel is kept at
// most one short of the right edge, and a clamped read moves its weight instead
// (all left at the left edge, all right at the right edge), which gives the same
// sums as clamping both texels.
ENG_AVX2 void fetchBilinear(const TexelWindow& w, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                            int count, Word* out) {
    if (w.x1m == w.x0) {
        fetchBilinearSingle(w, u, v, du, dv, count, out);
        return;
    }
    // Along a row, at most two texels a step, and no coordinate wrapping around
    // within the span (so texel columns only grow, or only shrink, along it).
    const int64_t step = int32_t(du), from = int32_t(u), to = from + step * count;
    constexpr int64_t kLow = int64_t(INT32_MIN) + 0x10000, kHigh = INT32_MAX;
    if (dv == 0 && step <= 0x20000 && step >= -0x20000 && std::min(from, to) >= kLow &&
        std::max(from, to) <= kHigh) {
        for (int done = 0; done < count; done += kRowChunk)
            fetchBilinearRowChunk(w, u + du * uint32_t(done), v, du,
                                  std::min(kRowChunk, count - done), out + done);
        return;
    }
    Lanes l = start(u, v, du, dv);
    const __m256i half = _mm256_set1_epi32(0x8000);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i seven = _mm256_set1_epi32(0x7F);
    const __m256i w128 = _mm256_set1_epi32(128);
    const __m256i rbMask = _mm256_set1_epi32(0x00FF00FF);
    const __m256i x0 = _mm256_set1_epi32(w.x0), x1 = _mm256_set1_epi32(w.x1m);
    const __m256i xLast = _mm256_set1_epi32(w.x1m - 1);
    const __m256i y0 = _mm256_set1_epi32(w.y0), y1 = _mm256_set1_epi32(w.y1m);
    const __m256i stride = _mm256_set1_epi32(w.stride);
    // 16-bit lanes [L.c1 L.c2 R.c1 R.c2] of each pixel become [L.c1 R.c1 L.c2 R.c2].
    const __m256i pairUp = _mm256_setr_epi8(0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15, 0,
                                            1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15);
    const uint32_t* texels = w.pixels;
    for (int i = 0; i < count; i += 8) {
        __m256i x = _mm256_sub_epi32(l.u, half), y = _mm256_sub_epi32(l.v, half);
        __m256i ix = _mm256_srai_epi32(x, 16), iy = _mm256_srai_epi32(y, 16);
        __m256i wx = _mm256_and_si256(_mm256_srli_epi32(x, 9), seven);
        __m256i wy = _mm256_and_si256(_mm256_srli_epi32(y, 9), seven);
        // Left of the window: weight all on the left texel; at or past its last texel: all right.
        wx = _mm256_andnot_si256(_mm256_cmpgt_epi32(x0, ix), wx);
        wx = _mm256_blendv_epi8(wx, w128, _mm256_cmpgt_epi32(ix, _mm256_sub_epi32(x1, one)));
        __m256i xa = clamp(ix, x0, xLast);
        __m256i ra = _mm256_mullo_epi32(clamp(iy, y0, y1), stride);
        __m256i rb = _mm256_mullo_epi32(clamp(_mm256_add_epi32(iy, one), y0, y1), stride);
        __m256i ia = _mm256_add_epi32(ra, xa), ib = _mm256_add_epi32(rb, xa);
        // Plain 64-bit loads of the texel pairs (faster than gathers on many processors).
        alignas(32) int32_t at[16];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), ia);
        _mm256_store_si256(reinterpret_cast<__m256i*>(at + 8), ib);
        __m256i top0 = pairs(texels, at + 0), top1 = pairs(texels, at + 4);
        __m256i bot0 = pairs(texels, at + 8), bot1 = pairs(texels, at + 12);

        // Per pixel pair weights: wy in all four 16-bit lanes, (128 - wx, wx) twice.
        const __m256i wy2 = _mm256_or_si256(wy, _mm256_slli_epi32(wy, 16));
        const __m256i wpair =
            _mm256_or_si256(_mm256_sub_epi32(w128, wx), _mm256_slli_epi32(wx, 16));
        // Pixels 0-3 and 4-7 each take 64 bits: spread the 32-bit weights to match.
        const __m256i order = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
        const __m256i order1 = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
        const __m256i wy0 = _mm256_permutevar8x32_epi32(wy2, order);
        const __m256i wy1 = _mm256_permutevar8x32_epi32(wy2, order1);
        const __m256i wx0 = _mm256_permutevar8x32_epi32(wpair, order);
        const __m256i wx1 = _mm256_permutevar8x32_epi32(wpair, order1);

        __m256i rb0 = acrossPairs(top0, bot0, wy0, wx0, 0, rbMask, pairUp);
        __m256i rb1 = acrossPairs(top1, bot1, wy1, wx1, 0, rbMask, pairUp);
        __m256i ag0 = acrossPairs(top0, bot0, wy0, wx0, 8, rbMask, pairUp);
        __m256i ag1 = acrossPairs(top1, bot1, wy1, wx1, 8, rbMask, pairUp);
        // [c1 c2] per pixel in 16 bits; the packs interleave the 128-bit halves.
        __m256i rbOut = _mm256_packs_epi32(rb0, rb1), agOut = _mm256_packs_epi32(ag0, ag1);
        __m256i pixels = _mm256_or_si256(rbOut, _mm256_slli_epi32(agOut, 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_permute4x64_epi64(pixels, 0xD8));
        l.u = _mm256_add_epi32(l.u, l.du8);
        l.v = _mm256_add_epi32(l.v, l.dv8);
    }
}

namespace {

ENG_AVX2 inline __m256i lo16(__m256i p) {
    return _mm256_unpacklo_epi8(p, _mm256_setzero_si256());
}
ENG_AVX2 inline __m256i hi16(__m256i p) {
    return _mm256_unpackhi_epi8(p, _mm256_setzero_si256());
}
ENG_AVX2 inline __m256i alpha16(__m256i p16) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p16, 0xFF), 0xFF);
}
// a * b / 255 rounded, as (t * 257) >> 16 with t = a * b + 0x80.
ENG_AVX2 inline __m256i mul16(__m256i a, __m256i b) {
    __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(0x0080));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(0x0101));
}

} // namespace

ENG_AVX2 void over(uint32_t* dst, const Word* src, int count) {
    const __m256i ones = _mm256_set1_epi32(-1);
    const __m256i alphaBytes = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i inv = _mm256_set1_epi16(0x00FF);
    for (int i = 0; i < count; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i a = _mm256_and_si256(s, alphaBytes);
        if (_mm256_testc_si256(a, alphaBytes)) { // every alpha 255
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
            continue;
        }
        if (_mm256_testz_si256(s, ones)) // all clear
            continue;
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        __m256i dl = mul16(lo16(d), _mm256_xor_si256(alpha16(lo16(s)), inv));
        __m256i dh = mul16(hi16(d), _mm256_xor_si256(alpha16(hi16(s)), inv));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_adds_epu8(s, _mm256_packus_epi16(dl, dh)));
    }
}

ENG_AVX2 void modulate(Word* pixels, uint32_t color, int count) {
    const __m256i c = lo16(_mm256_set1_epi32(int(color)));
    for (int i = 0; i < count; i += 8) {
        __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i),
                            _mm256_packus_epi16(mul16(lo16(t), c), mul16(hi16(t), c)));
    }
}

ENG_AVX2 void modulateVarying(Word* pixels, const int32_t c[4], const int32_t dc[4], int count) {
    // Two pixels' colours per register, i and i + 4, to match the byte unpacking
    // below (lanes hold pixels 0-1 and 4-5, then 2-3 and 6-7).
    const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
    const __m128i d1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dc));
    __m128i at[8]; // c + k * dc, wrapping
    at[0] = c0;
    for (int k = 1; k < 8; ++k)
        at[k] = _mm_add_epi32(at[k - 1], d1);
    __m256i a = _mm256_setr_m128i(at[0], at[4]), b = _mm256_setr_m128i(at[1], at[5]);
    __m256i e = _mm256_setr_m128i(at[2], at[6]), f = _mm256_setr_m128i(at[3], at[7]);
    const __m256i step = _mm256_broadcastsi128_si256(_mm_slli_epi32(d1, 3));
    const __m256i half = _mm256_set1_epi32(0x8000);
    const __m256i top = _mm256_set1_epi16(255);
    const __m256i zero = _mm256_setzero_si256();
    for (int i = 0; i < count; i += 8) {
        __m256i lo = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(a, half), 16),
                                        _mm256_srai_epi32(_mm256_add_epi32(b, half), 16));
        __m256i hi = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(e, half), 16),
                                        _mm256_srai_epi32(_mm256_add_epi32(f, half), 16));
        lo = _mm256_min_epi16(_mm256_max_epi16(lo, zero), top);
        hi = _mm256_min_epi16(_mm256_max_epi16(hi, zero), top);
        __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i),
                            _mm256_packus_epi16(mul16(lo16(t), lo), mul16(hi16(t), hi)));
        a = _mm256_add_epi32(a, step), b = _mm256_add_epi32(b, step);
        e = _mm256_add_epi32(e, step), f = _mm256_add_epi32(f, step);
    }
}

} // namespace eng::raster::avx2
