#pragma once
// PNG encoding of a straight-alpha RGBA picture (8 bits a component). The
// engine premultiplies when it loads a picture, so files keep straight alpha.
#include "core/image.h"

#include <cstdint>
#include <vector>

namespace assetgen {

// Empty on failure (with a log line).
std::vector<uint8_t> encodePng(const Image& image);

} // namespace assetgen
