/*
 * Packs and unpacks gzip data with zlib, and converts bytes to and from base64 text. Each function
 * works on a whole buffer in memory and keeps no state between calls. The compressor and both
 * decoders report failure as an empty vector, which looks the same as a valid empty result from a
 * decoder.
 */
#include "core/encoding.h"

#include <zlib.h>

#include <array>

namespace assetgen {

std::vector<uint8_t> gzipCompress(const std::vector<uint8_t>& data) {
    z_stream zs{};
    // 15 window bits + 16: a gzip wrapper; zlib writes a zero time stamp.
    if (deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    gz_header header{};
    header.os = 255; // unknown: the same bytes whatever the machine
    deflateSetHeader(&zs, &header);
    // The bound is asked for after the header is set, since it depends on the wrapper. It covers
    // the worst case, so the single deflate call below can finish the stream.
    std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(data.size())) + 32);
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    // Read before deflateEnd, while the stream's counters are still valid.
    size_t written = zs.total_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) return {};
    out.resize(written);
    return out;
}

std::vector<uint8_t> gzipDecompress(const std::vector<uint8_t>& data) {
    z_stream zs{};
    // 15 + 32: accept a gzip or a zlib wrapper.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return {};
    std::vector<uint8_t> out;
    std::array<uint8_t, 16384> chunk;
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    int rc = Z_OK;
    // Each round empties one chunk. When the input stops too early, inflate can make no progress
    // and returns an error code, which ends the loop and gives an empty result. Bytes after the
    // end of the first stream are not read.
    while (rc == Z_OK) {
        zs.next_out = chunk.data();
        zs.avail_out = static_cast<uInt>(chunk.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - zs.avail_out));
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return {};
    return out;
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string base64Encode(const std::vector<uint8_t>& data) {
    std::string out;
    // Each started group of 3 bytes takes 4 characters, so 4 bytes need 8.
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        // Three bytes form one 24-bit number, read out as four 6-bit parts from the top.
        uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        for (int s = 18; s >= 0; s -= 6)
            out += kAlphabet[(v >> s) & 63];
    }
    // One byte is left. The byte 77 gives 19 and 16, written as "TQ==".
    if (i + 1 == data.size()) {
        uint32_t v = data[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == data.size()) {
        uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::vector<uint8_t> base64Decode(std::string_view text) {
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        // Padding ends the text; whatever follows is ignored, and text without padding decodes as
        // well.
        if (c == '=') break;
        int v = -1;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        if (v < 0) return {};
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        // At most 6 bits wait between characters, so one character completes at most one byte. For
        // "TQ" the 12 bits hold 1232, and 1232 >> 4 gives back 77. The 4 bits left over are
        // dropped.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xff));
        }
    }
    return out;
}

} // namespace assetgen
