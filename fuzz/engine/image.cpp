// Any bytes through the picture decoder; what decodes must survive a PNG round trip.
#include "engine/image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::DecodeOptions options;
    options.alpha = eng::AlphaMode::Straight;
    options.maxPixels = 1 << 20; // keeps each run small; the limit itself is tested
    eng::Image image = eng::Image::decode(std::span<const uint8_t>(data, size), options);
    if (image.empty()) return 0;
    if (image.byteSize() != size_t(image.width()) * image.height() * 4) std::abort();
    std::vector<uint8_t> png = image.encode(eng::ImageFormat::Png);
    if (eng::Image::decode(png, options) != image) std::abort();
    image.premultiplyAlpha();
    image.unpremultiplyAlpha();
    return 0;
}
