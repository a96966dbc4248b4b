// PNG reading and writing through libspng.
#include "engine/image_codecs.h"

#include <spng.h>

#include <cstdlib>
#include <memory>

namespace eng::codec {
namespace {

// Lets every early return in decodePng and encodePng release the libspng context, so no error path
// has to free it by hand.
struct ContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

// Returns false so that a decoding step can report and leave in one statement; encodePng ignores
// the result and returns an empty vector instead.
bool fail(std::string& error, const char* what, int code) {
    error = std::string(what) + ": " + spng_strerror(code);
    return false;
}

} // namespace

bool decodePng(std::span<const uint8_t> bytes, const DecodeOptions& options, DecodedPixels& out,
               std::string& error) {
    out = {};
    Context ctx(spng_ctx_new(0));
    if (!ctx) {
        error = "out of memory";
        return false;
    }
    // Metadata chunks are not needed; cap them so a hostile file cannot hoard memory.
    spng_set_chunk_limits(ctx.get(), size_t(1) << 24, size_t(1) << 26);
    // Each side is limited before the header is read, because libspng checks the limits while
    // reading it. The area needs its own test below: 16384x16384 passes the default side limit but
    // has 268435456 pixels, four times the default maxPixels of 67108864.
    spng_set_image_limits(ctx.get(), uint32_t(options.maxDimension),
                          uint32_t(options.maxDimension));
    if (int rc = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()))
        return fail(error, "bad buffer", rc);
    spng_ihdr ihdr{};
    if (int rc = spng_get_ihdr(ctx.get(), &ihdr)) return fail(error, "bad header", rc);
    if (int64_t(ihdr.width) * ihdr.height > options.maxPixels) {
        error = "picture too large (" + std::to_string(ihdr.width) + "x" +
                std::to_string(ihdr.height) + ")";
        return false;
    }
    size_t size = 0;
    if (int rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size))
        return fail(error, "bad size", rc);
    // Decoding goes into a local buffer, so a failure leaves `out` as reset above. RGBA8 takes
    // four bytes a pixel whatever the file stores: 100x50 needs 20000 bytes.
    std::vector<uint8_t> pixels(size);
    // SPNG_DECODE_TRNS applies a tRNS chunk to the alpha; without it such pictures would come out
    // opaque.
    if (int rc = spng_decode_image(ctx.get(), pixels.data(), pixels.size(), SPNG_FMT_RGBA8,
                                   SPNG_DECODE_TRNS))
        return fail(error, "broken picture data", rc);
    out.width = int(ihdr.width);
    out.height = int(ihdr.height);
    out.rgba = std::move(pixels);
    return true;
}

std::vector<uint8_t> encodePng(const Image& image, bool keepAlpha, std::string& error) {
    if (image.empty()) {
        error = "empty picture";
        return {};
    }
    Context ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) {
        error = "out of memory";
        return {};
    }
    // Without this option there is no internal buffer for spng_get_png_buffer to hand over later.
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = uint32_t(image.width());
    ihdr.height = uint32_t(image.height());
    ihdr.bit_depth = 8;
    ihdr.color_type = keepAlpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    if (int rc = spng_set_ihdr(ctx.get(), &ihdr)) {
        fail(error, "bad header", rc);
        return {};
    }
    std::vector<uint8_t> rgb;
    const uint8_t* source = image.data();
    size_t sourceSize = image.byteSize();
    // SPNG_FMT_PNG below means the source already has the layout the header declares, so for plain
    // truecolour every fourth byte must go: pixel 2 moves from bytes 8-10 to bytes 6-8.
    if (!keepAlpha) {
        rgb.resize(size_t(image.width()) * image.height() * 3);
        const uint8_t* s = image.data();
        for (size_t i = 0, n = size_t(image.width()) * image.height(); i < n; ++i) {
            rgb[i * 3 + 0] = s[i * 4 + 0];
            rgb[i * 3 + 1] = s[i * 4 + 1];
            rgb[i * 3 + 2] = s[i * 4 + 2];
        }
        source = rgb.data();
        sourceSize = rgb.size();
    }
    if (int rc =
            spng_encode_image(ctx.get(), source, sourceSize, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE)) {
        fail(error, "encoding failed", rc);
        return {};
    }
    size_t length = 0;
    int rc = 0;
    void* buffer = spng_get_png_buffer(ctx.get(), &length, &rc);
    if (!buffer) {
        fail(error, "no output", rc);
        return {};
    }
    std::vector<uint8_t> file(static_cast<uint8_t*>(buffer),
                              static_cast<uint8_t*>(buffer) + length);
    // spng_get_png_buffer passes ownership to the caller, and the memory comes from malloc, hence
    // free.
    std::free(buffer);
    return file;
}

} // namespace eng::codec
