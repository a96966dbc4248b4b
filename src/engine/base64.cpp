/*
 * Converts between bytes and Base64 text, six bits to a character. The decoder gathers bits, emits
 * a byte whenever eight are waiting and checks the overall shape at the end, so bytes stay in
 * `out` only when the whole text is accepted. The encoder takes three bytes at a time and pads the
 * last group.
 */
#include "engine/base64.h"

namespace eng {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

bool decodeBase64(std::string_view text, std::vector<unsigned char>& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    unsigned buffer = 0;
    int bits = 0;
    int padding = 0;
    size_t symbols = 0;
    for (char c : text) {
        if (isSpace(c)) continue;
        // Padding counts as a symbol because it completes the last group of four.
        if (c == '=') {
            ++padding;
            ++symbols;
            continue;
        }
        int v = valueOf(c);
        if (v < 0 || padding > 0) { // nothing may follow the padding
            out.clear();
            return false;
        }
        ++symbols;
        // "TQ==" gives 19 and 16, so the buffer is 1232 with 12 bits; shifted right by 4 that is
        // the byte 77. Older bits left above are masked off.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((buffer >> bits) & 0xff));
        }
    }
    // Whole groups of four, at most two "=", and no stray bits beyond a byte.
    if (symbols % 4 != 0 || padding > 2 || bits >= 6) {
        out.clear();
        return false;
    }
    return true;
}

std::string encodeBase64(const unsigned char* data, size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        // Bytes missing from the last group count as zero bits: a lone 77 gives the values 19 and
        // 16, then two '='.
        unsigned n = static_cast<unsigned>(data[i]) << 16;
        if (i + 1 < size) n |= static_cast<unsigned>(data[i + 1]) << 8;
        if (i + 2 < size) n |= data[i + 2];
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(i + 1 < size ? kAlphabet[(n >> 6) & 63] : '=');
        out.push_back(i + 2 < size ? kAlphabet[n & 63] : '=');
    }
    return out;
}

} // namespace eng
