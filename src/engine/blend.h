#pragma once
// How a drawn colour meets the colour already in the target, in the numbers the
// GL API gives them (layout files and particle files store these numbers):
//
//   result = source * srcFactor  (equation)  destination * dstFactor
//
// per channel, on premultiplied 8-bit values, each product rounded to nearest.
// The MIN and MAX equations ignore the factors.
#include <cstdint>

namespace eng {

namespace gl {
constexpr uint32_t kZero = 0;
constexpr uint32_t kOne = 1;
constexpr uint32_t kSrcColor = 0x0300;
constexpr uint32_t kOneMinusSrcColor = 0x0301;
constexpr uint32_t kSrcAlpha = 0x0302;
constexpr uint32_t kOneMinusSrcAlpha = 0x0303;
constexpr uint32_t kDstAlpha = 0x0304;
constexpr uint32_t kOneMinusDstAlpha = 0x0305;
constexpr uint32_t kDstColor = 0x0306;
constexpr uint32_t kOneMinusDstColor = 0x0307;
constexpr uint32_t kSrcAlphaSaturate = 0x0308;

constexpr uint32_t kFuncAdd = 0x8006;
constexpr uint32_t kMin = 0x8007;
constexpr uint32_t kMax = 0x8008;
constexpr uint32_t kFuncSubtract = 0x800A;
constexpr uint32_t kFuncReverseSubtract = 0x800B;
} // namespace gl

enum class BlendEquation : uint32_t {
    Add = gl::kFuncAdd,
    Subtract = gl::kFuncSubtract,               // source term minus destination term
    ReverseSubtract = gl::kFuncReverseSubtract, // destination term minus source term
    Min = gl::kMin,
    Max = gl::kMax,
};

struct BlendFunc {
    uint32_t src = gl::kOne;
    uint32_t dst = gl::kOneMinusSrcAlpha;

    constexpr bool operator==(const BlendFunc&) const = default;

    // Premultiplied pictures drawn normally.
    static constexpr BlendFunc premultipliedAlpha() { return {gl::kOne, gl::kOneMinusSrcAlpha}; }
    // Pictures loaded with straight alpha.
    static constexpr BlendFunc straightAlpha() { return {gl::kSrcAlpha, gl::kOneMinusSrcAlpha}; }
    static constexpr BlendFunc additive() { return {gl::kSrcAlpha, gl::kOne}; }
    // The source replaces the destination.
    static constexpr BlendFunc disabled() { return {gl::kOne, gl::kZero}; }
};

constexpr bool isBlendFactor(uint32_t value) {
    return value == gl::kZero || value == gl::kOne ||
           (value >= gl::kSrcColor && value <= gl::kSrcAlphaSaturate);
}

constexpr bool isBlendEquation(uint32_t value) {
    return value == gl::kFuncAdd || value == gl::kMin || value == gl::kMax ||
           value == gl::kFuncSubtract || value == gl::kFuncReverseSubtract;
}

} // namespace eng
