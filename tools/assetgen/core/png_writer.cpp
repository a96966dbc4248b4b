/*
 * Encodes 8-bit RGBA pixels to PNG bytes in memory through libspng, returning an empty vector when
 * a step fails.
 */
#include "core/png_writer.h"

#include "engine/log.h"

#include <spng.h>

#include <cstdlib>
#include <cstring>

namespace assetgen {

std::vector<uint8_t> encodePng(const Image& image) {
    if (image.empty()) {
        ENG_ERROR("assetgen", "cannot encode an empty picture");
        return {};
    }
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (!ctx) return {};
    std::vector<uint8_t> out;
    // Has to be set before encoding, or there is no buffer to fetch afterwards.
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 6);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(image.width());
    ihdr.height = static_cast<uint32_t>(image.height());
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    int err = spng_set_ihdr(ctx, &ihdr);
    if (err == 0)
        err = spng_encode_image(ctx, image.pixels().data(), image.pixels().size(), SPNG_FMT_PNG,
                                SPNG_ENCODE_FINALIZE);
    if (err == 0) {
        size_t size = 0;
        void* buffer = spng_get_png_buffer(ctx, &size, &err);
        if (buffer && err == 0) {
            out.resize(size);
            std::memcpy(out.data(), buffer, size);
        }
        // The fetched buffer belongs to the caller and came from malloc, so it is freed here
        // whether or not it was copied; freeing null does nothing.
        std::free(buffer);
    }
    if (err != 0) ENG_ERROR("assetgen", "PNG encoding failed: %s", spng_strerror(err));
    spng_ctx_free(ctx);
    return out;
}

} // namespace assetgen
