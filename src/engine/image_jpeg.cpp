// JPEG reading and writing through libjpeg (libjpeg-turbo).
//
// libjpeg reports errors by calling back; the callback jumps back to the
// decoder's setjmp. Everything the jump crosses is plain C data, and the output
// lives behind a pointer set before setjmp, so nothing is skipped or lost.
#include "engine/image_codecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

// jpeglib.h needs FILE and size_t declared first, and jerror.h needs jpeglib.h.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace eng::codec {
namespace {

// Progressive files can hold any number of scans; real pictures use a dozen.
constexpr int kMaxScans = 256;

struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool corrupt;
};

[[noreturn]] void onError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings about missing or damaged data make the picture count as broken: the
// library would otherwise fill the rest with grey and call it a success.
void onMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
        if (!err->corrupt) {
            (*cinfo->err->format_message)(cinfo, err->message);
            err->corrupt = true;
        }
        break;
    default:
        break;
    }
}

void onProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "more than %d scans", kMaxScans);
        std::longjmp(err->jump, 1);
    }
}

struct DecodeJob {
    const uint8_t* data;
    size_t size;
    const DecodeOptions* options;
    DecodedPixels* out;
    std::string* error;
};

// Adobe CMYK (stored inverted, as every writer does) to RGB.
void cmykRowToRgba(uint8_t* row, int width, bool inverted) {
    for (int x = 0; x < width; ++x) {
        uint8_t* p = row + x * 4;
        unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        }
        p[0] = mulUn8(c, k);
        p[1] = mulUn8(m, k);
        p[2] = mulUn8(y, k);
        p[3] = 255;
    }
}

// Kept out of runDecode: C++ temporaries must not live in a frame that setjmp returns to.
[[gnu::noinline]] void reportTooLarge(std::string* error, int64_t width, int64_t height) {
    *error = "picture too large (" + std::to_string(width) + "x" + std::to_string(height) + ")";
}

bool runDecode(DecodeJob* job) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = onError;
    err.base.emit_message = onMessage;
    err.message[0] = 0;
    err.corrupt = false;
    progress.progress_monitor = onProgress;
    if (setjmp(err.jump)) {
        *job->error = err.message;
        jpeg_destroy_decompress(&cinfo);
        job->out->rgba.clear();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, job->data, static_cast<unsigned long>(job->size));
    jpeg_read_header(&cinfo, TRUE);
    const int64_t width = cinfo.image_width, height = cinfo.image_height;
    if (width > job->options->maxDimension || height > job->options->maxDimension ||
        width * height > job->options->maxPixels) {
        reportTooLarge(job->error, width, height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    DecodedPixels* out = job->out;
    out->width = int(cinfo.output_width);
    out->height = int(cinfo.output_height);
    out->rgba.assign(size_t(out->width) * out->height * 4, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->rgba.data() + size_t(cinfo.output_scanline) * out->width * 4;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
        if (cmyk) cmykRowToRgba(row, out->width, cinfo.saw_Adobe_marker);
        if (err.corrupt) break;
    }
    const bool complete = cinfo.output_scanline == cinfo.output_height && !err.corrupt;
    if (complete) jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (!complete || err.corrupt) {
        *job->error = err.message[0] ? err.message : "truncated picture data";
        out->rgba.clear();
        return false;
    }
    return true;
}

struct EncodeJob {
    const Image* image;
    int quality;
    unsigned char* buffer;
    unsigned long size;
    std::string* error;
};

bool runEncode(EncodeJob* job) {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = onError;
    err.message[0] = 0;
    err.corrupt = false;
    if (setjmp(err.jump)) {
        *job->error = err.message;
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &job->buffer, &job->size);
    cinfo.image_width = JDIMENSION(job->image->width());
    cinfo.image_height = JDIMENSION(job->image->height());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBA; // the alpha byte is skipped
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job->quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(job->image->row(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

bool decodeJpeg(std::span<const uint8_t> bytes, const DecodeOptions& options, DecodedPixels& out,
                std::string& error) {
    out = {};
    DecodeJob job{bytes.data(), bytes.size(), &options, &out, &error};
    if (!runDecode(&job)) {
        out = {};
        return false;
    }
    return true;
}

std::vector<uint8_t> encodeJpeg(const Image& image, int quality, std::string& error) {
    if (image.empty()) {
        error = "empty picture";
        return {};
    }
    EncodeJob job{&image, quality < 1 ? 1 : (quality > 100 ? 100 : quality), nullptr, 0, &error};
    bool ok = runEncode(&job);
    std::vector<uint8_t> file;
    if (ok && job.buffer) file.assign(job.buffer, job.buffer + job.size);
    std::free(job.buffer);
    return file;
}

} // namespace eng::codec
