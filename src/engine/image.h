#pragma once
// A picture in memory: RGBA8 pixels, top row first, four bytes per pixel with no
// row padding, and a flag telling whether the colour is premultiplied by alpha.
//
// Decoding knows the format from the bytes (the game keeps JPEG data under ".png"
// names). Pictures are premultiplied once, when decoded, unless a load asks for
// straight alpha. Saving writes the bytes as they are: a caller who wants straight
// colour in the file undoes the premultiplication first (`unpremultiplyAlpha`).
//
// Broken, truncated or missing input gives an empty image and a log line.
#include "engine/math.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace eng {

enum class ImageFormat { Unknown, Png, Jpeg };

enum class AlphaMode {
    Premultiplied, // colour multiplied by alpha once, when decoded (the default)
    Straight,      // colour kept as stored in the file
};

struct DecodeOptions {
    AlphaMode alpha = AlphaMode::Premultiplied;
    // Larger pictures are refused before any pixel memory is taken.
    int maxDimension = 16384;
    int64_t maxPixels = int64_t(8192) * 8192;
};

class Image {
  public:
    Image() = default;
    // Transparent black pixels.
    Image(int width, int height, bool premultiplied = true);
    // Copies rows of `stride` bytes each from `rgba`.
    static Image fromPixels(int width, int height, const uint8_t* rgba, size_t stride,
                            bool premultiplied);

    static ImageFormat detectFormat(std::span<const uint8_t> bytes);
    static Image decode(std::span<const uint8_t> bytes, const DecodeOptions& options = {});
    static Image decode(std::span<const uint8_t> bytes, AlphaMode alpha);
    static Image loadFile(const std::string& path, AlphaMode alpha = AlphaMode::Premultiplied);

    // The file bytes of the picture; empty on failure. JPEG never keeps alpha.
    std::vector<uint8_t> encode(ImageFormat format, bool keepAlpha = true,
                                int jpegQuality = 90) const;
    // The extension chooses the format: ".png", or ".jpg"/".jpeg" (any case).
    bool saveToFile(const std::string& path, bool keepAlpha = true) const;

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    bool premultiplied() const { return premultiplied_; }
    // Only changes the flag, not the bytes.
    void setPremultiplied(bool premultiplied) { premultiplied_ = premultiplied; }

    uint8_t* data() { return pixels_.data(); }
    const uint8_t* data() const { return pixels_.data(); }
    size_t stride() const { return size_t(width_) * 4; }
    size_t byteSize() const { return pixels_.size(); }
    uint8_t* row(int y) { return pixels_.data() + size_t(y) * stride(); }
    const uint8_t* row(int y) const { return pixels_.data() + size_t(y) * stride(); }

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // Outside the picture: transparent black, and writes are ignored.
    Color4B pixel(int x, int y) const;
    void setPixel(int x, int y, Color4B color);
    void fill(Color4B color);

    // Colour times alpha, rounded; sets the flag. Does nothing when already premultiplied.
    void premultiplyAlpha();
    // Colour divided by alpha, rounded; pixels with alpha 0 stay as they are. Clears the flag.
    void unpremultiplyAlpha();

    void flipVertical();
    Image flippedVertical() const;
    // A copy of the part inside the picture (clipped); empty when nothing is left.
    Image region(int x, int y, int width, int height) const;

    bool operator==(const Image& other) const = default;

  private:
    int width_ = 0;
    int height_ = 0;
    bool premultiplied_ = true;
    std::vector<uint8_t> pixels_;
};

// x * y / 255, rounded to nearest: the one multiplication every pixel operation uses.
constexpr uint8_t mulUn8(unsigned x, unsigned y) {
    unsigned t = x * y + 0x80;
    return uint8_t((t + (t >> 8)) >> 8);
}

} // namespace eng
