#pragma once
// Base64 text (the standard alphabet, "=" padding) to bytes and back. Whitespace
// inside the text is skipped, as in plist "data" values broken over lines.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// False (and `out` empty) when the text holds anything else or is cut short.
bool decodeBase64(std::string_view text, std::vector<unsigned char>& out);
std::string encodeBase64(const unsigned char* data, size_t size);

} // namespace eng
