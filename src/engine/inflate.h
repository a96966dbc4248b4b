#pragma once
// Inflating compressed bytes: gzip or zlib streams, told apart by their header
// (particle files carry their pictures gzip- or zlib-compressed).
#include <cstddef>
#include <vector>

namespace eng {

// True when the bytes start like a gzip or a zlib stream.
bool looksCompressed(const unsigned char* data, size_t size);

// Inflates the whole stream into `out`. False with a log line when the data is
// not a complete stream or would inflate past `maxSize` (a guard against
// hostile input); `out` is then empty.
bool inflateBytes(const unsigned char* data, size_t size, std::vector<unsigned char>& out,
                  size_t maxSize = size_t{64} << 20);

} // namespace eng
