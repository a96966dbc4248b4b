#pragma once
// The file formats behind eng::Image: PNG through libspng, JPEG through libjpeg.
// Used by image.cpp only.
#include "engine/image.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace eng::codec {

struct DecodedPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // straight alpha, top row first
};

// On failure `error` says why and `out` is left empty.
bool decodePng(std::span<const uint8_t> bytes, const DecodeOptions& options, DecodedPixels& out,
               std::string& error);
bool decodeJpeg(std::span<const uint8_t> bytes, const DecodeOptions& options, DecodedPixels& out,
                std::string& error);

// Empty on failure, with `error` set.
std::vector<uint8_t> encodePng(const Image& image, bool keepAlpha, std::string& error);
std::vector<uint8_t> encodeJpeg(const Image& image, int quality, std::string& error);

} // namespace eng::codec
