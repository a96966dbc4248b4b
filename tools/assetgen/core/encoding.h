#pragma once
// Byte encodings that asset files embed: gzip (what particle files compress
// their picture with) and base64 (how they store it as text).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

// A gzip stream with no time stamp or file name, so equal input gives equal bytes.
std::vector<uint8_t> gzipCompress(const std::vector<uint8_t>& data);
// Empty when the input is not a complete gzip (or zlib) stream.
std::vector<uint8_t> gzipDecompress(const std::vector<uint8_t>& data);

std::string base64Encode(const std::vector<uint8_t>& data);
// Skips white space; empty on a character outside the alphabet.
std::vector<uint8_t> base64Decode(std::string_view text);

} // namespace assetgen
