/*
 * Recognises gzip and zlib data by its first two bytes and inflates it in memory through zlib.
 * inflateBytes collects output in a fixed 64 KiB stack buffer and appends each piece to the
 * caller's vector until zlib reports the end of the stream. Each failure logs a line and leaves
 * the vector empty.
 */
#include "engine/inflate.h"

#include "engine/log.h"

#include <zlib.h>

namespace eng {

bool looksCompressed(const unsigned char* data, size_t size) {
    if (size < 2) return false;
    if (data[0] == 0x1f && data[1] == 0x8b) return true; // gzip
    // zlib: deflate method, and the two header bytes form a multiple of 31.
    return (data[0] & 0x0f) == 8 && (data[0] >> 4) <= 7 && ((data[0] << 8) | data[1]) % 31 == 0;
}

bool inflateBytes(const unsigned char* data, size_t size, std::vector<unsigned char>& out,
                  size_t maxSize) {
    out.clear();
    z_stream stream{};
    // 15 window bits plus 32: accept both gzip and zlib headers.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        ENG_ERROR("Inflate", "cannot start inflating");
        return false;
    }
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    // avail_in is a uInt, which can be narrower than size_t, so the cast above may have cut the
    // size; such input is refused before inflate sees it.
    if (size > static_cast<size_t>(static_cast<uInt>(-1))) {
        inflateEnd(&stream);
        ENG_WARN("Inflate", "compressed data too large");
        return false;
    }
    unsigned char buffer[64 * 1024];
    int rc = Z_OK;
    // Once the input has run out, a further call makes no progress and gives Z_BUF_ERROR, so a
    // truncated stream cannot loop forever. Bytes after the stream's end are ignored.
    while (rc != Z_STREAM_END) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        rc = ::inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            // Z_BUF_ERROR here means the input ended before the stream did.
            ENG_WARN("Inflate", "broken compressed data: %s",
                     stream.msg ? stream.msg : (rc == Z_BUF_ERROR ? "cut short" : "error"));
            inflateEnd(&stream);
            out.clear();
            return false;
        }
        size_t produced = sizeof buffer - stream.avail_out;
        // Tested before appending, so `out` never grows past maxSize; exactly maxSize bytes still
        // pass.
        if (out.size() + produced > maxSize) {
            ENG_WARN("Inflate", "compressed data inflates past %zu bytes", maxSize);
            inflateEnd(&stream);
            out.clear();
            return false;
        }
        out.insert(out.end(), buffer, buffer + produced);
    }
    inflateEnd(&stream);
    return true;
}

} // namespace eng
